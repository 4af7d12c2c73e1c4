// The section readers: what each accepts, what each refuses, and what lands in the records.

#include "adl/CAdl.h"

#include "support/AdlBuilder.h"
#include "support/AdlTestFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

using sonnelo::CAdl;
using sonnelo::CTimeCode;
using sonnelo::test::AdlBuilder;
using sonnelo::test::TempDir;
using Section = AdlBuilder::Section;

namespace {

// A whole entry line of ten tab-separated fields after the keyword's indent: keyword, entry
// number, event type, source type, file name, source channel, destination track, then source
// start, destination start and destination end, and last the status. The "|" before the last four
// digits marks a time counted at 44100 Hz, so this line fits a song of that rate.
const char* const kExampleEntry =
    "\t\t(Entry)\t0001\t(Cut)\tF\t\"vek80001.wav\"\t1\t3\t00.00.00.00|0000\t00.00.10.00|0000\t00.00.20.00|0000\t_";

// One reader and one folder serve a whole test, so a test that opens several songs reuses the same
// CAdl. Values read from an earlier song can outlive it; the last test of this file depends on
// that.
class AdlReader : public ::testing::Test {
protected:
    bool open(const AdlBuilder& builder) { return openBytes(builder.text()); }

    // Each song goes to the same path, so the reader lets go of the previous file before it is
    // overwritten. The result is OpenFile's own, which lets tests assert refusals as well as
    // successes.
    bool openBytes(const std::string& bytes)
    {
        m_adl.CloseFile();
        const std::string path = adltest::WriteBytes(m_dir.file("song.adl"), bytes);
        return m_adl.OpenFile(path.c_str(), true);
    }

    std::string trackName(int number)
    {
        // The preset text tells two outcomes apart: it survives when no track has the number,
        // while a track with an empty name overwrites it with "". The tests on numbers 9 and 0
        // need that difference.
        char name[CAdl::kTextSize] = "untouched";
        m_adl.GetTrackName(name, number);
        return name;
    }

    // Looks up by the number written in the memory line, not by slot, with the same preset text as
    // trackName to show that nothing was found.
    std::string memoryName(int number)
    {
        char name[CAdl::kTextSize] = "untouched";
        m_adl.GetMemoryName(name, number);
        return name;
    }

    TempDir m_dir;
    CAdl m_adl;
};

// Everything the accessors show, as one text, to compare two readings of a song.
std::string Describe(const CAdl& adl)
{
    std::string out;
    char text[CAdl::kTextSize];
    adl.GetProjectTitle(text);
    out += std::string("title=") + text;
    adl.GetProjectOriginator(text);
    out += std::string(" orig=") + text;
    out += " rate=" + std::to_string(adl.GetSeqSampleRate()) +
           " fr=" + std::to_string(adl.GetSeqFrameRate()) +
           " start=" + std::to_string(adl.GetSeqDestStart().GetTotalWord()) + "/" +
           std::to_string(adl.GetSeqDestStart().m_frameMode);
    // Slots are visited by position and cleared ones are written out too, so a track that lands in
    // another slot changes the text even if its number and name are the same.
    for (int slot = 0; slot < CAdl::kMaxTracks; ++slot) {
        CAdl::_TRACK track;
        adl.GetTrack(track, slot);
        out += " t" + std::to_string(track.no) + track.name;
    }
    for (int slot = 0; slot < CAdl::kMaxMemories; ++slot) {
        CAdl::_MEMORY memory;
        adl.GetMemory(memory, slot);
        out +=
            " m" + std::to_string(memory.no) + memory.name + std::to_string(memory.locateTime.GetTotalWord());
    }
    CAdl::_TEMPOMAP tempo;
    adl.GetTempoMap(tempo);
    out += " o" + std::to_string(tempo.offset) + tempo.signature[0] + tempo.signature[1] + tempo.tempo[0] +
           tempo.tempo[1] + tempo.tempo[2];
    // Events are added in list order with their times as sample counts, so a swapped pair or a
    // time off by one sample makes two descriptions differ.
    for (int i = 0; i < adl.GetEventCount(); ++i) {
        out += " e" + std::to_string(adl.GetEventEntryNo(i)) + "," +
               std::to_string(adl.GetEventEventType(i)) + "," + adl.GetEventSrcFileName(i) + "," +
               std::to_string(adl.GetEventDestCh(i)) + "," +
               std::to_string(adl.GetEventSrcSt(i).GetTotalWord()) + "," +
               std::to_string(adl.GetEventDestSt(i).GetTotalWord()) + "," +
               std::to_string(adl.GetEventDestEnd(i).GetTotalWord());
    }
    return out;
}

// A song that puts something of its own into the track list, the memory list and the event list,
// so a section that gets lost shows up in Describe. Each call returns a fresh builder, and a
// change such as order() or lineEnd() therefore never carries over to the next variant.
AdlBuilder SongWithEvents()
{
    AdlBuilder song;
    song.track(17, "\"quoted\"").locate(44100, 88200);
    song.cut(1, 1, "vek80001.wav", 0, 0, 441000).cut(2, 3, "vek80002.wav", 1000, 441000, 882000);
    song.silence(3, 2, 0, 22050);
    return song;
}

}  // namespace

