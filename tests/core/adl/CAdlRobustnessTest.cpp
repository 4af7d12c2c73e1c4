// Malformed input: truncated files, long lines, binary garbage, missing tags and wrong
// fields are refused or passed over, never a crash or a read out of bounds (the
// sanitizer build runs these too).

#include "adl/CAdl.h"

#include "support/AdlBuilder.h"
#include "support/AdlTestFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using adltest::WriteBytes;
using sonnelo::CAdl;
using sonnelo::test::AdlBuilder;
using sonnelo::test::TempDir;
using Section = AdlBuilder::Section;

namespace {

// Feeds damaged ADL files to CAdl and checks which are refused and which still open. Typically a
// test takes a good song from AdlBuilder, breaks one thing in its bytes and passes them to open,
// which writes them to bad.adl and opens that file read-only. The getters then run whatever
// OpenFile returned, so a refused file must leave the object readable too. One m_adl serves all
// the calls of a test, so leftovers of an earlier file are exercised as well. The last test
// instead edits an odd but readable file with a CAdl of its own.
class AdlMalformed : public ::testing::Test {
protected:
    bool open(const std::string& bytes)
    {
        // The previous call may have left bad.adl open, so it is closed before the same path is
        // written again.
        m_adl.CloseFile();
        const std::string path = WriteBytes(m_dir.file("bad.adl"), bytes);
        const bool opened = m_adl.OpenFile(path.c_str(), true);
        // Whatever was read must be safe to look at.
        char text[CAdl::kTextSize];
        m_adl.GetProjectTitle(text);
        m_adl.GetSeqTitle(text);
        // The numbers run from 0 to 19 whatever the file holds, so tracks that were never read are
        // asked for as well.
        for (int n = 0; n < 20; ++n)
            m_adl.GetTrackName(text, n);
        for (int i = 0; i < m_adl.GetEventCount(); ++i)
            m_adl.GetEventSrcFileName(text, i);
        return opened;
    }

    TempDir m_dir;
    // Declared after m_dir, so it is destroyed first, before the directory that holds its file.
    CAdl m_adl;
};

AdlBuilder Song()
{
    AdlBuilder song;
    song.cut(1, 1, "vek80001.wav", 0, 0, 441000).silence(2, 2, 0, 1000).cut(3, 3, "vek80002.wav", 5, 10, 20);
    return song;
}

}  // namespace

TEST_F(AdlMalformed, EveryTruncationIsRefusedUntilTheLastClosingLine)
{
    for (const char* end : {"\r\n", "\n", "\r"}) {
        const std::string bytes = Song().lineEnd(end).text();
        const std::string closing = std::string("\t</EVENT_LIST>") + end;
        // Offset just past the closing line, its line end included. With CR LF that line is 14 + 2
        // = 16 bytes, and a cut that keeps 15 still leaves the CR. With a one-byte line end no
        // such shorter cut is accepted.
        const std::size_t needed = bytes.find(closing) + closing.size();
        // Runs from the empty file to the whole one, both included. Cuts that lose only what
        // follows the event list must still open.
        for (std::size_t length = 0; length <= bytes.size(); ++length) {
            // A CR as the last byte already ends the closing line.
            const bool accepted = length >= needed || (std::strcmp(end, "\r\n") == 0 && length == needed - 1);
            ASSERT_EQ(open(bytes.substr(0, length)), accepted)
                << "length " << length << " of " << bytes.size();
        }
    }
}

