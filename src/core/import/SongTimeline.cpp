/*
 * Copies a song's edit list out of the ADL reader into a plain SongTimeline and words the problems
 * met while reading it. Times are stored as total words, so later code can compare and subtract
 * them as plain numbers. The two text functions share one helper and differ only in whether they
 * filter by track.
 */
#include "import/SongTimeline.h"

#include "adl/CAdl.h"

#include <cstring>

namespace sonnelo {

bool loadSongTimeline(const std::string& adlPath, SongTimeline& song, std::string* refusalReason)
{
    CAdl adl;
    if (!adl.OpenFile(adlPath.c_str(), true)) {
        if (refusalReason)
            *refusalReason = adl.GetErrorReason();
        return false;
    }
    // Cleared only after the file has opened, so a refusal leaves the caller's timeline as it was.
    song = SongTimeline{};
    const int count = adl.GetEventCount();
    song.events.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    char name[256];
    for (int i = 0; i < count; ++i) {
        TimelineEvent e;
        e.entryNo = adl.GetEventEntryNo(i);
        e.destCh = adl.GetEventDestCh(i);
        e.eventType = adl.GetEventEventType(i);
        e.destSt = adl.GetEventDestSt(i).GetTotalWord();
        e.destEnd = adl.GetEventDestEnd(i).GetTotalWord();
        e.srcSt = adl.GetEventSrcSt(i).GetTotalWord();
        // The buffer serves all events: clearing it keeps an earlier name from showing through,
        // and the forced last zero ends the string in any case.
        std::memset(name, 0, sizeof name);
        adl.GetEventSrcFileName(name, i);
        name[sizeof name - 1] = '\0';
        e.srcFileName = name;
        song.events.push_back(std::move(e));
    }
    song.sampleRateCode = adl.GetSeqSampleRate();
    song.locateA = adl.GetMemoryLocateTime(1).GetTotalWord();
    song.locateB = adl.GetMemoryLocateTime(2).GetTotalWord();
    song.lineProblems = adl.GetLineProblems();
    song.leftOutEntries = adl.GetLeftOutEntries();
    adl.CloseFile();
    return true;
}

namespace {

// A null chosen means no filter: every line problem is told.
std::vector<std::string> problemTexts(const SongTimeline& song,
                                      const std::array<bool, layout::kTrackCount>* chosen)
{
    std::vector<std::string> texts;
    for (const AdlLineProblem& problem : song.lineProblems) {
        // The range is tested before the array is indexed, since track 1 sits at index 0.
        const bool onChosenTrack = problem.track >= 1 && problem.track <= 16 && chosen &&
                                   (*chosen)[static_cast<std::size_t>(problem.track - 1)];
        // A line whose track could not be read may have been any track's.
        if (!chosen || problem.track == 0 || onChosenTrack)
            texts.push_back(problem.text());
    }
    // Left-out entries are known only as a count, without tracks, so they are told whichever
    // tracks were chosen.
    if (song.leftOutEntries > 0)
        texts.push_back(adlLeftOutText(song.leftOutEntries));
    return texts;
}

}  // namespace

std::vector<std::string> editListProblemTexts(const SongTimeline& song)
{
    return problemTexts(song, nullptr);
}

std::vector<std::string> editListLossTexts(const SongTimeline& song,
                                           const std::array<bool, layout::kTrackCount>& chosen)
{
    return problemTexts(song, &chosen);
}

}  // namespace sonnelo