TEST_F(AdlReader, ReadsTheExampleEntryLine)
{
    ASSERT_TRUE(open(AdlBuilder().line(Section::EventList, kExampleEntry)));
    ASSERT_EQ(m_adl.GetEventCount(), 1);
    EXPECT_EQ(m_adl.GetEventEntryNo(0), 1);
    EXPECT_EQ(m_adl.GetEventEventType(0), CAdl::kEventCut);
    EXPECT_EQ(m_adl.GetEventSrcType(0), CAdl::kSourceFile);
    EXPECT_EQ(m_adl.GetEventSrcFileName(0), "vek80001.wav");
    EXPECT_EQ(m_adl.GetEventSrcCh(0), 1);
    EXPECT_EQ(m_adl.GetEventDestCh(0), 3);
    EXPECT_EQ(m_adl.GetEventSrcSt(0).GetTotalWord(), 0u);
    EXPECT_EQ(m_adl.GetEventDestSt(0).GetTotalWord(), 441000u);
    EXPECT_EQ(m_adl.GetEventDestEnd(0).GetTotalWord(), 882000u);
    EXPECT_EQ(m_adl.GetEventDestEnd(0).m_frameMode, 2);
    EXPECT_EQ(m_adl.GetEventDestEnd(0).m_rateIndex, 2);
    EXPECT_EQ(m_adl.GetEventStatus(0), 6);

    // The name can be had in three ways, as a returned string, copied into a buffer and inside the
    // whole record, and all three must agree.
    char name[CAdl::kTextSize];
    m_adl.GetEventSrcFileName(name, 0);
    EXPECT_STREQ(name, "vek80001.wav");
    CAdl::_EVENT event;
    ASSERT_TRUE(m_adl.GetEvent(event, 0));
    EXPECT_STREQ(event.srcFileName, "vek80001.wav");
    EXPECT_EQ(event.destSt.GetTotalWord(), 441000u);
    EXPECT_FALSE(m_adl.GetEvent(event, 1)) << "index equal to the count";
    EXPECT_FALSE(m_adl.GetEvent(event, -1));
}

// Reads the builder's default song, changed only in its rate, and so pins down what the other
// tests start from: sixteen tracks, two memories, one tempo map and no events.
TEST_F(AdlReader, ReadsTheNewSongSections)
{
    ASSERT_TRUE(open(AdlBuilder().rate(48000)));
    char text[CAdl::kTextSize];
    m_adl.GetProjectTitle(text);
    EXPECT_STREQ(text, "\"Song01\"") << "project values keep their quotes";
    m_adl.GetProjectOriginator(text);
    EXPECT_STREQ(text, "\"TALMER CO.\"");
    m_adl.GetProjectCreateDate(text);
    EXPECT_STREQ(text, "2024-01-01");
    m_adl.GetProjectNotes(text);
    EXPECT_STREQ(text, "") << "the writer's (PROJ_NOTE) is not what is read";
    m_adl.GetProjectClientData(text);
    EXPECT_STREQ(text, "\" \"");

    EXPECT_EQ(m_adl.GetSeqSampleRate(), CAdl::kRate48000);
    // This is a code and not a number of frames: the text "25" is stored as 2, as the table in
    // SequenceCodes shows.
    EXPECT_EQ(m_adl.GetSeqFrameRate(), 2);
    EXPECT_EQ(m_adl.GetSeqAdlLevel(), 1);
    EXPECT_FALSE(m_adl.GetSeqClean());
    const CTimeCode start = m_adl.GetSeqDestStart();
    EXPECT_EQ(start.m_frameMode, 2);
    // The time code numbers its rates differently from the sequence section. 48000 Hz is index 3
    // here but code 1 in GetSeqSampleRate, while 44100 Hz happens to be 2 in both, so the two
    // values must not be compared with each other.
    EXPECT_EQ(start.m_rateIndex, 3);
    EXPECT_EQ(start.GetTotalWord(), 0u);

    for (int t = 1; t <= 16; ++t)
        EXPECT_EQ(trackName(t), "\" \"") << "a space between quotes is three characters";
    EXPECT_EQ(memoryName(1), "\"IN\"");
    EXPECT_EQ(memoryName(2), "\"OUT\"");

    CAdl::_TEMPOMAP tempo;
    m_adl.GetTempoMap(tempo);
    EXPECT_EQ(tempo.offset, 2);
    // The signature is one field in the file, split in two at its first space; the tempo has three
    // values. Units such as Bar and BPS stay part of the stored text, nothing is turned into a
    // number.
    EXPECT_STREQ(tempo.signature[0], "0001Bar");
    EXPECT_STREQ(tempo.signature[1], "4/4Beat");
    EXPECT_STREQ(tempo.tempo[0], "0001Bar");
    EXPECT_STREQ(tempo.tempo[1], "1Beat");
    EXPECT_STREQ(tempo.tempo[2], "120.0BPS");
    EXPECT_EQ(m_adl.GetEventCount(), 0);
}

// The first reading gives the reference text, and every rearranged version of the same song must
// describe itself identically.
TEST_F(AdlReader, SectionOrderAndLineEndsDoNotMatter)
{
    ASSERT_TRUE(open(SongWithEvents()));
    const std::string reference = Describe(m_adl);
    EXPECT_EQ(m_adl.GetEventCount(), 3);

    // Here the entries come before the sequence section, so their times stand in the file ahead of
    // the song's sample rate. The records must still come out the same, which rules out a reader
    // that relies on having met the rate first.
    const std::vector<Section> reversed = {Section::EventList, Section::TempoMap, Section::MemList,
                                           Section::TrackList, Section::Sequence, Section::Project,
                                           Section::Version};
    ASSERT_TRUE(open(SongWithEvents().order(reversed)));
    EXPECT_EQ(Describe(m_adl), reference);

    // The builder ends lines with "\r\n" by default; a lone "\n" and a lone "\r" must split the
    // file into the same lines.
    for (const char* end : {"\n", "\r"}) {
        ASSERT_TRUE(open(SongWithEvents().lineEnd(end)));
        EXPECT_EQ(Describe(m_adl), reference);
        ASSERT_TRUE(open(SongWithEvents().lineEnd(end).order(reversed)));
        EXPECT_EQ(Describe(m_adl), reference);
    }
    // Text outside the sections is passed over, and so are the ADL tags.
    ASSERT_TRUE(open(SongWithEvents().withoutAdlTags()));
    EXPECT_EQ(Describe(m_adl), reference);
}

