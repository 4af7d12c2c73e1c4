// The writer: the exact bytes of a new song, numbering, and insertions into existing files.

#include "adl/CAdl.h"

#include "support/AdlBuilder.h"
#include "support/AdlNewSong.h"
#include "support/AdlTestFiles.h"
#include "support/RecordingAlerts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using adltest::ReadBytes;
using adltest::WriteBytes;
using sonnelo::CAdl;
using sonnelo::test::AdlBuilder;
using sonnelo::test::RecordingAlerts;
using sonnelo::test::TempDir;
using Section = AdlBuilder::Section;

namespace {

const char* const kNewSong44100 = "<ADL>\r\n"
                                  "\t<VERSION>\r\n"
                                  "\t</VERSION>\r\n"
                                  "\t<PROJECT>\r\n"
                                  "\t\t(PROJ_TITLE)\t\"Song01\"\r\n"
                                  "\t\t(PROJ_ORIGINATOR)\t\"TALMER CO.\"\r\n"
                                  "\t\t(PROJ_CREATE_DATE)\t2024-05-06\r\n"
                                  "\t\t(PROJ_NOTE)\t\" \"\r\n"
                                  "\t\t(PROJ_CLIENT_DATA)\t\" \"\r\n"
                                  "\t</PROJECT>\r\n"
                                  "\t<SEQUENCE>\r\n"
                                  "\t\t(SEQ_SAMPLE_RATE)\tS44100\r\n"
                                  "\t\t(SEQ_FRAME_RATE)\t25\r\n"
                                  "\t\t(SEQ_ADL_LEVEL)\t1\r\n"
                                  "\t\t(SEQ_CLEAN)\tFALSE\r\n"
                                  "\t\t(SEQ_DEST_START)\t00.00.00.00|0000\r\n"
                                  "\t</SEQUENCE>\r\n"
                                  "\t<TRACKLIST>\r\n"
                                  "\t\t(Track)\t1\t\" \"\r\n"
                                  "\t\t(Track)\t2\t\" \"\r\n"
                                  "\t\t(Track)\t3\t\" \"\r\n"
                                  "\t\t(Track)\t4\t\" \"\r\n"
                                  "\t\t(Track)\t5\t\" \"\r\n"
                                  "\t\t(Track)\t6\t\" \"\r\n"
                                  "\t\t(Track)\t7\t\" \"\r\n"
                                  "\t\t(Track)\t8\t\" \"\r\n"
                                  "\t\t(Track)\t9\t\" \"\r\n"
                                  "\t\t(Track)\t10\t\" \"\r\n"
                                  "\t\t(Track)\t11\t\" \"\r\n"
                                  "\t\t(Track)\t12\t\" \"\r\n"
                                  "\t\t(Track)\t13\t\" \"\r\n"
                                  "\t\t(Track)\t14\t\" \"\r\n"
                                  "\t\t(Track)\t15\t\" \"\r\n"
                                  "\t\t(Track)\t16\t\" \"\r\n"
                                  "\t</TRACKLIST>\r\n"
                                  "\t<MEMLIST>\r\n"
                                  "\t\t(Memory)\t01\t\"IN\"\t00.00.00.00|0000\r\n"
                                  "\t\t(Memory)\t02\t\"OUT\"\t00.00.00.00|0000\r\n"
                                  "\t</MEMLIST>\r\n"
                                  "\t<TEMPO_MAP>\r\n"
                                  "\t\t(Offset)\t2\r\n"
                                  "\t\t(Signature)\t0001Bar\t4/4Beat\r\n"
                                  "\t\t(Tempo)\t0001Bar\t1Beat\t120.0BPS\r\n"
                                  "\t</TEMPO_MAP>\r\n"
                                  "\t<EVENT_LIST>\r\n"
                                  "\t</EVENT_LIST>\r\n"
                                  "</ADL>\r\n";

// New entries go directly in front of this line. It includes the leading tab, so its offset is the
// start of the line and not that of the tag.
const char* const kClosingEventList = "\t</EVENT_LIST>\r\n";

// The event the export adds for one track: the whole file on the track from 0.
CAdl::_EVENT ExportEvent(int track, const char* fileName, std::uint32_t samples, std::uint8_t mode = 2,
                         std::uint8_t rateIndex = 2)
{
    CAdl::_EVENT event;
    event.eventType = CAdl::kEventCut;
    event.srcType = CAdl::kSourceFile;
    // The name is copied without a length check, so it has to fit srcFileName with its terminating
    // NUL.
    std::strcpy(event.srcFileName, fileName);
    event.srcCh = 1;
    event.destCh = static_cast<std::uint8_t>(track);
    // The three times share one mode and rate index. Both starts are 0, so the end equals the
    // length in samples.
    event.srcSt.SetWord(0, mode, rateIndex);
    event.destSt.SetWord(0, mode, rateIndex);
    event.destEnd.SetWord(samples, mode, rateIndex);
    event.status = 6;
    return event;
}

std::string Inserted(const std::string& before, std::size_t at, const std::string& line)
{
    std::string after = before;
    // If the caller's search found nothing, at is npos and insert throws std::out_of_range, so a
    // missing closing line fails the test instead of giving a wrong expectation.
    after.insert(at, line);
    return after;
}

// Fixture with a temporary directory and a recorder for alerts, both new for each test. write and
// writeBytes use the same name, song.adl, so a later call replaces the earlier file; a test that
// needs the old bytes has to read them first.
class AdlWriter : public ::testing::Test {
protected:
    std::string write(const AdlBuilder& builder) { return builder.write(m_dir.file("song.adl")); }
    std::string writeBytes(const std::string& bytes) { return WriteBytes(m_dir.file("song.adl"), bytes); }

