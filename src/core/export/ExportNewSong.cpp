/*
 * Makes the folder and starting ADL file of a new song, and takes a song this run made off the
 * volume again. Creation is a chain of steps, each run only if the one before succeeded: make the
 * hidden folder, write the ADL file in it, take the lock, rename. Removal works from the report's
 * track list, so it must run after the copy loop has filled that in. Both paths ask the context
 * whether the volume was lost before they raise an alert of their own.
 */
#include "export/ExportNewSong.h"

#include "adl/CAdl.h"
#include "export/ExportContext.h"
#include "export/ExportJob.h"
#include "export/ExportLeftovers.h"
#include "export/ExportPlan.h"
#include "export/NewSongFolder.h"
#include "platform/Alerts.h"
#include "platform/FileSystem.h"
#include "platform/Workspace.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"
#include "timecode/CTimeCode.h"
#include "transfer/PathMessages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sonnelo {

namespace {

template <std::size_t N> void copyText(char (&field)[N], const std::string& text)
{
    // Zeroing the whole field first supplies the terminator and leaves no stray bytes after a
    // short text.
    std::memset(field, 0, N);
    // Longer text is cut to N - 1 bytes: with N = 4, "abcdef" is stored as "abc" and a zero.
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

ExportNewSong::ExportNewSong(ExportContext& context)
    : m_ctx(context)
{ }

bool ExportNewSong::create(const RecorderSong& song, std::uint32_t rate, std::unique_ptr<FileLock>& lock)
{
    // The result is used unchecked below, so rate must be one that newSongRate accepts. The
    // planner hands on either such a rate or its 48000 fallback.
    const SampleRate* code = newSongRate(rate);
    NewSongFolder folder(m_ctx.fs, song.volumeFolder(), song.name());
    Result made = folder.Make();
    if (made) {
        std::string reason;
        if (!writeAdl(folder.AdlPath(), song.name(), code->code, code->timeRateIndex, reason)) {
            folder.Discard();
            made = Result::failure(reason);
        }
    }
    // Locking before the rename means the song is never visible under its own name without its
    // lock held.
    if (made)
        lock = folder.TakeLock();
    if (made)
        made = folder.Commit();  // refused when the name appeared meanwhile
    if (!made) {
        if (!m_ctx.volumeLost(made))
            m_ctx.alerts.inform("This song is Protected.",
                                folderMessage(song.folder()) + "\n" + made.reason());
        // On failure the caller must not be left holding a lock for a song that was not made.
        lock.reset();
        return false;
    }
    return true;
}

bool ExportNewSong::writeAdl(const std::string& adlPath, const std::string& songName, std::uint16_t rateCode,
                             std::uint8_t rateIndex, std::string& reason)
{
    CTimeCode zero;
    zero.SetWord(0, 2, rateIndex);

    const LocalDate date = m_ctx.workspace.localDate();
    char dateText[32];
    std::snprintf(dateText, sizeof dateText, "%d-%02d-%02d", date.year, date.month, date.day);

    CAdl adl;
    // Cleared so that an error number left by an earlier call is not reported as the reason here.
    errno = 0;
    // From here on ok short-circuits: after the first failure no further section is written, and
    // control falls through to the discard below.
    bool ok = adl.CreateFile(adlPath.c_str());
    ok = ok && adl.CreateVersion();

    CAdl::_PROJECT project;
    // The title is the song's final name, although the file still lies in the hidden folder.
    copyText(project.title, songName);
    copyText(project.originator, "TALMER CO.");
    copyText(project.createDate, dateText);
    copyText(project.notes, " ");
    copyText(project.clientData, " ");
    ok = ok && adl.WriteProject(project, CAdl::kProjTitle | CAdl::kProjOriginator | CAdl::kProjCreateDate |
                                             CAdl::kProjNotes | CAdl::kProjClientData);

    CAdl::_SEQUENCE sequence;
    sequence.sampleRate = rateCode;
    sequence.frameRate = 2;
    sequence.adlLevel = 1;
    sequence.clean = false;
    sequence.destStart = zero;
    ok = ok && adl.WriteSequence(sequence, CAdl::kSeqSampleRate | CAdl::kSeqFrameRate | CAdl::kSeqAdlLevel |
                                               CAdl::kSeqClean | CAdl::kSeqDestStart);

    ok = ok && adl.CreateTrackList();
    for (int t = 1; t <= layout::kTrackCount && ok; ++t) {
        CAdl::_TRACK track;
        track.no = static_cast<std::uint16_t>(t);
        copyText(track.name, " ");
        ok = adl.AddTrack(track);
    }

    ok = ok && adl.CreateMemList();
    for (const char* name : {"IN", "OUT"}) {
        CAdl::_MEMORY memory;
        copyText(memory.name, name);
        memory.locateTime = zero;
        ok = ok && adl.AddMemory(memory);
    }

    CAdl::_TEMPOMAP tempoMap;
    tempoMap.offset = 2;
    copyText(tempoMap.signature[0], "0001Bar");
    copyText(tempoMap.signature[1], "4/4Beat");
    copyText(tempoMap.tempo[0], "0001Bar");
    copyText(tempoMap.tempo[1], "1Beat");
    copyText(tempoMap.tempo[2], "120.0BPS");
    ok = ok && adl.WriteTempoMap(tempoMap, CAdl::kTempoOffset | CAdl::kTempoSignature | CAdl::kTempoTempo);
    ok = ok && adl.CreateEventList();
    // The ADL writer tells a failure by the system's error number alone.
    if (ok)
        ok = adl.CloseFile();
    // Saved before DiscardFile, whose own system calls could change errno.
    const int err = errno;
    if (!ok) {
        adl.DiscardFile();  // the new file is built aside and put in place only when complete
        reason = systemErrorText(err, "the write did not complete");
    }
    return ok;
}

void ExportNewSong::remove(const RecorderSong& song, ExportReport& report)
{
    // The recorder files this run put there first: the folder is removed only when what
    // is left is what a new song holds (its ADL file and an empty "2mix").
    bool filesGone = true;
    for (const ExportedTrack& t : report.tracks) {
        if (t.result != TrackExport::Copied || t.fileName.empty())
            continue;
        const std::string path = song.file(t.fileName);
        m_ctx.removeMadeFile(path);
        const ResultOf<FileInfo> left = m_ctx.fs.stat(path, Links::Refuse);
        // One file still there, or one whose state can't be told, keeps this false for good, yet
        // the loop goes on removing the others.
        filesGone = filesGone && !left && left.kind() == ErrorKind::Missing;
    }
    leftovers::removeFromSong(m_ctx.fs, song.folder());
    // This reason stands when filesGone is false, since RemoveIfOurs is then not tried at all.
    Result removed = Result::failure(ErrorKind::Exists, "it holds files this export did not make");
    if (filesGone)
        removed = NewSongFolder::RemoveIfOurs(m_ctx.fs, song.folder(), song.name());
    if (removed) {
        report.songRemoved = true;
        // Syncs the parent folder, which held the song's entry; a failure is ignored because the
        // song is already gone.
        static_cast<void>(m_ctx.fs.syncFolder(song.volumeFolder()));
        return;
    }
    report.songRemoveFailed = true;
    if (!m_ctx.volumeLost(removed))
        m_ctx.alerts.inform("Can not remove folder !",
                            folderMessage(song.folder()) + "\n" + removed.reason());
}

}  // namespace sonnelo