// Each case makes one change to a default song, which is accepted as it stands, so a refusal can
// only come from that change. Note that line() adds to a section's usual lines, while lines()
// replaces them all.
TEST_F(AdlReader, RefusesFilesThatBreakTheSectionRules)
{
    struct Case {
        const char* what;
        std::function<void(AdlBuilder&)> change;
        bool accepted;
    };
    const Section all[] = {Section::Version, Section::Project,  Section::Sequence, Section::TrackList,
                           Section::MemList, Section::TempoMap, Section::EventList};
    std::vector<Case> cases;
    for (Section s : all) {
        // The section is captured by value because the changes run only after this loop has ended,
        // when a reference to s would no longer be valid.
        cases.push_back({"section missing", [s](AdlBuilder& b) { b.omit(s); }, false});
        // Two memories end the memory list by themselves.
        cases.push_back(
            {"closing tag missing", [s](AdlBuilder& b) { b.omitClosingTag(s); }, s == Section::MemList});
        // The version section is not split into fields.
        // The version section is not split into fields, and the line after the second
        // memory ends the memory list unseen.
        const bool unseen = s == Section::Version || s == Section::MemList;
        cases.push_back({"empty line inside", [s](AdlBuilder& b) { b.line(s, ""); }, unseen});
        // Tabs separate fields, so a line of tabs holds no field at all and counts as empty.
        // Spaces are content: the line of spaces in the next case gives one field that matches no
        // keyword and is passed over.
        cases.push_back({"tabs-only line inside", [s](AdlBuilder& b) { b.line(s, "\t\t"); }, unseen});
        cases.push_back({"line of spaces inside", [s](AdlBuilder& b) { b.line(s, "    "); }, true});
        // The length limit holds in all seven sections, even in the two where an empty line does
        // no harm. 399 characters is the longest line accepted, 400 refuses the file.
        cases.push_back(
            {"400-character line inside", [s](AdlBuilder& b) { b.line(s, std::string(400, 'x')); }, false});
        cases.push_back(
            {"399-character line inside", [s](AdlBuilder& b) { b.line(s, std::string(399, 'x')); }, true});
    }
    // A (Track) line needs both a number and a name. The valid track 17 in front shows that a good
    // line before the broken one does not save the file.
    cases.push_back({"track line without name",
                     [](AdlBuilder& b) { b.track(17, "x").line(Section::TrackList, "\t\t(Track)\t18"); },
                     false});
    cases.push_back({"track line without number",
                     [](AdlBuilder& b) { b.line(Section::TrackList, "\t\t(Track)"); }, false});
    // A tempo line is all or nothing: with one or two of its three values the file is refused, but
    // the bare keyword two cases further on is passed over like an unknown line.
    cases.push_back({"tempo line with two values",
                     [](AdlBuilder& b) { b.lines(Section::TempoMap, {"\t\t(Tempo)\t0001Bar\t1Beat"}); },
                     false});
    cases.push_back({"tempo line with one value",
                     [](AdlBuilder& b) { b.lines(Section::TempoMap, {"\t\t(Tempo)\t0001Bar"}); }, false});
    cases.push_back({"tempo keyword without value",
                     [](AdlBuilder& b) { b.lines(Section::TempoMap, {"\t\t(Tempo)"}); }, true});
    cases.push_back({"empty project section", [](AdlBuilder& b) { b.lines(Section::Project, {}); }, true});
    // Both version tags are in the file, each inside another section, and only their order is
    // wrong. Finding the two tags is thus not enough; the closing one must follow the opening one.
    cases.push_back({"closing tag before the opening tag",
                     [](AdlBuilder& b) {
                         b.omit(Section::Version)
                             .line(Section::Project, "\t</VERSION>")
                             .line(Section::EventList, "\t<VERSION>");
                     },
                     false});
    // The counterpart of the accepted empty line above: before the second memory the list is still
    // being read, so an empty line refuses the file here too.
    cases.push_back({"empty line before the memories",
                     [](AdlBuilder& b) {
                         b.lines(Section::MemList, {"", "\t\t(Memory)\t01\t\"IN\"\t00.00.00.00|0000"});
                     },
                     false});

    // A new builder for each case keeps the changes from adding up, and the song's text is printed
    // on failure because the short description alone does not name the section.
    for (const Case& c : cases) {
        AdlBuilder builder;
        c.change(builder);
        EXPECT_EQ(open(builder), c.accepted) << c.what << "\n" << builder.text();
        EXPECT_EQ(m_adl.IsOpen(), c.accepted) << "a refused file is closed";
    }

    // A closing line that is the file's last, without a line end, is never seen.
    std::string bytes = AdlBuilder().withoutAdlTags().text();
    // Without the ADL tags the closing tag of the last section is the last line of the file. This
    // first opening shows that such a file is fine as long as that line is ended.
    EXPECT_TRUE(openBytes(bytes));
    // Takes off just the final "\r\n"; the closing tag itself stays whole, so the missing line end
    // is the only reason for the refusal.
    bytes.resize(bytes.size() - 2);
    EXPECT_FALSE(openBytes(bytes));
}

TEST_F(AdlReader, ProjectAndSequenceKeywords)
{
    AdlBuilder song;
    // The order of the lines matters. The second title must replace the first, and the lower-case
    // keyword comes after both, so it would show up as the title if case were ignored. The client
    // data ends at the tab, and the extra field is dropped.
    song.lines(Section::Project, {"\t\t(PROJ_TITLE)\t\"first\"", "\t\t(PROJ_TITLE)\t\"later wins\"",
                                  "\t\t(PROJ_NOTES)\t\"notes\"", "\t\t(proj_title)\t\"case matters\"",
                                  "\t\t(PROJ_ORIGINATOR)", "\t\t(PROJ_CLIENT_DATA)\t\"a b\"\textra"});
    // The line (SEQ_) with 9 follows the factor of 7, so the factor would change if that keyword
    // were taken for it. Numbers are read leniently in this section: "3x" gives 3, and -1 wraps to
    // 65535 instead of being refused.
    song.lines(Section::Sequence,
               {"\t\t(SEQ_TITLE)\tSeq", "\t\t(SEQ_DESCRIPT)\tDesc", "\t\t(SEQ_SAMPLE_RATE)\tS88200",
                "\t\t(SEQ_SAMP_RATE_FACTOR)\t7", "\t\t(SEQ_)\t9", "\t\t(SEQ_FRAME_RATE)\t30",
                "\t\t(SEQ_ADL_LEVEL)\t3x", "\t\t(SEQ_CLEAN)\tTRUE", "\t\t(SEQ_SORT)\t-1",
                "\t\t(SEQ_MULTICHAN)\ttrue", "\t\t(SEQ_DEST_START)\t00:00:10.00|0000"});
    ASSERT_TRUE(open(song));
    CAdl::_PROJECT project;
    m_adl.GetProject(project);
    EXPECT_STREQ(project.title, "\"later wins\"");
    EXPECT_STREQ(project.notes, "\"notes\"");
    EXPECT_STREQ(project.originator, "") << "keyword without value is passed over";
    EXPECT_STREQ(project.clientData, "\"a b\"");

    char text[CAdl::kTextSize];
    m_adl.GetSeqTitle(text);
    EXPECT_STREQ(text, "Seq");
    m_adl.GetSeqDescript(text);
    EXPECT_STREQ(text, "Desc");
    EXPECT_EQ(m_adl.GetSeqSampleRate(), CAdl::kRate88200);
    EXPECT_EQ(m_adl.GetSeqSampRateFactor(), 7) << "(SEQ_) is written but not read";
    EXPECT_EQ(m_adl.GetSeqFrameRate(), 5);
    EXPECT_EQ(m_adl.GetSeqAdlLevel(), 3);
    EXPECT_TRUE(m_adl.GetSeqClean());
    EXPECT_EQ(m_adl.GetSeqSort(), 65535) << "decimal into 16 bits";
    EXPECT_FALSE(m_adl.GetSeqMultiChan()) << "only TRUE is true";
    // The frame mode comes from the separators in the time itself, here colons, and not from the
    // (SEQ_FRAME_RATE) line, which gave code 5.
    EXPECT_EQ(m_adl.GetSeqDestStart().m_frameMode, 3);
    // In this frame mode ten counted seconds last 10.01 real ones, since 300 frames take
    // 1001/30000 of a second each: 10.01 x 44100 = 441441, not 441000. The count uses the 44100 Hz
    // of the time's "|", though the song is at 88200 Hz.
    EXPECT_EQ(m_adl.GetSeqDestStart().GetTotalWord(), 441441u);
}