    TempDir m_dir;
    // Passed to CAdl by address and still owned here. The CAdl objects are locals of the test
    // bodies, so they are gone before it is destroyed.
    RecordingAlerts m_alerts;
};

}  // namespace

TEST_F(AdlWriter, NewSongAt44100IsExactlyTheRecorderFile)
{
    const std::string path = m_dir.file("Song01.adl");
    CAdl adl;
    ASSERT_TRUE(adltest::WriteNewSong(adl, path, "Song01", "2024-05-06", CAdl::kRate44100, 2));
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes, kNewSong44100);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 47);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 47);
    // Equal counts of CR and LF do not prove that they come in pairs, so the byte before each LF
    // is checked too.
    for (std::size_t i = bytes.find('\n'); i != std::string::npos; i = bytes.find('\n', i + 1))
        ASSERT_EQ(bytes[i - 1], '\r') << "every line ends in CR LF";
}

TEST_F(AdlWriter, NewSongReadsBackAtEveryRate)
{
    struct Case {
        std::uint16_t code;
        std::uint8_t index;
        const char* rateLine;
        const char* zero;
    } cases[] = {
        {CAdl::kRate48000, 3, "\t\t(SEQ_SAMPLE_RATE)\tS48000\r\n", "00.00.00.00/0000"},
        {CAdl::kRate44100, 2, "\t\t(SEQ_SAMPLE_RATE)\tS44100\r\n", "00.00.00.00|0000"},
        {CAdl::kRate22050, 1, "\t\t(SEQ_SAMPLE_RATE)\tS22050\r\n", "00.00.00.00L0000"},
    };
    for (const Case& c : cases) {
        const std::string path = m_dir.file("Song04.adl");
        CAdl writer;
        ASSERT_TRUE(adltest::WriteNewSong(writer, path, "Song04", "2024-12-31", c.code, c.index));
        const std::string bytes = ReadBytes(path);
        EXPECT_NE(bytes.find(c.rateLine), std::string::npos);
        EXPECT_NE(bytes.find(std::string("\t\t(SEQ_DEST_START)\t") + c.zero + "\r\n"), std::string::npos);
        EXPECT_NE(bytes.find(std::string("\t\t(Memory)\t02\t\"OUT\"\t") + c.zero + "\r\n"),
                  std::string::npos);

        // A separate object reads the file, so the values come from the bytes on disk and not from
        // what the writer still holds.
        CAdl reader;
        ASSERT_TRUE(reader.OpenFile(path.c_str(), true));
        EXPECT_EQ(reader.GetSeqSampleRate(), c.code);
        EXPECT_EQ(reader.GetSeqDestStart().m_frameMode, 2);
        EXPECT_EQ(reader.GetSeqDestStart().m_rateIndex, c.index);
        EXPECT_EQ(reader.GetEventCount(), 0);
        char text[CAdl::kTextSize];
        reader.GetProjectTitle(text);
        // The quotes belong to the text that the getters return.
        EXPECT_STREQ(text, "\"Song04\"");
        reader.GetTrackName(text, 16);
        EXPECT_STREQ(text, "\" \"");
        reader.GetMemoryName(text, 2);
        EXPECT_STREQ(text, "\"OUT\"");
    }
}