TEST_F(AdlMalformed, LongLines)
{
    struct Case {
        const char* where;
        std::size_t length;
        bool accepted;
    };
    // The limit is 399 characters without the line end: 399 passes and 400 fails wherever the
    // reader still takes in lines. After </ADL> the length no longer matters.
    const Case cases[] = {
        {"before <ADL>", 399, true},   {"before <ADL>", 400, false},   {"before <ADL>", 10000, false},
        {"in the version", 399, true}, {"in the version", 400, false}, {"in the events", 10000, false},
        {"after </ADL>", 400, true},   {"after </ADL>", 10000, true},  {"as the track name", 399, true},
    };
    for (const Case& c : cases) {
        const std::string line(c.length, 'q');
        std::string bytes;
        const std::string where = c.where;
        if (where == "before <ADL>") {
            bytes = line + "\r\n" + Song().text();
        } else if (where == "after </ADL>") {
            bytes = Song().text() + line + "\r\n";
        } else if (where == "in the version") {
            bytes = Song().line(Section::Version, line).text();
        } else if (where == "in the events") {
            bytes = Song().line(Section::EventList, line).text();
        } else {
            // The whole line is at most 399 characters.
            bytes = Song().track(17, std::string(c.length - 15, 'n')).text();
        }
        EXPECT_EQ(open(bytes), c.accepted) << c.where << " " << c.length;
    }
    // A file that is one endless line.
    EXPECT_FALSE(open(std::string(1 << 20, 'z')));
}

TEST_F(AdlMalformed, BinaryGarbage)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        // The length is 0 to 4999, so an empty file may turn up among the rounds.
        std::string bytes(static_cast<std::size_t>(random() % 5000), '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        EXPECT_FALSE(open(bytes));
    }
    EXPECT_FALSE(open(""));
    EXPECT_FALSE(open(std::string(1000, '\r')));
    EXPECT_FALSE(open(std::string(1000, '\n')));
    EXPECT_FALSE(open(std::string(1000, '\0')));
    EXPECT_FALSE(open(std::string(1000, '\t') + "\n"));

    // Garbage spliced into a good file at random places: refused or read, never worse.
    const std::string good = Song().text();
    // The result of open is ignored because it depends on where the junk lands: inside a comment
    // or a name it may do no harm, inside a tag it breaks the section. What counts is that open
    // and its getters come back.
    for (int round = 0; round < 200; ++round) {
        std::string bytes = good;
        const std::size_t at = random() % bytes.size();
        std::string junk(static_cast<std::size_t>(random() % 40), '\0');
        for (char& c : junk)
            c = static_cast<char>(random());
        bytes.insert(at, junk);
        open(bytes);
    }
}

TEST_F(AdlMalformed, NulBytesEndATextButNotTheLine)
{
    std::string bytes = Song().track(17, "ab").text();
    // Puts the NUL between a and b. The string is built with a count because the literal "\0"
    // would convert to an empty one.
    bytes.insert(bytes.find("\"ab\"") + 2, std::string(1, '\0'));
    ASSERT_TRUE(open(bytes));
    char name[CAdl::kTextSize];
    m_adl.GetTrackName(name, 17);
    // The name stops at the NUL, so b and the closing quote are lost, yet the rest of the line was
    // consumed and the file still opened.
    EXPECT_STREQ(name, "\"a");
}

TEST_F(AdlMalformed, MissingTags)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string good = Song().text();
    std::vector<Case> cases;
    for (const char* tag :
         {"<VERSION>", "</VERSION>", "<PROJECT>", "</PROJECT>", "<SEQUENCE>", "</SEQUENCE>", "<TRACKLIST>",
          "</TRACKLIST>", "<TEMPO_MAP>", "</TEMPO_MAP>", "<EVENT_LIST>", "</EVENT_LIST>", "<MEMLIST>"}) {
        std::string bytes = good;
        // The tag is renamed in place, so its line and the lines around it stay and just the tag
        // itself is missing.
        bytes.replace(bytes.find(tag), std::strlen(tag), std::string("<") + "GONE>");
        cases.push_back({tag, bytes});
    }
    for (const Case& c : cases)
        EXPECT_FALSE(open(c.bytes)) << c.what;
    // The ADL tags themselves are not needed.
    std::string bytes = good;
    bytes.replace(bytes.find("<ADL>"), 5, "<XYZ>");
    EXPECT_TRUE(open(bytes));
}