// The texts are matched whole: "25" is known but "25.0" is not, and whatever is not in the table
// becomes code 0 without the file being refused. Rate and frame rate are independent; they share a
// row only to save openings.
TEST_F(AdlReader, SequenceCodes)
{
    struct Case {
        const char* rate;
        std::uint16_t rateCode;
        const char* frames;
        std::uint16_t frameCode;
    } cases[] = {
        {"S48000", 1, "24", 1}, {"S44100", 2, "25", 2},   {"S22050", 3, "30", 5},
        {"S96000", 4, "29", 0}, {"S88200", 5, "25.0", 0}, {"S32000", 0, "x", 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open(AdlBuilder().sampleRateText(c.rate).frameRateText(c.frames)));
        EXPECT_EQ(m_adl.GetSeqSampleRate(), c.rateCode) << c.rate;
        EXPECT_EQ(m_adl.GetSeqFrameRate(), c.frameCode) << c.frames;
    }
    // Without a start line the start has no frame mode and no rate.
    ASSERT_TRUE(open(AdlBuilder().destStart("")));
    EXPECT_EQ(m_adl.GetSeqDestStart().m_frameMode, 0);
    EXPECT_EQ(m_adl.GetSeqDestStart().m_rateIndex, 0);
    EXPECT_EQ(m_adl.GetSeqDestStart().GetTotalWord(), 0u);
}

// Every line in the section uses up a slot, even one whose keyword is not (Track). The first two
// lines leave slots 0 and 1 cleared, so track 5 lands in slot 2. GetTrack takes the slot,
// GetTrackName the number in the line.
TEST_F(AdlReader, TrackListFillsOneSlotPerLine)
{
    AdlBuilder song;
    song.lines(Section::TrackList,
               {"\t\t(Rem)\tfirst", "\t\t(track)\t9\t\"lower case\"", "\t\t(Track)\t5\t\"five\""});
    ASSERT_TRUE(open(song));
    CAdl::_TRACK track;
    ASSERT_TRUE(m_adl.GetTrack(track, 2));
    EXPECT_EQ(track.no, 5);
    EXPECT_STREQ(track.name, "\"five\"");
    ASSERT_TRUE(m_adl.GetTrack(track, 0));
    EXPECT_EQ(track.no, 0);
    EXPECT_STREQ(track.name, "");
    // Slots run from 0 to 63, so 64 is the first index refused.
    EXPECT_FALSE(m_adl.GetTrack(track, 64));
    EXPECT_EQ(trackName(5), "\"five\"");
    EXPECT_EQ(trackName(9), "untouched") << "no track has that number";
    // Cleared slots hold number 0 and an empty name, so a search for 0 succeeds on slot 0 and
    // overwrites the preset text with "".
    EXPECT_EQ(trackName(0), "") << "number 0 finds the first cleared slot";

    // 64 slots, then the next line ends the list whatever it holds.
    std::vector<std::string> lines;
    for (int t = 1; t <= 70; ++t)
        lines.push_back("\t\t(Track)\t" + std::to_string(t) + "\t\"t\"");
    ASSERT_TRUE(open(AdlBuilder().lines(Section::TrackList, lines)));
    EXPECT_EQ(trackName(64), "\"t\"");
    EXPECT_EQ(trackName(65), "untouched");
    // Even an empty line after the 64th is not looked at.
    lines.resize(64);
    lines.push_back("");
    EXPECT_TRUE(open(AdlBuilder().lines(Section::TrackList, lines)));
}

// A memory counts only with number, name and time. The line for 07 lacks its time and is passed
// over, as is the (Rem) line, and unlike in the track list neither takes a slot. Memories 01 and
// 02 therefore fill both places, and the empty last line, which would refuse the file earlier in
// the list, is not reached.
TEST_F(AdlReader, MemoryListKeepsTheFirstTwoCompleteMemories)
{
    AdlBuilder song;
    song.lines(Section::MemList,
               {"\t\t(Memory)\t07\t\"broken\"", "\t\t(Rem)\tx", "\t\t(Memory)\t01\t\"A\"\t00.00.01.00|0000",
                "\t\t(Memory)\t02\t\"B\"\t00.00.02.00|0000\textra",
                "\t\t(Memory)\t03\t\"C\"\t00.00.03.00|0000", ""});
    ASSERT_TRUE(open(song)) << "the line after the second memory ends the list";
    EXPECT_EQ(memoryName(1), "\"A\"");
    EXPECT_EQ(memoryName(2), "\"B\"");
    EXPECT_EQ(memoryName(3), "untouched") << "a third memory is never read";
    EXPECT_EQ(memoryName(7), "untouched");
    EXPECT_EQ(m_adl.GetMemoryLocateTime(1).GetTotalWord(), 44100u);
    EXPECT_EQ(m_adl.GetMemoryLocateTime(2).GetTotalWord(), 88200u);
    EXPECT_EQ(m_adl.GetMemoryLocateTime(5).GetTotalWord(), 44100u) << "3 and above are taken as 1";
    CAdl::_MEMORY memory;
    // Without a slot argument the first memory is returned.
    ASSERT_TRUE(m_adl.GetMemory(memory));
    EXPECT_EQ(memory.no, 1);
    EXPECT_STREQ(memory.name, "\"A\"");
}