TEST_F(AdlWriter, UnknownRateGetsNoRateLine)
{
    const std::string path = m_dir.file("odd.adl");
    CAdl adl;
    ASSERT_TRUE(adltest::WriteNewSong(adl, path, "odd", "2024-01-01", 0, 2));
    const std::string bytes = ReadBytes(path);
    // A rate code of 0 is no error: the line is left out, the file still opens and the rate reads
    // as 0.
    EXPECT_EQ(bytes.find("(SEQ_SAMPLE_RATE)"), std::string::npos);
    CAdl reader;
    ASSERT_TRUE(reader.OpenFile(path.c_str(), true));
    EXPECT_EQ(reader.GetSeqSampleRate(), 0);
}

TEST_F(AdlWriter, SequenceAndProjectMasks)
{
    const std::string path = m_dir.file("masks.adl");
    CAdl adl;
    ASSERT_TRUE(adl.CreateFile(path.c_str()));
    CAdl::_PROJECT project;
    std::strcpy(project.title, "T");
    std::strcpy(project.notes, "N");
    // Just the fields named in the mask are written. Setting a field without its bit, or a bit
    // without its field, would change the expected lines.
    ASSERT_TRUE(adl.WriteProject(project, CAdl::kProjTitle | CAdl::kProjNotes));
    CAdl::_SEQUENCE sequence;
    std::strcpy(sequence.title, "ST");
    std::strcpy(sequence.descript, "SD");
    sequence.sampleRate = CAdl::kRate96000;
    sequence.sampRateFactor = 7;
    sequence.frameRate = 3;
    sequence.sort = 4;
    sequence.multiChan = true;
    sequence.clean = true;
    // Mode 3 counts 30 frames to the displayed second but runs at 30000/1001 frames per second.
    // Ten displayed seconds are 300 frames, or 10.01 s, and 10.01 x 44100 = 441441 samples,
    // written as 00:00:10.00.
    sequence.destStart.SetWord(441441, 3, 2);
    // 0x3FF sets ten bits, one for each of the ten lines expected in the section.
    ASSERT_TRUE(adl.WriteSequence(sequence, 0x3FF));
    adl.CloseFile();
    // The test writes neither ADL tag itself; they come from CreateFile and CloseFile. Project
    // texts are put in quotes, while the sequence title and description are not.
    EXPECT_EQ(ReadBytes(path), "<ADL>\r\n"
                               "\t<PROJECT>\r\n"
                               "\t\t(PROJ_TITLE)\t\"T\"\r\n"
                               "\t\t(PROJ_NOTE)\t\"N\"\r\n"
                               "\t</PROJECT>\r\n"
                               "\t<SEQUENCE>\r\n"
                               "\t\t(SEQ_TITLE)\tST\r\n"
                               "\t\t(SEQ_DESCRIPT)\tSD\r\n"
                               "\t\t(SEQ_SAMPLE_RATE)\tS96000\r\n"
                               "\t\t(SEQ_)\t7\r\n"
                               "\t\t(SEQ_FRAME_RATE)\t29\r\n"
                               "\t\t(SEQ_ADL_LEVEL)\t0\r\n"
                               "\t\t(SEQ_CLEAN)\tTRUE\r\n"
                               "\t\t(SEQ_SORT)\t4\r\n"
                               "\t\t(SEQ_MULTICHAN)\tTRUE\r\n"
                               "\t\t(SEQ_DEST_START)\t00:00:10.00|0000\r\n"
                               "\t</SEQUENCE>\r\n"
                               "</ADL>\r\n");
}

TEST_F(AdlWriter, WriteProjectIntoAnExistingSectionFollowsItsOpeningLine)
{
    const std::string path = m_dir.file("existing.adl");
    CAdl adl;
    ASSERT_TRUE(adl.CreateFile(path.c_str()));
    const std::string body = "\t<PROJECT>\r\n\t</PROJECT>\r\nafter\r\n";
    adl.WriteFile(body.data(), static_cast<std::uint32_t>(body.size()));
    ASSERT_TRUE(adl.SearchStrings("<ADL>", false));
    CAdl::_PROJECT project;
    std::strcpy(project.title, "X");
    ASSERT_TRUE(adl.WriteProject(project, CAdl::kProjTitle));
    adl.CloseFile();
    // No second section appears. The new line sits between the existing tags, and the text behind
    // it moves down unchanged.
    EXPECT_EQ(ReadBytes(path),
              "<ADL>\r\n\t<PROJECT>\r\n\t\t(PROJ_TITLE)\t\"X\"\r\n\t</PROJECT>\r\nafter\r\n</ADL>\r\n");
}

