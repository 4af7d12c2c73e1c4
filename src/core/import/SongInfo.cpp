/*
 * Gathers what can be told of a song before import: which tracks take source audio, the sample
 * rate, the locate points, the edit list's problems and a bit depth. readSongInfo loads the
 * timeline first and stops there if it is refused, so the other fields keep their defaults. Track
 * availability comes from testing each track with takesSourceSample, over the whole song and again
 * between the locate points. The text helpers turn rate codes and sample counts into display
 * strings, with a fallback for an unknown rate.
 */
#include "import/SongInfo.h"

#include "adl/EditListRecovery.h"
#include "import/CTrackSearch.h"
#include "import/SongTimeline.h"
#include "import/TrackWalk.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"
#include "recorder/SampleRate.h"
#include "recorder/WaveFormat.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace sonnelo {

bool SongInfo::anyAvailable() const
{
    return std::any_of(available.begin(), available.end(), [](bool b) { return b; });
}

std::array<bool, layout::kTrackCount> availableTracks(const std::vector<TimelineEvent>& events,
                                                      std::uint32_t from, std::uint32_t to)
{
    const CTrackSearch search(events);
    std::array<bool, layout::kTrackCount> available{};
    for (int track = 1; track <= layout::kTrackCount; ++track)
        available[static_cast<std::size_t>(track - 1)] =
            takesSourceSample(search, static_cast<std::uint16_t>(track), from, to);
    return available;
}

std::string rateTextOfCode(std::uint16_t code)
{
    const std::uint32_t rate = sampleRateHz(code);
    return rate == 0 ? std::string() : std::to_string(rate);
}

std::string positionText(std::uint32_t samples, std::uint32_t rateHz)
{
    if (rateHz == 0)
        return std::to_string(samples) + " samples";
    // The product needs 64 bits: at 48000 Hz a 32-bit one would overflow after about 89 seconds.
    // For example, 3480000 samples give 72500 ms, shown as 00:01:12.500.
    const std::uint64_t ms = static_cast<std::uint64_t>(samples) * 1000u / rateHz;
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", static_cast<unsigned>(ms / 3600000u),
                  static_cast<unsigned>(ms / 60000u % 60u), static_cast<unsigned>(ms / 1000u % 60u),
                  static_cast<unsigned>(ms % 1000u));
    return text;
}

std::string locatePointsText(const SongInfo& info)
{
    const std::uint32_t rate = sampleRateHz(info.sampleRateCode);
    return "A " + positionText(info.locateA, rate) + "  B " + positionText(info.locateB, rate);
}

SongInfo readSongInfo(const FileSystem& fs, const RecorderSong& song, SongTimeline* timelineOut)
{
    SongInfo info;
    SongTimeline timeline;
    if (!loadSongTimeline(editlist::pathToRead(fs, song.adlPath()), timeline, &info.adlRefusal)) {
        // A caller's timeline is reset on refusal, so nothing from an earlier song stays in it.
        if (timelineOut)
            *timelineOut = SongTimeline{};
        return info;
    }
    info.adlRead = true;
    info.available = availableTracks(timeline.events);
    // With A at or past B the range is empty or reversed, and availableAB stays all false.
    if (timeline.locateA < timeline.locateB)
        info.availableAB = availableTracks(timeline.events, timeline.locateA, timeline.locateB);
    info.sampleRateCode = timeline.sampleRateCode;
    info.rateText = rateTextOfCode(timeline.sampleRateCode);
    info.locateA = timeline.locateA;
    info.locateB = timeline.locateB;
    info.editListProblems = editListProblemTexts(timeline);
    info.unreadLines = static_cast<int>(timeline.lineProblems.size());

    // The bit depth of the first WAV file of the song folder, in listing order.
    info.bitText = "?";
    std::vector<std::string> names;
    const std::string folder = song.folder();
    // Not examined here: a folder that cannot be listed leaves the bit depth unknown ("?").
    static_cast<void>(fs.listFolder(folder, names));
    for (const auto& name : names) {
        if (!layout::hasExtension(name, "wav", "WAV"))
            continue;
        const WaveFormat format = readWaveFormat(folder + "/" + name);
        if (format.read && format.bits != 0) {
            char text[16];
            std::snprintf(text, sizeof text, "%2d", static_cast<int>(format.bits));
            info.bitText = text;
        }
        // The first WAV name decides even when its format cannot be read; later files are not
        // tried and the text stays "?".
        break;
    }
    // Moved out last, because the fields above are still filled from timeline.
    if (timelineOut)
        *timelineOut = std::move(timeline);
    return info;
}

}  // namespace sonnelo