TEST_F(AdlReader, TempoMapValues)
{
    AdlBuilder song;
    // Covers the loose spots of the format: a space before the offset, a space instead of a tab
    // between the first two tempo values, and a surplus fourth value. The bare (Tempo) at the end
    // must leave the values read before it alone.
    song.lines(Section::TempoMap, {"\t\t(Offset)\t 12", "\t\t(Signature)\t0001Bar 4/4 Beat",
                                   "\t\t(Tempo)\t0002Bar 2Beat\t99.5BPS\tmore", "\t\t(Tempo)"});
    ASSERT_TRUE(open(song));
    CAdl::_TEMPOMAP tempo;
    m_adl.GetTempoMap(tempo);
    EXPECT_EQ(tempo.offset, 12);
    EXPECT_STREQ(tempo.signature[0], "0001Bar");
    EXPECT_STREQ(tempo.signature[1], "4/4 Beat") << "the signature may hold spaces";
    EXPECT_STREQ(tempo.tempo[0], "0002Bar");
    EXPECT_STREQ(tempo.tempo[1], "2Beat");
    EXPECT_STREQ(tempo.tempo[2], "99.5BPS");

    // A signature with one value clears both texts and ends the map at once: the
    // tempo line after it, even a broken one, is not read.
    song.lines(Section::TempoMap,
               {"\t\t(Signature)\t0001Bar 4/4", "\t\t(Signature)\t0001Bar", "\t\t(Tempo)\tbroken"});
    ASSERT_TRUE(open(song));
    m_adl.GetTempoMap(tempo);
    EXPECT_STREQ(tempo.signature[0], "");
    EXPECT_STREQ(tempo.signature[1], "");
    EXPECT_STREQ(tempo.tempo[0], "");

    // Texts longer than their 10-character fields are cut.
    song.lines(Section::TempoMap, {"\t\t(Tempo)\t0123456789AB\t1Beat\t120.0BPS"});
    ASSERT_TRUE(open(song));
    m_adl.GetTempoMap(tempo);
    // A 10-character field keeps nine characters and the closing zero, so "0123456789AB" becomes
    // "012345678".
    EXPECT_STREQ(tempo.tempo[0], "012345678");
}

// Each row is one valid entry line and the record it must give. Together they show the codes:
// types Cut 1, Silence 2, Aux 3, Vid 4, Alt 5; sources F 1, T 2, none 3; status R, E, D, X, M and
// _ as 1 to 6.
TEST_F(AdlReader, EntryFieldsAndCodes)
{
    struct Case {
        std::string fields;  // after "\t\t(Entry)\t"
        std::uint16_t entryNo = 0, type = 0, srcType = 0, status = 0;
        std::uint8_t srcCh = 0, destCh = 0;
        std::string file = {};
        std::uint32_t srcSt = 0, destSt = 0, destEnd = 0;
    };
    const std::string t0 = "00.00.00.00|0000", t1 = "00.00.01.00|0000", t2 = "00.00.02.00|0000";
    // A silence line is shorter: after its type come the track, two destination times and the
    // status, with no source fields. File names may be quoted, bare or empty, and text after the
    // closing quote is dropped. The last row holds the largest entry number, 65535, source channel
    // 255 and the highest track, 16, and shows that fields after the status are ignored.
    const std::vector<Case> cases = {
        {"0002\t(Silence)\t4\t" + t1 + "\t" + t2 + "\tR", 2, 2, 3, 1, 0, 4, "", 0, 44100, 88200},
        {"0003\t(Aux)\tT\t\"a.wav\"\t2\t5\t" + t0 + "\t" + t1 + "\t" + t2 + "\tE", 3, 3, 2, 2, 2, 5, "a.wav",
         0, 44100, 88200},
        {"4\t(Vid)\tF\t\"b.wav\"\t1\t1\t" + t0 + "\t" + t0 + "\t" + t1 + "\tD", 4, 4, 1, 3, 1, 1, "b.wav", 0,
         0, 44100},
        {"5\t(Alt)\tF\tbare.wav\t1\t1\t" + t0 + "\t" + t0 + "\t" + t1 + "\tX", 5, 5, 1, 4, 1, 1, "bare.wav",
         0, 0, 44100},
        {"6\t(Cut)\tF\t\"c.wav\"junk\t1\t1\t" + t0 + "\t" + t0 + "\t" + t1 + "\tM", 6, 1, 1, 5, 1, 1, "c.wav",
         0, 0, 44100},
        {"7\t(Cut)\tF\t\"\"\t1\t1\t" + t0 + "\t" + t0 + "\t" + t1 + "\t_", 7, 1, 1, 6, 1, 1, "", 0, 0, 44100},
        {"65535\t(Cut)\tF\t\"d.wav\"\t255\t16\t" + t1 + "\t" + t0 + "\t" + t1 + "\t_\textra\tfields", 65535,
         1, 1, 6, 255, 16, "d.wav", 44100, 0, 44100},
    };
    for (const Case& c : cases) {
        AdlBuilder song;
        song.line(Section::EventList, "\t\t(Entry)\t" + c.fields);
        ASSERT_TRUE(open(song)) << c.fields;
        ASSERT_EQ(m_adl.GetEventCount(), 1) << c.fields;
        // The streamed message is evaluated only when the check fails, that is, when the list has
        // a first problem to print, so the index is valid.
        EXPECT_TRUE(m_adl.GetLineProblems().empty()) << c.fields << "\n" << m_adl.GetLineProblems()[0].text();
        EXPECT_EQ(m_adl.GetEventEntryNo(0), c.entryNo) << c.fields;
        EXPECT_EQ(m_adl.GetEventEventType(0), c.type) << c.fields;
        EXPECT_EQ(m_adl.GetEventSrcType(0), c.srcType) << c.fields;
        EXPECT_EQ(m_adl.GetEventStatus(0), c.status) << c.fields;
        EXPECT_EQ(m_adl.GetEventSrcCh(0), c.srcCh) << c.fields;
        EXPECT_EQ(m_adl.GetEventDestCh(0), c.destCh) << c.fields;
        EXPECT_EQ(m_adl.GetEventSrcFileName(0), c.file) << c.fields;
        EXPECT_EQ(m_adl.GetEventSrcSt(0).GetTotalWord(), c.srcSt) << c.fields;
        EXPECT_EQ(m_adl.GetEventDestSt(0).GetTotalWord(), c.destSt) << c.fields;
        EXPECT_EQ(m_adl.GetEventDestEnd(0).GetTotalWord(), c.destEnd) << c.fields;
    }
}