TEST_F(AdlWriter, CreateSectionWritesNothingWhenTheTagIsAnywhere)
{
    const std::string path = m_dir.file("tags.adl");
    CAdl adl;
    ASSERT_TRUE(adl.CreateFile(path.c_str()));
    const std::string body = "\t\t(Rem) mentions <VERSION> and <EVENT_LIST>\r\n";
    adl.WriteFile(body.data(), static_cast<std::uint32_t>(body.size()));
    // True means that the tag can be found, not that something was written. The comment line
    // already mentions <VERSION> and <EVENT_LIST>, so just <TEMPO_MAP> is added below.
    EXPECT_TRUE(adl.CreateVersion());
    EXPECT_TRUE(adl.CreateEventList());
    EXPECT_TRUE(adl.CreateTempoMap());
    adl.CloseFile();
    EXPECT_EQ(ReadBytes(path), "<ADL>\r\n" + body + "\t<TEMPO_MAP>\r\n\t</TEMPO_MAP>\r\n</ADL>\r\n");
}

TEST_F(AdlWriter, MemoryNumbering)
{
    // An empty memory list gets 01.
    const std::string path = write(AdlBuilder().clearMemories().line(Section::MemList, "    "));
    {
        // The inner scope ends this object's life before the bytes are read and before song.adl is
        // replaced further down.
        CAdl adl;
        ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
        CAdl::_MEMORY memory;
        memory.no = 42;  // not used
        std::strcpy(memory.name, "A");
        memory.locateTime.SetWord(44100, 2, 2);
        ASSERT_TRUE(adl.AddMemory(memory));
        // The argument is the memory's number, not an index. Finding 01 here shows both the number
        // given and that no reopening is needed.
        EXPECT_EQ(adl.GetMemoryLocateTime(1).GetTotalWord(), 44100u) << "the list is read again";
    }
    // The filler line of four blanks stays, and the new memory goes after it, directly above the
    // closing tag.
    EXPECT_NE(ReadBytes(path).find("    \r\n\t\t(Memory)\t01\t\"A\"\t00.00.01.00|0000\r\n\t</MEMLIST>\r\n"),
              std::string::npos);

    // A list holding 01 and 02 gets 03.
    const std::string path2 = write(AdlBuilder());
    const std::string before = ReadBytes(path2);
    CAdl adl;
    ASSERT_TRUE(adl.OpenFile(path2.c_str(), false));
    CAdl::_MEMORY memory;
    std::strcpy(memory.name, "C");
    memory.locateTime.SetWord(0, 2, 2);
    EXPECT_TRUE(adl.AddMemory(memory));
    adl.CloseFile();
    EXPECT_EQ(ReadBytes(path2),
              Inserted(before, before.find("\t</MEMLIST>"), "\t\t(Memory)\t03\t\"C\"\t00.00.00.00|0000\r\n"));
}

TEST_F(AdlWriter, EntryNumberIsOneMoreThanTheLargestAndGoesBeforeTheClosingLine)
{
    AdlBuilder song;
    // The largest number, 7, is in the middle. Counting the entries or adding one to the last
    // number would give 4, which differs from the expected 8.
    song.cut(1, 1, "vek80001.wav", 0, 0, 441000)
        .cut(7, 2, "vek80002.wav", 0, 0, 441000)
        .cut(3, 3, "vek80003.wav", 0, 0, 441000);
    const std::string path = write(song);
    const std::string before = ReadBytes(path);

    CAdl adl(&m_alerts);
    ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
    CAdl::_EVENT event = ExportEvent(4, "vek80004.wav", 441000);
    event.entryNo = 99;  // not used
    ASSERT_TRUE(adl.AddEvent(event));
    EXPECT_TRUE(m_alerts.shown().empty());
    ASSERT_EQ(adl.GetEventCount(), 4) << "the list in memory follows the file";
    // Events are indexed from 0 in file order, so the added one is at index 3 whatever its number.
    EXPECT_EQ(adl.GetEventEntryNo(3), 8);
    EXPECT_EQ(adl.GetEventSrcFileName(3), "vek80004.wav");
    EXPECT_EQ(adl.GetEventDestEnd(3).GetTotalWord(), 441000u);
    // The file grows by exactly the one inserted line, whose 96 bytes are checked below.
    EXPECT_EQ(adl.GetSavedPos(), before.size() + 96) << "the new end of the file";
    adl.CloseFile();

    const std::string line =
        "\t\t(Entry)\t0008\t(Cut)\tF\t\"vek80004.wav\"\t1\t4\t00.00.00.00|0000\t00.00.00.00|0000\t00.00.10.00|0000\t_\r\n";
    ASSERT_EQ(line.size(), 96u);
    EXPECT_EQ(ReadBytes(path), Inserted(before, before.find(kClosingEventList), line))
        << "everything after the new line, </ADL> included, is unchanged";

    CAdl reader;
    ASSERT_TRUE(reader.OpenFile(path.c_str(), true));
    EXPECT_EQ(reader.GetEventCount(), 4);
}

