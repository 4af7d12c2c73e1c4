/*
 * Works out how much disc space a list of CD tracks takes and words the results for display.
 * Capacity planning counts in whole seconds: the adder starts from the total of the existing list,
 * then adds an estimate for each accepted file. Image sizes instead use exact block lengths, so
 * the two totals can differ for the same tracks. The cdplan functions keep no state; only the
 * adder does, and its result depends on the order in which files are offered.
 */
#include "cd/CdTrackPlan.h"

#include "timecode/ClockText.h"

#include <climits>

namespace sonnelo {

namespace cdplan {

std::uint32_t preGapBlocks(std::uint16_t seconds)
{
    return static_cast<std::uint32_t>(seconds) * kBlocksPerSecond;
}

// Adding 74 before the integer division rounds up: 76 blocks become 150, while 75 stay 75 and 0
// stays 0.
std::uint64_t wholeSecondBlocks(std::uint64_t blocks)
{
    return (blocks + kBlocksPerSecond - 1) / kBlocksPerSecond * kBlocksPerSecond;
}

std::uint64_t listBlocks(const std::vector<CdTrackEntry>& list)
{
    std::uint64_t total = 0;
    for (const CdTrackEntry& entry : list)
        total += wholeSecondBlocks(entry.lengthBlocks) + preGapBlocks(entry.preGapSeconds);
    return total;
}

// For 299 blocks this gives 150 + 4 * 75 = 450, the same as listBlocks with the default pre-gap.
// For 300 blocks it gives 525 where listBlocks gives 450, so a running total can exceed a fresh
// count of the same list.
std::uint64_t newTrackBlocks(std::uint64_t lengthBlocks)
{
    return preGapBlocks(DiscRecording::kDefaultPreGapSeconds) +
           (lengthBlocks / kBlocksPerSecond + 1) * kBlocksPerSecond;
}

std::string timeText(std::uint64_t dataBytes)
{
    return clockText(dataBytes / kBytesPerSecond * kBlocksPerSecond);
}

std::string clockText(std::uint64_t blocks)
{
    return minutesSecondsText(blocks / kBlocksPerSecond);
}

std::string capacityText(std::uint64_t totalBlocks, bool hasMedium, std::uint32_t freeBlocks)
{
    const std::string total = clockText(totalBlocks);
    return hasMedium ? total + " of " + clockText(freeBlocks) : total;
}

double capacityFraction(std::uint64_t totalBlocks, std::uint32_t freeBlocks)
{
    if (totalBlocks == 0)
        return 0.0;
    // An empty medium size must not reach the division; adding 1 keeps the result above the full
    // mark.
    if (freeBlocks == 0)
        return 1.0 + static_cast<double>(totalBlocks);
    return static_cast<double>(totalBlocks) / static_cast<double>(freeBlocks);
}

// Both times drop partial seconds. They still differ whenever a whole-second total exceeds the
// free space: 6000 blocks against 5999 read 1:20 and 1:19.
std::string tooLargeDetail(std::uint64_t totalBlocks, std::uint32_t freeBlocks)
{
    return "The tracks take " + clockText(totalBlocks) + ", the disc holds " + clockText(freeBlocks) + ".";
}

bool isShortTrack(std::uint64_t dataBytes)
{
    return (dataBytes + AudioTrack::kBlockBytes - 1) / AudioTrack::kBlockBytes < kMinTrackBlocks;
}

std::uint64_t shortTrackPadding(std::uint64_t dataBytes)
{
    // The subtraction cannot wrap, because a short track has at most 299 blocks, 703248 bytes. One
    // byte more starts block 300 and needs no padding here.
    return isShortTrack(dataBytes) ? kMinTrackBytes - dataBytes : 0;
}

std::string secondsText(std::uint64_t dataBytes)
{
    const std::uint64_t tenths = dataBytes * 10 / kBytesPerSecond;
    if (tenths == 0)
        return "less than 0.1 seconds";
    if (tenths == 10)
        return "1 second";
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0)
        text += "." + std::to_string(tenths % 10);
    return text + " seconds";
}

namespace {

std::string trackAndName(std::size_t trackNumber, const std::string& path)
{
    const auto slash = path.rfind('/');
    return "Track " + std::to_string(trackNumber) + " (" +
           (slash == std::string::npos ? path : path.substr(slash + 1)) + ")";
}

}  // namespace

std::string shortTrackText(std::size_t trackNumber, const std::string& path, std::uint64_t dataBytes)
{
    return trackAndName(trackNumber, path) + " lasts " + secondsText(dataBytes) +
           "; a CD track must last at least 4 seconds.";
}

std::string paddedTrackText(std::size_t trackNumber, const std::string& path)
{
    return trackAndName(trackNumber, path) + " was padded with silence to 4 seconds.";
}

std::string shortTracksNote(std::size_t count)
{
    if (count == 0)
        return {};
    return std::to_string(count) + (count == 1 ? " track" : " tracks") + " shorter than 4 seconds";
}

std::uint64_t storedPreGapBlocks(std::size_t index, std::uint64_t preGapBlocks)
{
    if (index > 0)
        return preGapBlocks;
    // Comparing first keeps the unsigned subtraction from wrapping; a first pre-gap of 225 blocks
    // stores 75.
    return preGapBlocks > DiscRecording::kDefaultPreGapBlocks
               ? preGapBlocks - DiscRecording::kDefaultPreGapBlocks
               : 0;
}

std::uint64_t imageBlocks(const std::vector<DiscTrack>& tracks)
{
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        total += storedPreGapBlocks(i, tracks[i].preGapBlocks) + tracks[i].audio.lengthBlocks();
    return total;
}

std::string megabytesText(std::uint64_t bytes)
{
    constexpr std::uint64_t kTenth = 100000;  // bytes in 0.1 MB
    const std::uint64_t tenths = (bytes + kTenth / 2) / kTenth;
    // The choice is made on the rounded tenths, so 9950000 bytes give "10 MB" and not "10.0 MB".
    if (tenths >= 100)
        return std::to_string((bytes + 500000) / 1000000) + " MB";
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

std::string preGapDigits(const std::string& text)
{
    std::size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    return text.substr(0, n);
}

std::uint16_t preGapValue(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding the value at 2147483648 on every digit keeps the next multiplication in range
        // however long the text is, and still lets a minus sign reach INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;  // enough to clamp either way
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    // Negative values wrap as two's complement: "-1" gives 65535.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)) & 0xFFFFu);
}

}  // namespace cdplan

// m_offered is initialised from m_total, so it must stay declared after it.
CdTrackAdder::CdTrackAdder(std::uint32_t freeBlocks, const std::vector<CdTrackEntry>& list)
    : m_freeBlocks(freeBlocks)
    , m_total(cdplan::listBlocks(list))
    , m_count(list.size())
    , m_offered(m_total)
{ }

CdTrackAdder::Verdict CdTrackAdder::offer(std::uint64_t lengthBlocks)
{
    const std::uint64_t total = m_total + cdplan::newTrackBlocks(lengthBlocks);
    // Recorded before the checks so that a refused total can still be reported; m_total and
    // m_count change only on acceptance.
    m_offered = total;
    if (total > m_freeBlocks)
        return Verdict::TooLarge;
    if (m_count >= cdplan::kMaxTracks)
        return Verdict::TrackOverflow;
    m_total = total;
    ++m_count;
    return Verdict::Accept;
}

const char* CdTrackAdder::verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::TooLarge:
        return cdplan::kTooLargeText;
    case Verdict::TrackOverflow:
        return cdplan::kTrackOverflowText;
    case Verdict::Accept:
        break;
    }
    return "";
}

std::string cdplan::titleOfFile(const std::string& fileName)
{
    const auto slash = fileName.rfind('/');
    // Cutting the folder first keeps a dot in a folder name from being taken for the extension:
    // "a.b/song" gives "song".
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace sonnelo