// A fault inside an (Entry) line does not refuse the file, unlike one in a track or tempo line.
// The line is left out of the events and reported with its line number, its entry, its track and
// the reasons.
TEST_F(AdlReader, DamagedEntryLinesAreNamedAndNotUsed)
{
    // The entry is kept as written, "0003" with its zeros, and is empty if it is not a number;
    // 70000 is a number and is kept although it is out of range. The track is 0 when it cannot be
    // read or lies outside 1 to 16. The reason text leaves out whichever of the two is unknown.
    struct Case {
        std::uint32_t rate;
        std::string fields;  // after "\t\t(Entry)\t"
        std::string reason;  // after "line N: "
        std::string entry;
        int track;
    };
    const std::string t0 = "00.00.00.00|0000", t1 = "00.00.01.00|0000";
    // The same times with "/", which marks 48000 Hz where "|" marks 44100 Hz. Mixing the two sets
    // in one song produces the rate faults in the table.
    const std::string w0 = "00.00.00.00/0000", w1 = "00.00.01.00/0000";
    auto cut = [](const std::string& number, const std::string& track, const std::string& srcSt,
                  const std::string& destSt, const std::string& destEnd) {
        return number + "\t(Cut)\tF\t\"a.wav\"\t1\t" + track + "\t" + srcSt + "\t" + destSt + "\t" + destEnd +
               "\t_";
    };
    // Numbers are checked before they are stored, not wrapped: track 257 would become 1 in eight
    // bits. 25 hours at 48000 Hz are 25 x 3600 x 48000 = 4320000000 samples, more than the
    // 4294967295 a 32-bit count can hold. A line that stops early is reported for the first field
    // it lacks, so "10" names only the event type.
    const std::vector<Case> cases = {
        {48000, cut("0002", "2", w0, "00.0x.00.12/0960", w1),
         "event 0002, track 2: bad timecode 00.0x.00.12/0960", "0002", 2},
        {44100, cut("3", "1", t0, "00.00.01.00|00000", t1),
         "event 3, track 1: bad timecode 00.00.01.00|00000", "3", 1},
        {44100, cut("3", "1", t0, t0, "00.00.01.00|000"), "event 3, track 1: bad timecode 00.00.01.00|000",
         "3", 1},
        {44100, cut("3", "1", "00-00-00.00|0000", t0, t1), "event 3, track 1: bad timecode 00-00-00.00|0000",
         "3", 1},
        {44100, cut("3", "1", t0, "00.00:00.00|0000", t1), "event 3, track 1: bad timecode 00.00:00.00|0000",
         "3", 1},
        {44100, cut("3", "1", t0, "00.00.00,00|0000", t1), "event 3, track 1: bad timecode 00.00.00,00|0000",
         "3", 1},
        {44100, cut("3", "1", t0, t0, "00.00.01.00X0000"), "event 3, track 1: bad timecode 00.00.01.00X0000",
         "3", 1},
        {44100, cut("3", "1", t0, t0, "00.00.01.00 0000"), "event 3, track 1: bad timecode 00.00.01.00 0000",
         "3", 1},
        {44100, cut("3", "1", t0, t0, "-0.00.01.00|0000"), "event 3, track 1: bad timecode -0.00.01.00|0000",
         "3", 1},
        {48000, cut("4", "5", w0, w0, "25.00.00.00/0000"),
         "event 4, track 5: timecode 25.00.00.00/0000 is out of range: past 4294967295 samples", "4", 5},
        {44100, cut("4", "5", t0, t0, w1),
         "event 4, track 5: timecode 00.00.01.00/0000 is at 48000 Hz, the song "
         "at 44100 Hz",
         "4", 5},
        {22050, cut("4", "5", "00.00.00.00L0000", "00.00.00.00L0000", t1),
         "event 4, track 5: timecode 00.00.01.00|0000 is at 44100 Hz, the song at 22050 Hz", "4", 5},
        {44100, cut("0003", "257", t0, t0, t1), "event 0003: track 257 is outside 1 to 16", "0003", 0},
        {44100, cut("0003", "0", t0, t0, t1), "event 0003: track 0 is outside 1 to 16", "0003", 0},
        {44100, cut("0003", "x", t0, t0, t1), "event 0003: bad track x", "0003", 0},
        {44100, cut("00x2", "2", t0, t0, t1), "track 2: bad entry number 00x2", "", 2},
        {44100, cut("70000", "3", t0, t0, t1),
         "event 70000, track 3: entry number 70000 is outside 0 to 65535", "70000", 3},
        {44100, "5\t(Fade)\tF\t\"a.wav\"\t1\t1\t" + t0 + "\t" + t0 + "\t" + t1 + "\t_",
         "event 5, track 1: unknown event type (Fade)", "5", 1},
        {44100, "5\t(Cut)\tX\t\"a.wav\"\t1\t1\t" + t0 + "\t" + t0 + "\t" + t1 + "\t_",
         "event 5, track 1: unknown source type X", "5", 1},
        {44100, "5\t(Cut)\tF\t\"a.wav\"\t-1\t1\t" + t0 + "\t" + t0 + "\t" + t1 + "\t_",
         "event 5, track 1: bad source channel -1", "5", 1},
        {44100, "5\t(Cut)\tF\t\"a.wav\"\t1\t1\t" + t0 + "\t" + t0 + "\t" + t1 + "\tMore",
         "event 5, track 1: unknown status More", "5", 1},
        {44100, "5\t(Cut)\tF\t\"a.wav\"\t1\t1\t" + t0 + "\t" + t0 + "\t" + t1 + "\t?",
         "event 5, track 1: unknown status ?", "5", 1},
        {44100, "8\t(Cut)\tF\t\"f.wav\"\t1\t1\t" + t0 + "\t" + t0 + "\t" + t1,
         "event 8, track 1: missing status", "8", 1},
        {44100, "9\t(Silence)\t1\t" + t0 + "\t" + t1, "event 9, track 1: missing status", "9", 1},
        {44100, "10", "event 10: missing event type", "10", 0},
        {44100, "", "missing entry number", "", 0},
        // Every fault of the line is told.
        {44100, cut("11", "1", "00.00.00.00|000", "00-00-01.00|0000", t1),
         "event 11, track 1: bad timecode 00.00.00.00|000; bad timecode 00-00-01.00|0000", "11", 1},
    };
    for (const Case& c : cases) {
        AdlBuilder song;
        song.rate(c.rate);
        // A good entry stands before each damaged one, to show that the list is still read and
        // that only the faulty line is lost.
        song.cut(1, 1, "ok.wav", 0, 0, 100);
        const std::string damaged = "\t\t(Entry)\t" + c.fields;
        song.line(Section::EventList, damaged);
        ASSERT_TRUE(open(song)) << c.fields;
        // The good entry is read as ever; the damaged one is no event.
        ASSERT_EQ(m_adl.GetEventCount(), 1) << c.fields;
        EXPECT_EQ(m_adl.GetEventSrcFileName(0), "ok.wav");
        ASSERT_EQ(m_adl.GetLineProblems().size(), 1u) << c.fields;
        const sonnelo::AdlLineProblem& problem = m_adl.GetLineProblems()[0];
        const std::string text = song.text();
        // The line number is one more than the line ends before the damaged line. The search
        // includes "\r\n" because some damaged lines are very short: the one with no fields at all
        // is also the beginning of the good entry's line and would otherwise be found there.
        const int lineNo =
            1 + static_cast<int>(std::count(text.begin(), text.begin() + text.find(damaged + "\r\n"), '\n'));
        EXPECT_EQ(problem.lineNo, lineNo) << c.fields;
        EXPECT_EQ(problem.text(), "line " + std::to_string(lineNo) + ": " + c.reason) << c.fields;
        EXPECT_EQ(problem.entry, c.entry) << c.fields;
        EXPECT_EQ(problem.track, c.track) << c.fields;
    }
}