TEST_F(AdlWriter, NumberingCountsEveryEntryOfTheListOnly)
{
    // A comment between entries does not hide the later, larger numbers; entry-like
    // lines outside the list do not count.
    AdlBuilder song;
    song.cut(1, 1, "a.wav", 0, 0, 10)
        .line(Section::EventList, "\t\t(Rem)\tcomment")
        .line(Section::EventList,
              AdlBuilder::entryLine(5, 1, "b.wav", song.tcf(0), song.tcf(0), song.tcf(10)));
    // An entry line inside another section: were it counted, the next number would be 901.
    song.line(Section::TempoMap,
              AdlBuilder::entryLine(900, 1, "c.wav", song.tcf(0), song.tcf(0), song.tcf(10)));
    const std::string path = write(song);
    std::string bytes = ReadBytes(path);
    // This one lies behind </ADL>. The raw bytes are rewritten by hand, so the line end has to be
    // added here.
    bytes += AdlBuilder::entryLine(800, 1, "d.wav", song.tcf(0), song.tcf(0), song.tcf(10)) + "\r\n";
    writeBytes(bytes);

    CAdl adl(&m_alerts);
    ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
    CAdl::_EVENT event = ExportEvent(2, "e.wav", 10);
    ASSERT_TRUE(adl.AddEvent(event));
    // Entries 1 and 5 of the list plus the new one; 900 and 800 are not loaded as events either.
    ASSERT_EQ(adl.GetEventCount(), 3);
    EXPECT_EQ(adl.GetEventEntryNo(2), 6);
}

TEST_F(AdlWriter, TimesTakeTheFrameModeOfTheSequenceStart)
{
    // Colons in the start time stand for frame mode 3, whereas the event below arrives with mode
    // 6.
    const std::string path = write(AdlBuilder().destStart("00:00:00.00|0000"));
    CAdl adl(&m_alerts);
    ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
    CAdl::_EVENT event = ExportEvent(1, "vek80001.wav", 441441, 6, 2);
    ASSERT_TRUE(adl.AddEvent(event));
    // AddEvent takes the event by reference and changes its times. Just the mode is replaced: the
    // 441441 samples stay and print as 00:00:10.00 in mode 3.
    EXPECT_EQ(event.destEnd.m_frameMode, 3) << "the caller's record keeps the change";
    EXPECT_EQ(event.srcSt.m_frameMode, 3);
    EXPECT_EQ(event.destEnd.m_rateIndex, 2);
    adl.CloseFile();
    EXPECT_NE(ReadBytes(path).find("\t1\t1\t00:00:00.00|0000\t00:00:00.00|0000\t00:00:10.00|0000\t_\r\n"),
              std::string::npos);
}

TEST_F(AdlWriter, TimesTakeTheRateOfTheSongSoTheyReadBack)
{
    const std::string path = write(AdlBuilder().rate(48000));
    CAdl adl(&m_alerts);
    ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
    // The event is labelled with index 2, but the song runs at 48000. The sample count is kept and
    // relabelled with index 3, not converted, so 480000 samples become 480000 / 48000 = 10
    // seconds.
    CAdl::_EVENT event = ExportEvent(1, "vek80001.wav", 480000, 2, 2);
    ASSERT_TRUE(adl.AddEvent(event));
    EXPECT_EQ(event.destEnd.m_rateIndex, 3);
    ASSERT_EQ(adl.GetEventCount(), 1);
    // A time with the wrong rate mark could show up when the list is read again, so the record of
    // problem lines is checked as well as the value.
    EXPECT_TRUE(adl.GetLineProblems().empty());
    EXPECT_EQ(adl.GetEventDestEnd(0).GetTotalWord(), 480000u);
    adl.CloseFile();
    EXPECT_NE(ReadBytes(path).find("\t00.00.00.00/0000\t00.00.00.00/0000\t00.00.10.00/0000\t_\r\n"),
              std::string::npos);
}

