#pragma once

#include "platform/DiscRecording.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sonnelo {

// One track of the disc being assembled.
struct CdTrackEntry {
    std::string filePath;
    std::uint64_t lengthBlocks = 0;  // as the disc-recording service measured it; 0 when unusable
    std::uint16_t preGapSeconds = DiscRecording::kDefaultPreGapSeconds;  // silence before the track
    std::string title = std::string();                                   // CD-TEXT, UTF-8; empty for none
};

// The arithmetic and texts of an audio-CD track list. Lengths and free space are
// blocks of 1/75 second; every track is CD audio (cdaudio).
namespace cdplan {

using cdaudio::kBlocksPerSecond;
using cdaudio::kBytesPerSecond;
constexpr std::size_t kMaxTracks = 99;

// The shortest track a CD holds: 4 seconds of its own sound, its pre-gap not counted.
constexpr std::uint32_t kMinTrackSeconds = 4;
constexpr std::uint64_t kMinTrackBlocks = kMinTrackSeconds * kBlocksPerSecond;
constexpr std::uint64_t kMinTrackBytes = kMinTrackBlocks * AudioTrack::kBlockBytes;  // 705600

constexpr const char* kShortTrackTip = "shorter than 4 seconds, the CD's minimum";

constexpr const char* kTooLargeText = "Total write size are too large.";
constexpr const char* kTrackOverflowText = "Track over flow.";

// The pre-gap as the disc gets it: seconds times 75 (65535 s gives 4915125 blocks).
std::uint32_t preGapBlocks(std::uint16_t seconds);

// A length raised to a whole number of seconds.
std::uint64_t wholeSecondBlocks(std::uint64_t blocks);

// What the tracks of a list take: each length raised to whole seconds, plus its pre-gap.
std::uint64_t listBlocks(const std::vector<CdTrackEntry>& list);

// What a track being added counts: its 2-second pre-gap, and its length in whole
// seconds with one second more when the length already is whole seconds
// (150 + (len / 75 + 1) * 75).
std::uint64_t newTrackBlocks(std::uint64_t lengthBlocks);

// The track's length as shown, from its sample bytes: "m:ss", the minutes going on past
// an hour ("62:05"); the seconds are whole (59.9 s shows 0:59).
std::string timeText(std::uint64_t dataBytes);

// A length in blocks as "m:ss", the seconds whole (4499 blocks show 0:59).
std::string clockText(std::uint64_t blocks);

// What the capacity bar shows of a list taking totalBlocks: "38:12 of 79:57" with a
// medium, "38:12" alone without one.
std::string capacityText(std::uint64_t totalBlocks, bool hasMedium, std::uint32_t freeBlocks);

// How full the medium is, 0 with nothing on it; above 1 past its end. Without a
// medium, or with no free space, any track at all is past the end (a fraction of 1 or more).
double capacityFraction(std::uint64_t totalBlocks, std::uint32_t freeBlocks);

// The total is past what the medium holds (equal fits).
inline bool overCapacity(std::uint64_t totalBlocks, std::uint32_t freeBlocks)
{
    return totalBlocks > freeBlocks;
}

// The message under "Total write size are too large.": "The tracks take 81:02, the disc
// holds 79:57."
std::string tooLargeDetail(std::uint64_t totalBlocks, std::uint32_t freeBlocks);

// A track of so many sample bytes is shorter than the CD's minimum: less than 300
// blocks once its last partial block is padded.
bool isShortTrack(std::uint64_t dataBytes);

// The silence that makes a short track last exactly 4 seconds (705600 bytes with it);
// 0 for a track that is long enough.
std::uint64_t shortTrackPadding(std::uint64_t dataBytes);

// A length as said in a message, in tenths cut down (never rounded up to the minimum):
// "2.5 seconds", "1 second", "less than 0.1 seconds".
std::string secondsText(std::uint64_t dataBytes);

// "Track 3 (intro.wav) lasts 2.5 seconds; a CD track must last at least 4 seconds."
// with the file's name without its folder.
std::string shortTrackText(std::size_t trackNumber, const std::string& path, std::uint64_t dataBytes);

// "Track 3 (intro.wav) was padded with silence to 4 seconds."
std::string paddedTrackText(std::size_t trackNumber, const std::string& path);

// What the capacity bar adds for short tracks: "1 track shorter than 4 seconds", "2
// tracks shorter than 4 seconds"; empty for none.
std::string shortTracksNote(std::size_t count);

// The pre-gap an image stores before the track at index: all of it, except that the
// first track's 2 seconds are the disc's own pause before the program area.
std::uint64_t storedPreGapBlocks(std::size_t index, std::uint64_t preGapBlocks);

// The blocks of a CUE/BIN image of the tracks: each stored pre-gap and each track.
std::uint64_t imageBlocks(const std::vector<DiscTrack>& tracks);

// A size in decimal megabytes: whole from 10 MB ("612 MB"), one decimal below ("0.7 MB").
std::string megabytesText(std::uint64_t bytes);

// A track's title at first: its file's name without folder and without the last
// extension ("01 Intro.flac" gives "01 Intro"; a name that is only ".wav" stays whole).
std::string titleOfFile(const std::string& fileName);

// The pre-gap field keeps its leading decimal digits only ("12a4" keeps "12").
std::string preGapDigits(const std::string& text);

// A pre-gap text as a number: the decimal integer it starts with (leading blanks and a
// sign allowed; 0 when there is none; held to 2147483647 and -2147483648), kept to its
// low 16 bits (65536 gives 0, 65537 gives 1).
std::uint16_t preGapValue(const std::string& text);

}  // namespace cdplan

// The capacity and track-count rules of adding tracks: each offered file counts with
// the running total of the list, in the order offered.
class CdTrackAdder {
public:
    enum class Verdict { Accept, TooLarge, TrackOverflow };

    CdTrackAdder(std::uint32_t freeBlocks, const std::vector<CdTrackEntry>& list);

    // Counts the next file. Accept: append it. TooLarge ("Total write size are too
    // large."; the total is more than the free blocks, equal fits) or TrackOverflow
    // ("Track over flow."; the list already holds 99 tracks): stop adding, the file is
    // not added.
    Verdict offer(std::uint64_t lengthBlocks);

    std::uint64_t totalBlocks() const { return m_total; }
    // The total the last offer counted, accepted or not (what a TooLarge refused).
    std::uint64_t offeredBlocks() const { return m_offered; }
    std::uint32_t freeBlocks() const { return m_freeBlocks; }
    std::size_t trackCount() const { return m_count; }

    static const char* verdictText(Verdict verdict);

private:
    std::uint32_t m_freeBlocks;
    std::uint64_t m_total;
    std::size_t m_count;
    std::uint64_t m_offered;
};

}  // namespace sonnelo