TEST_F(AdlReader, TimesAtTheEdgesOfTheCountAreRead)
{
    // The last hour that fits at 48000 Hz, and 24 hours, which fits at any rate; a song
    // of a rate without TCF rate character (96000) takes any.
    AdlBuilder song;
    song.rate(48000);
    song.line(
        Section::EventList,
        "\t\t(Entry)\t1\t(Cut)\tF\t\"a.wav\"\t1\t1\t00.00.00.00/0000\t24.00.00.00/0000\t24.51.00.00/0000\t_");
    ASSERT_TRUE(open(song));
    ASSERT_EQ(m_adl.GetEventCount(), 1) << m_adl.GetLineProblems()[0].text();
    // An hour at 48000 Hz is 172800000 samples. 24 of them make 4147200000, which fits an unsigned
    // 32-bit value but not a signed one.
    EXPECT_EQ(m_adl.GetEventDestSt(0).GetTotalWord(), 24u * 172800000u);

    AdlBuilder high;
    high.sampleRateText("S96000").line(Section::EventList, kExampleEntry);
    ASSERT_TRUE(open(high));
    EXPECT_EQ(m_adl.GetEventCount(), 1);
    EXPECT_TRUE(m_adl.GetLineProblems().empty());
}

// The line has no source start, yet the record gets a usable one: zero samples, but with frame
// mode 5 and rate index 2 set. That differs from a song without a start line, where both are 0.
TEST_F(AdlReader, SilenceEntryHasNoSource)
{
    ASSERT_TRUE(open(AdlBuilder().silence(3, 2, 441000, 882000)));
    ASSERT_EQ(m_adl.GetEventCount(), 1);
    EXPECT_EQ(m_adl.GetEventEventType(0), CAdl::kEventSilence);
    EXPECT_EQ(m_adl.GetEventSrcType(0), CAdl::kSourceNone);
    EXPECT_EQ(m_adl.GetEventSrcFileName(0), "");
    EXPECT_EQ(m_adl.GetEventSrcCh(0), 0);
    EXPECT_EQ(m_adl.GetEventDestCh(0), 2);
    const CTimeCode srcSt = m_adl.GetEventSrcSt(0);
    EXPECT_EQ(srcSt.GetTotalWord(), 0u);
    EXPECT_EQ(srcSt.m_frameMode, 5);
    EXPECT_EQ(srcSt.m_rateIndex, 2);
    EXPECT_EQ(m_adl.GetEventDestSt(0).GetTotalWord(), 441000u);
    EXPECT_EQ(m_adl.GetEventDestEnd(0).GetTotalWord(), 882000u);
}

