/*
 * Places the tracks in a BIN image and writes the cue sheet that describes it. layout() turns the
 * track list into spans, and imageBlocks() and text() work from those spans, so the image size and
 * the INDEX times come from one calculation. CueText::of() collects the titles from the burn
 * request. textProblem() has to pass before text() is called, since text() puts the strings
 * between quotes as they come.
 */
#include "cd/CueSheet.h"

#include "cd/CdTrackPlan.h"
#include "platform/CdAudioFormat.h"

#include <cstdio>

namespace sonnelo {

std::vector<CueTrackSpan> CueSheet::layout(const std::vector<DiscTrack>& tracks)
{
    std::vector<CueTrackSpan> spans;
    spans.reserve(tracks.size());
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        CueTrackSpan span;
        span.preGapBlocks = cdplan::storedPreGapBlocks(i, tracks[i].preGapBlocks);
        // The stored pre-gap comes before the sound: when the earlier tracks end at block 300 and
        // 150 blocks are stored, this track starts at 450, and the next one is counted from the
        // end of its sound.
        span.startBlock = at + span.preGapBlocks;
        span.lengthBlocks = tracks[i].audio.lengthBlocks();
        at = span.startBlock + span.lengthBlocks;
        spans.push_back(span);
    }
    return spans;
}

std::uint64_t CueSheet::imageBlocks(const std::vector<CueTrackSpan>& spans)
{
    // Spans follow each other without holes, so the end of the last one is the size of the whole
    // image.
    return spans.empty() ? 0 : spans.back().startBlock + spans.back().lengthBlocks;
}

std::string CueSheet::msf(std::uint64_t blocks)
{
    constexpr std::uint32_t perSecond = cdaudio::kBlocksPerSecond;
    char text[48];
    // At 75 blocks a second, 4655 blocks are 62 seconds and 5 blocks, written 01:02:05.
    std::snprintf(text, sizeof text, "%02llu:%02u:%02u",
                  static_cast<unsigned long long>(blocks / perSecond / 60),
                  static_cast<unsigned>(blocks / perSecond % 60), static_cast<unsigned>(blocks % perSecond));
    return text;
}

namespace {

bool fitsQuotes(const std::string& text)
{
    return text.find_first_of("\"\r\n") == std::string::npos;
}

void addLine(std::string& cue, const char* indent, const char* keyword, const std::string& value)
{
    if (!value.empty())
        cue += std::string(indent) + keyword + " \"" + value + "\"\n";
}

}  // namespace

CueText CueText::of(const BurnRequest& request)
{
    CueText text{request.title, request.performer, {}};
    for (const DiscTrack& t : request.tracks)
        text.trackTitles.push_back(t.title);
    return text;
}

std::string CueSheet::textProblem(const CueText& cdText)
{
    std::vector<std::string> all{cdText.title, cdText.performer};
    all.insert(all.end(), cdText.trackTitles.begin(), cdText.trackTitles.end());
    for (const std::string& text : all)
        if (!fitsQuotes(text))
            return "The CD-TEXT of a disc image cannot contain a double quote or a line break: " + text;
    return {};
}

std::string CueSheet::text(const std::string& binFileName, const std::vector<CueTrackSpan>& spans,
                           const CueText& cdText)
{
    std::string cue;
    addLine(cue, "", "TITLE", cdText.title);
    addLine(cue, "", "PERFORMER", cdText.performer);
    cue += "FILE \"" + binFileName + "\" BINARY\n";
    for (std::size_t i = 0; i < spans.size(); ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "  TRACK %02u AUDIO\n", static_cast<unsigned>(i + 1));
        cue += line;
        // The title list may be shorter than the spans; a missing title is passed as empty, and
        // addLine then writes no line.
        addLine(cue, "    ", "TITLE", i < cdText.trackTitles.size() ? cdText.trackTitles[i] : std::string());
        addLine(cue, "    ", "PERFORMER", cdText.performer);
        if (spans[i].preGapBlocks > 0)
            cue += "    INDEX 00 " + msf(spans[i].startBlock - spans[i].preGapBlocks) + "\n";
        cue += "    INDEX 01 " + msf(spans[i].startBlock) + "\n";
    }
    return cue;
}

}  // namespace sonnelo