TEST_F(AdlWriter, SequenceWithoutStartLineStillGetsReadableTimes)
{
    const std::string path = write(AdlBuilder().destStart("").frameRateText("30"));
    CAdl adl(&m_alerts);
    ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
    // The export copies the start's mode and rate, both 0 here.
    CAdl::_EVENT event = ExportEvent(1, "vek80001.wav", 441000, 0, 0);
    ASSERT_TRUE(adl.AddEvent(event));
    ASSERT_EQ(adl.GetEventCount(), 1);
    // With no start time to copy, the mode comes from the frame-rate line, and the sample count
    // still survives writing and reading.
    EXPECT_EQ(adl.GetEventDestEnd(0).GetTotalWord(), 441000u);
    EXPECT_EQ(adl.GetEventDestEnd(0).m_frameMode, 5) << "the frame-rate line's 30 fps";
}

TEST_F(AdlWriter, EntryLineLayoutIsTheSameForEveryType)
{
    struct Case {
        std::uint16_t type, srcType;
        const char* texts;
    } cases[] = {
        {CAdl::kEventCut, CAdl::kSourceFile, "(Cut)\tF"},
        {CAdl::kEventSilence, CAdl::kSourceNone, "(Silence)\tF"},
        {CAdl::kEventAux, CAdl::kSourceTape, "(Aux)\tT"},
        {CAdl::kEventVid, 0, "(Vid)\tF"},
        {CAdl::kEventAlt, CAdl::kSourceFile, "(Alt)\tF"},
        {0, CAdl::kSourceFile, "(Cut)\tF"},
        {77, CAdl::kSourceTape, "(Cut)\tT"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new file with an empty event list, so the number is 0001 each
        // time.
        const std::string path = write(AdlBuilder());
        CAdl adl;
        ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
        CAdl::_EVENT event = ExportEvent(16, "x.wav", 1);
        event.eventType = c.type;
        event.srcType = c.srcType;
        event.srcCh = 9;   // always written as 1
        event.status = 2;  // always written as _
        ASSERT_TRUE(adl.AddEvent(event));
        adl.CloseFile();
        // An end of one sample is shorter than a frame, so it appears in the last four digits as
        // 0001. Including the closing tag in the search proves that the entry is the last line of
        // the list.
        EXPECT_NE(ReadBytes(path).find(
                      std::string("\t\t(Entry)\t0001\t") + c.texts +
                      "\t\"x.wav\"\t1\t16\t00.00.00.00|0000\t00.00.00.00|0000\t00.00.00.00|0001\t_\r\n"
                      "\t</EVENT_LIST>\r\n"),
                  std::string::npos)
            << c.texts;
    }
}

TEST_F(AdlWriter, InsertionsKeepTheLineEndsOfTheRestOfTheFile)
{
    for (const char* end : {"\n", "\r"}) {
        AdlBuilder song;
        song.lineEnd(end).cut(1, 1, "a.wav", 0, 0, 10).track(17, "x");
        const std::string path = write(song);
        const std::string before = ReadBytes(path);
        const std::string closing = std::string("\t</EVENT_LIST>") + end;

        CAdl adl(&m_alerts);
        ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
        CAdl::_EVENT event = ExportEvent(2, "b.wav", 10);
        ASSERT_TRUE(adl.AddEvent(event));
        EXPECT_EQ(adl.GetEventCount(), 2);
        CAdl::_TRACK track;
        // A track keeps the number it is given, unlike entries and memories, which are numbered by
        // the writer.
        track.no = 18;
        std::strcpy(track.name, "y");
        ASSERT_TRUE(adl.AddTrack(track));
        adl.CloseFile();

        // The inserted lines end in CR LF even when the rest of the file uses a single LF or CR,
        // and the old line ends are not converted.
        std::string expected =
            Inserted(before, before.find(closing),
                     "\t\t(Entry)\t0002\t(Cut)\tF\t\"b.wav\"\t1\t2\t00.00.00.00|0000\t00.00.00.00|0000"
                     "\t00.00.00.00|0010\t_\r\n");
        expected = Inserted(expected, expected.find(std::string("\t</TRACKLIST>") + end),
                            "\t\t(Track)\t18\t\"y\"\r\n");
        EXPECT_EQ(ReadBytes(path), expected);

        // The file now mixes two kinds of line end, so it is opened again to show that both the
        // old and the new lines are still found.
        CAdl reader;
        ASSERT_TRUE(reader.OpenFile(path.c_str(), true));
        EXPECT_EQ(reader.GetEventCount(), 2);
        char name[CAdl::kTextSize];
        reader.GetTrackName(name, 18);
        EXPECT_STREQ(name, "\"y\"");
    }
}

TEST_F(AdlWriter, InsertionsIntoListsWithoutClosingLinesAppendAtTheEnd)
{
    const std::string path = m_dir.file("open.adl");
    CAdl adl(&m_alerts);
    ASSERT_TRUE(adl.CreateFile(path.c_str()));
    const std::string body =
        "\t<TRACKLIST>\r\n\t<MEMLIST>\r\n\t\t(Memory)\t04\t\"M\"\t00.00.00.00|0000\r\n\t<EVENT_LIST>\r\n" +
        AdlBuilder::entryLine(4, 1, "a.wav", "00.00.00.00|0000", "00.00.00.00|0000", "00.00.00.00|0001") +
        "\r\n";
    adl.WriteFile(body.data(), static_cast<std::uint32_t>(body.size()));

    CAdl::_TRACK track;
    track.no = 1;
    std::strcpy(track.name, " ");
    // False does not mean here that the file is unchanged: the line was added, and it was the
    // reading afterwards that failed.
    EXPECT_FALSE(adl.AddTrack(track)) << "the list still has no end, so re-reading it fails";
    CAdl::_MEMORY memory;
    std::strcpy(memory.name, "N");
    memory.locateTime.SetWord(0, 2, 2);
    adl.AddMemory(memory);
    CAdl::_EVENT event = ExportEvent(1, "b.wav", 1);
    EXPECT_FALSE(adl.AddEvent(event)) << "re-reading the unterminated list fails";
    // The alert is for an entry that could not be written, so a failed re-read stays silent.
    EXPECT_TRUE(m_alerts.shown().empty()) << "the line itself was written";
    adl.CloseFile();

    // Each line went to the end; the numbers follow the largest ones of their lists.
    EXPECT_EQ(
        ReadBytes(path),
        "<ADL>\r\n" + body + "\t\t(Track)\t1\t\" \"\r\n" + "\t\t(Memory)\t05\t\"N\"\t00.00.00.00|0000\r\n" +
            "\t\t(Entry)\t0005\t(Cut)\tF\t\"b.wav\"\t1\t1\t00.00.00.00|0000\t00.00.00.00|0000\t00.00.00.00|0001\t_\r\n"
            "</ADL>\r\n");
}

TEST_F(AdlWriter, InsertionWithoutAnyListIsNumberedZeroAndAppended)
{
    const std::string path = m_dir.file("none.adl");
    CAdl adl(&m_alerts);
    ASSERT_TRUE(adl.CreateFile(path.c_str()));
    CAdl::_EVENT event = ExportEvent(1, "b.wav", 1);
    EXPECT_FALSE(adl.AddEvent(event)) << "there is no list to read back";
    adl.CloseFile();
    // With no list at all the number is 0000, whereas the first entry of an empty list gets 0001.
    EXPECT_EQ(ReadBytes(path),
              "<ADL>\r\n\t\t(Entry)\t0000\t(Cut)\tF\t\"b.wav\"\t1\t1\t00.00.00.00|0000\t00.00.00.00|0000"
              "\t00.00.00.00|0001\t_\r\n</ADL>\r\n");
}

TEST_F(AdlWriter, NumbersThatDoNotFitSixteenBitsAreRefused)
{
    // 65534 is the last value with a successor in sixteen bits. 65535 would need 65536, and 70000
    // is already beyond the range.
    for (int last : {65534, 65535, 70000}) {
        AdlBuilder song;
        song.cut(last, 1, "a.wav", 0, 0, 10);
        const std::string path = write(song);
        const std::string before = ReadBytes(path);
        // The recorder is shared by the rounds, so alerts from an earlier one must not be counted.
        m_alerts.clear();
        CAdl adl(&m_alerts);
        ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
        CAdl::_EVENT event = ExportEvent(2, "b.wav", 10);
        const bool added = adl.AddEvent(event);
        adl.CloseFile();
        if (last == 65534) {
            EXPECT_TRUE(added);
            EXPECT_NE(ReadBytes(path).find("\t\t(Entry)\t65535\t"), std::string::npos);
            EXPECT_TRUE(m_alerts.shown().empty());
        } else {
            EXPECT_FALSE(added) << last;
            // The number is checked before anything is written, so a refusal leaves each byte as
            // it was.
            EXPECT_EQ(ReadBytes(path), before) << last;
            // Stops the test unless there is exactly one alert, since the lines below index the
            // first.
            ASSERT_EQ(m_alerts.shown().size(), 1u);
            EXPECT_EQ(m_alerts.shown()[0].title, "Error A");
            EXPECT_EQ(m_alerts.shown()[0].message, "");
            EXPECT_EQ(m_alerts.shown()[0].buttons, std::vector<std::string>{"OK"});
        }
    }

    // The same for memories, without an alert.
    const std::string path = write(AdlBuilder().clearMemories().memory(65535, "M", "00.00.00.00|0000"));
    const std::string before = ReadBytes(path);
    CAdl adl(&m_alerts);
    ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
    CAdl::_MEMORY memory;
    std::strcpy(memory.name, "N");
    EXPECT_FALSE(adl.AddMemory(memory));
    adl.CloseFile();
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(AdlWriter, AddEventOnAReadOnlyFileShowsErrorAAndChangesNothing)
{
    const std::string path = write(AdlBuilder().cut(1, 1, "a.wav", 0, 0, 10));
    const std::string before = ReadBytes(path);
    CAdl adl(&m_alerts);
    ASSERT_TRUE(adl.OpenFile(path.c_str(), true));
    CAdl::_EVENT event = ExportEvent(2, "b.wav", 10);
    // The file opens and lists its events as usual; the read-only mode shows up when the line has
    // to be written. Unlike a failed re-read, this raises an alert.
    EXPECT_FALSE(adl.AddEvent(event));
    EXPECT_EQ(m_alerts.titles(), std::vector<std::string>{"Error A"});
    EXPECT_EQ(adl.GetEventCount(), 1) << "the list still matches the file";
    adl.CloseFile();
    EXPECT_EQ(ReadBytes(path), before);

    // Without an Alerts nothing is shown, and nothing breaks.
    CAdl quiet;
    // No Alerts was given to this object, so the failure is reported by the return value alone.
    ASSERT_TRUE(quiet.OpenFile(path.c_str(), true));
    EXPECT_FALSE(quiet.AddEvent(event));
}

TEST_F(AdlWriter, DeleteAllEventRemovesOnlyTheEntryLinesOfTheList)
{
    AdlBuilder song;
    // Decoys with (Entry) in the title and in a comment of the project section. A removal that
    // went by the text alone, without regard to the list, would take these lines too.
    song.title("My (Entry) song").line(Section::Project, "\t\t(Rem)\t(Entry)\tnot an entry");
    song.cut(1, 1, "a.wav", 0, 0, 10).line(Section::EventList, "\t\t(Rem)\tkept comment");
    song.line(Section::EventList,
              AdlBuilder::entryLine(2, 2, "b.wav", song.tcf(0), song.tcf(0), song.tcf(10)));
    for (const char* end : {"\r\n", "\n", "\r"}) {
        // The builder keeps its content, so each round writes the same song with another line end.
        song.lineEnd(end);
        const std::string path = write(song);
        const std::string before = ReadBytes(path);
        CAdl adl;
        ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
        ASSERT_EQ(adl.GetEventCount(), 2);
        ASSERT_TRUE(adl.DeleteAllEvent());
        EXPECT_EQ(adl.GetEventCount(), 0);
        adl.CloseFile();

        // The expectation is the old file minus each entry line together with its own line end, so
        // leftover blank lines or a lost comment would show.
        std::string expected = before;
        for (const std::string& entry :
             {AdlBuilder::entryLine(1, 1, "a.wav", song.tcf(0), song.tcf(0), song.tcf(10)),
              AdlBuilder::entryLine(2, 2, "b.wav", song.tcf(0), song.tcf(0), song.tcf(10))}) {
            const std::size_t at = expected.find(entry + end);
            // Guards the erase below, which would throw if the entry had not been found.
            ASSERT_NE(at, std::string::npos);
            expected.erase(at, entry.size() + std::strlen(end));
        }
        EXPECT_EQ(ReadBytes(path), expected);
        CAdl reader;
        ASSERT_TRUE(reader.OpenFile(path.c_str(), true));
        EXPECT_EQ(reader.GetEventCount(), 0);
        char title[CAdl::kTextSize];
        reader.GetProjectTitle(title);
        EXPECT_STREQ(title, "\"My (Entry) song\"");
    }

    // No entries: nothing changes.
    const std::string path = write(AdlBuilder());
    const std::string before = ReadBytes(path);
    CAdl adl;
    ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
    // Deleting from an empty list counts as success and leaves the bytes as they were.
    EXPECT_TRUE(adl.DeleteAllEvent());
    adl.CloseFile();
    EXPECT_EQ(ReadBytes(path), before);
}