TEST_F(AdlMalformed, WrongFieldsArePassedOverOrReadAsZero)
{
    // Covers an unclosed quote, negative and overflowing numbers, times of the wrong shape, and
    // empty or blank fields. Each line is added to a fresh song, so one bad entry cannot hide the
    // effect of another.
    const std::vector<std::string> entryLines = {
        "\t\t(Entry)\tx\ty\tz\t\"\t1\t1\t1\t1\t1\t1",
        "\t\t(Entry)\t-5\t(Cut)\tF\t\"a\"\t-1\t-300\t--\t++\t\t|\t",
        "\t\t(Entry)\t1e9\t(Silence)\t99999999999999999999\tnot a time at all\t0000000000000000\tZ",
        "\t\t(Entry)\t1\t(Cut)\tF\t\"\t1\t1\t00.00.00.00|0000\t00.00.00.00|0000\t00.00.00.00|0000\t_",
        "\t\t(Entry)\t1\t(Cut)\tF\t\"\"\"\"\t1\t1\t99.99.99.99|9999\t-1.-1.-1.-1|-999\t00.00.00.00X0000\t_",
        "\t\t(Entry)\t\t\t\t\t\t\t\t\t\t",
        "\t\t(Entry)  \t \t \t \t \t \t \t \t \t \t ",
    };
    for (const std::string& line : entryLines)
        EXPECT_TRUE(open(Song().line(Section::EventList, line).text())) << line;

    const std::vector<std::pair<Section, std::string>> otherLines = {
        {Section::Sequence, "\t\t(SEQ_DEST_START)\t\"quoted\""},
        {Section::Sequence, "\t\t(SEQ_DEST_START)\t99:99:99;99,9999"},
        {Section::Sequence, "\t\t(SEQ_SAMPLE_RATE)\t44100"},
        {Section::Sequence, "\t\t(SEQ_ADL_LEVEL)\t999999999999999999999999"},
        {Section::MemList, "\t\t(Memory)\tx\ty\tz"},
        {Section::TrackList, "\t\t(Track)\t-1\t\"\""},
        {Section::TempoMap, "\t\t(Offset)\t(Offset)"},
        {Section::TempoMap, "\t\t(Signature)\t" + std::string(300, 's') + " " + std::string(80, 't')},
        {Section::Project, "\t\t(PROJ_CREATE_DATE)\t" + std::string(370, 'd')},
    };
    for (const auto& [section, line] : otherLines)
        EXPECT_TRUE(open(Song().line(section, line).text())) << line;
    // A track line must have both its fields; a trailing tab is no field.
    EXPECT_FALSE(open(Song().line(Section::TrackList, "\t\t(Track)\t-1\t").text()));
}

TEST_F(AdlMalformed, InsertionsIntoOddButReadableFiles)
{
    // A list whose entries are spread among comments and long lines, CR-only line ends
    // and a project title that mentions the list's tags.
    AdlBuilder song = Song();
    // The comment line is 8 + 390 = 398 characters, just inside the limit of 399.
    song.lineEnd("\r")
        .title("<EVENT_LIST> and (Entry)")
        .line(Section::EventList, "\t\t(Rem)\t" + std::string(390, 'r'));
    song.line(Section::EventList,
              AdlBuilder::entryLine(40, 4, "z.wav", song.tcf(0), song.tcf(0), song.tcf(10)));
    const std::string path = song.write(m_dir.file("odd.adl"));

    CAdl editor;
    ASSERT_TRUE(editor.OpenFile(path.c_str(), false));
    // The title's line is the first with the opening tag, so the list starts there for
    // the reader and the writer alike.
    ASSERT_EQ(editor.GetEventCount(), 4);
    CAdl::_EVENT event;
    event.destCh = 5;
    event.destEnd.SetWord(100, 2, 2);
    ASSERT_TRUE(editor.AddEvent(event));
    ASSERT_EQ(editor.GetEventCount(), 5);
    // Index 4 is the fifth entry. The largest number before it is 40, so it gets 41.
    EXPECT_EQ(editor.GetEventEntryNo(4), 41);
    // The title's line also contains (Entry), but it must survive; the reader below checks that.
    ASSERT_TRUE(editor.DeleteAllEvent());
    editor.CloseFile();

    CAdl reader;
    ASSERT_TRUE(reader.OpenFile(path.c_str(), true));
    EXPECT_EQ(reader.GetEventCount(), 0);
    char title[CAdl::kTextSize];
    reader.GetProjectTitle(title);
    EXPECT_STREQ(title, "\"<EVENT_LIST> and (Entry)\"");
}