// Entry numbers do not sort the list: 9, 1, 5 in the file stays 9, 1, 5. Lines with other
// keywords, the lower-case (entry) among them, make no event and leave no gap in the indexes.
TEST_F(AdlReader, EventListKeepsFileOrderAndPassesOverOtherLines)
{
    AdlBuilder song;
    song.cut(9, 1, "a.wav", 0, 0, 100)
        .line(Section::EventList, "\t\t(Rem)\tcomment")
        .line(
            Section::EventList,
            "\t\t(entry)\t0002\t(Cut)\tF\t\"lower.wav\"\t1\t1\t00.00.00.00|0000\t00.00.00.00|0000\t00.00.01.00|0000\t_")
        .line(Section::EventList, "   ");
    song.cut(3, 2, "b.wav", 0, 0, 100);
    ASSERT_TRUE(open(song));
    ASSERT_EQ(m_adl.GetEventCount(), 2);
    EXPECT_EQ(m_adl.GetEventEntryNo(0), 9);
    EXPECT_EQ(m_adl.GetEventEntryNo(1), 3);

    AdlBuilder ordered;
    ordered.cut(9, 1, "first.wav", 0, 0, 100)
        .cut(1, 1, "second.wav", 0, 0, 100)
        .cut(5, 1, "third.wav", 0, 0, 100);
    ASSERT_TRUE(open(ordered));
    ASSERT_EQ(m_adl.GetEventCount(), 3);
    EXPECT_EQ(m_adl.GetEventSrcFileName(0), "first.wav");
    EXPECT_EQ(m_adl.GetEventSrcFileName(1), "second.wav");
    EXPECT_EQ(m_adl.GetEventSrcFileName(2), "third.wav");

    // An empty line between two entries makes the file unreadable.
    const std::string entry =
        AdlBuilder::entryLine(1, 1, "x.wav", ordered.tcf(0), ordered.tcf(0), ordered.tcf(1));
    // The same two entries without the empty line open, so that line alone causes the refusal
    // below. It also shows that a repeated entry number is no reason to refuse a file.
    EXPECT_TRUE(open(AdlBuilder().lines(Section::EventList, {entry, entry})));
    EXPECT_FALSE(open(AdlBuilder().lines(Section::EventList, {entry, "", entry})));
}

TEST_F(AdlReader, ReadsAtMost5000Entries)
{
    AdlBuilder song;
    // One entry more than the limit, with i % 16 + 1 keeping every track within 1 to 16 so that
    // none is dropped as damaged. The broken line added after the loop brings the total to 5002.
    for (int i = 1; i <= 5001; ++i)
        song.cut(i, 1 + i % 16, "vek8" + std::to_string(i) + ".wav", 0, 0, 100);
    song.line(Section::EventList, "\t\t(Entry)\tbroken");
    ASSERT_TRUE(open(song));
    ASSERT_EQ(m_adl.GetEventCount(), 5000);
    EXPECT_EQ(m_adl.GetEventEntryNo(4999), 5000);
    EXPECT_EQ(m_adl.GetEventSrcFileName(4999), "vek85000.wav");
    // Outside the list the event accessors answer with zero, an empty name or a zero time, so a
    // caller cannot tell such an answer from a real zero without checking the count.
    EXPECT_EQ(m_adl.GetEventEntryNo(5000), 0) << "outside the list";
    EXPECT_EQ(m_adl.GetEventSrcFileName(5000), "");
    EXPECT_EQ(m_adl.GetEventDestEnd(5000).GetTotalWord(), 0u);
    EXPECT_EQ(m_adl.GetEventSrcSt(-1).GetTotalWord(), 0u);
    // The entry lines past the limit, the broken one too, are counted, not read.
    EXPECT_EQ(m_adl.GetLeftOutEntries(), 2);
    EXPECT_TRUE(m_adl.GetLineProblems().empty());
    // The total in the message is the limit plus the number left out, 5000 + 2 = 5002. The verb
    // follows the number, and with nothing left out the text is empty.
    EXPECT_EQ(sonnelo::adlLeftOutText(m_adl.GetLeftOutEntries()),
              "the edit list holds 5002 entries; the recorder plays the first 5000, 2 were left out");
    EXPECT_EQ(sonnelo::adlLeftOutText(1),
              "the edit list holds 5001 entries; the recorder plays the first 5000, 1 was left out");
    EXPECT_EQ(sonnelo::adlLeftOutText(0), "");

    // Damaged lines are not events, so they do not use up the limit; and a list of
    // exactly 5000 entries leaves nothing out.
    AdlBuilder full;
    // The damaged line comes first on purpose: if it used up a place, the last of the 5000 good
    // entries would be left out.
    std::vector<std::string> lines = {"\t\t(Entry)\tbroken"};
    for (int i = 1; i <= 5000; ++i)
        lines.push_back(AdlBuilder::entryLine(i, 1, "a.wav", full.tcf(0), full.tcf(0), full.tcf(100)));
    ASSERT_TRUE(open(full.lines(Section::EventList, lines)));
    EXPECT_EQ(m_adl.GetEventCount(), 5000);
    EXPECT_EQ(m_adl.GetLeftOutEntries(), 0);
    EXPECT_EQ(m_adl.GetLineProblems().size(), 1u);
}

TEST_F(AdlReader, TextsLongerThanTheirFieldAreCut)
{
    // 300 characters are more than a 255-character field holds, yet the lines stay under the 400
    // that would refuse the file. The cut entry, laid out like the example, comes to 386
    // characters, so there is little room to make the name longer.
    const std::string longName(300, 'n');
    AdlBuilder song;
    song.title(longName)
        .track(20, longName)
        .line(Section::Project, "\t\t(PROJ_CREATE_DATE)\t2024-01-01T12:00");
    song.cut(1, 1, longName + ".wav", 0, 0, 1);
    ASSERT_TRUE(open(song));
    CAdl::_PROJECT project;
    m_adl.GetProject(project);
    EXPECT_EQ(std::strlen(project.title), 255u);
    // Project texts keep their quotes, so the opening quote takes one of the 255 characters. The
    // event's file name loses its quotes before it is cut and keeps 255 letters, without the
    // ".wav".
    EXPECT_EQ(std::string(project.title, 4), "\"nnn");
    // The date field is shorter and holds ten characters, just the day; the time after it is cut
    // off. This line follows the builder's own date line, and the later one counts.
    EXPECT_STREQ(project.createDate, "2024-01-01");
    EXPECT_EQ(trackName(20).size(), 255u);
    EXPECT_EQ(m_adl.GetEventSrcFileName(0), std::string(255, 'n'));
}

// A refused file does not reset the records. Sections read before the fault keep their new values,
// so the result of the opening, or IsOpen, must be checked before any value is taken as belonging
// to a complete song.
TEST_F(AdlReader, FailedOpenKeepsWhatWasReadBefore)
{
    ASSERT_FALSE(open(AdlBuilder().rate(22050).omitClosingTag(Section::TrackList)));
    EXPECT_FALSE(m_adl.IsOpen());
    EXPECT_EQ(m_adl.GetSeqSampleRate(), CAdl::kRate22050)
        << "the sequence was read before the track list failed";
}
