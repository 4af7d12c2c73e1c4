// File access of CAdl: opening, creating, closing, line reading and searching.

#include "adl/CAdl.h"

#include "support/AdlBuilder.h"
#include "support/AdlTestFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sys/stat.h>

using adltest::ReadBytes;
using adltest::WriteBytes;
using sonnelo::CAdl;
using sonnelo::test::AdlBuilder;
using sonnelo::test::TempDir;

namespace {

// A created file holding "<ADL>\r\n" and then bytes, positioned right after the first
// line, so the line reader can be driven over any bytes.
class RawLines : public ::testing::Test {
protected:
    // Leaves the position at byte 7, just after the opening line that CreateFile wrote. A failed
    // ASSERT returns from this helper alone, so the calling test would still run on.
    void open(const std::string& bytes)
    {
        m_path = m_dir.file("raw.adl");
        ASSERT_TRUE(m_adl.CreateFile(m_path.c_str()));
        ASSERT_EQ(m_adl.WriteFile(bytes.data(), static_cast<std::uint32_t>(bytes.size())),
                  static_cast<std::int32_t>(bytes.size()));
        // The write left the position at the end of the file; the search goes back to the opening
        // line, and the read below steps over it.
        ASSERT_TRUE(m_adl.SearchStrings("<ADL>", false));
        char line[CAdl::kLineSize];
        ASSERT_TRUE(m_adl.ReadLineStrings(line, CAdl::kLineSize, false));
        ASSERT_STREQ(line, "<ADL>");
    }

    // Stops at the first refused read, which may mean the end of the file, an unfinished last line
    // or a line too long for the buffer.
    std::vector<std::string> readAll()
    {
        std::vector<std::string> lines;
        char line[CAdl::kLineSize];
        while (m_adl.ReadLineStrings(line, CAdl::kLineSize, false))
            lines.push_back(line);
        return lines;
    }

    // Declared before m_adl, so it is destroyed after it: the CAdl destructor still writes the
    // closing line to a file in this folder.
    TempDir m_dir;
    std::string m_path;
    CAdl m_adl;
};

}  // namespace

TEST(CAdlFile, ExtensionMustBeExactlyAdlOrADL)
{
    TempDir dir;
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {
        {"song.adl", true}, {"song.ADL", true},      {"song.Adl", false},  {"song", false},
        {"song.", false},   {"song.adl.bak", false}, {"song.adlx", false},
    };
    for (const Case& c : cases) {
        // A new object for each name, because one that is already open refuses CreateFile whatever
        // the name is.
        CAdl adl;
        const std::string path = dir.file(c.name);
        EXPECT_EQ(adl.CreateFile(path.c_str()), c.accepted) << c.name;
        adl.CloseFile();
        struct stat st;
        // One comparison covers both directions: an accepted name must have made a file, and a
        // refused one must have left none.
        EXPECT_EQ(::stat(path.c_str(), &st) == 0, c.accepted)
            << c.name << ": refused without touching the disk";
    }
    // A dot in a folder name is not an extension.
    CAdl adl;
    EXPECT_FALSE(adl.OpenFile((dir.path() / "dir.adl" / "song").c_str(), true));
    EXPECT_FALSE(adl.OpenFile(nullptr, true));
}

TEST(CAdlFile, CreatedAndClosedFileHoldsOpeningAndClosingLine)
{
    TempDir dir;
    const std::string path = dir.file("empty.adl");
    {
        CAdl adl;
        ASSERT_TRUE(adl.CreateFile(path.c_str()));
        EXPECT_TRUE(adl.IsOpen());
        EXPECT_FALSE(adl.CreateFile(path.c_str())) << "already open";
        EXPECT_TRUE(adl.CloseFile());
        EXPECT_FALSE(adl.IsOpen());
    }
    EXPECT_EQ(ReadBytes(path), "<ADL>\r\n</ADL>\r\n");

    // The destructor closes a created file the same way.
    {
        CAdl adl;
        // The file of the first block is still there, so this also shows that CreateFile takes an
        // existing path and does not append to it.
        ASSERT_TRUE(adl.CreateFile(path.c_str()));
    }
    EXPECT_EQ(ReadBytes(path), "<ADL>\r\n</ADL>\r\n");
}

// The closing line belongs to files made with CreateFile. An opened file already ends with its
// own, so a second one would change it, and the bytes must stay equal in both modes.
TEST(CAdlFile, OpenedFileGetsNothingAppendedOnClose)
{
    TempDir dir;
    const std::string path = AdlBuilder().write(dir.file("song.adl"));
    const std::string before = ReadBytes(path);
    for (bool readOnly : {true, false}) {
        CAdl adl;
        ASSERT_TRUE(adl.OpenFile(path.c_str(), readOnly));
        EXPECT_FALSE(adl.OpenFile(path.c_str(), readOnly)) << "already open";
        EXPECT_FALSE(adl.CreateFile(path.c_str())) << "already open";
        adl.CloseFile();
    }
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(CAdlFile, RefusesWhatIsNotARegularFile)
{
    TempDir dir;
    // One object is used for all attempts, so each refusal has to leave it closed; IsOpen confirms
    // that at the end.
    CAdl adl;
    EXPECT_FALSE(adl.OpenFile(dir.file("missing.adl").c_str(), true));
    const std::string folder = dir.file("folder.adl");
    // The folder's name has the right extension, so the refusal must come from what it is, not
    // from its name.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    EXPECT_FALSE(adl.OpenFile(folder.c_str(), true));
    EXPECT_FALSE(adl.OpenFile(folder.c_str(), false));
    EXPECT_FALSE(adl.CreateFile(folder.c_str()));
    // A FIFO would block a plain open for reading until a writer came.
    const std::string fifo = dir.file("pipe.adl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_FALSE(adl.OpenFile(fifo.c_str(), true));
    // Opening a FIFO for writing alone can wait in the same way, for a reader, so creating must be
    // refused without hanging as well.
    EXPECT_FALSE(adl.CreateFile(fifo.c_str()));
    EXPECT_FALSE(adl.IsOpen());
}

// Without a file, reads, writes and positions give -1, which differs from the 0 of a read at the
// end of the file or a write to a read-only one. Closing counts as success, so callers may close
// without asking first.
TEST(CAdlFile, OperationsOnAClosedObjectFailQuietly)
{
    CAdl adl;
    char buffer[CAdl::kLineSize];
    EXPECT_FALSE(adl.ReadLineStrings(buffer, sizeof buffer, false));
    EXPECT_FALSE(adl.SearchStrings("<ADL>", false));
    EXPECT_EQ(adl.WriteFile("x", 1), -1);
    EXPECT_EQ(adl.ReadFile(buffer, 1), -1);
    EXPECT_EQ(adl.GetCurPosG(), -1);
    EXPECT_EQ(adl.GetCurPosP(), -1);
    EXPECT_FALSE(adl.CreateVersion());
    CAdl::_EVENT event;
    EXPECT_FALSE(adl.AddEvent(event));
    EXPECT_FALSE(adl.DeleteAllEvent());
    EXPECT_EQ(adl.GetEventCount(), 0);
    EXPECT_TRUE(adl.CloseFile());
}

TEST_F(RawLines, EveryKindOfLineEndEndsALine)
{
    // CRLF counts as one line end, while two CRs in a row are two, with an empty line between
    // them.
    open("lf\ncrlf\r\ncr\rnext\r\rafter-empty\n");
    EXPECT_EQ(readAll(), (std::vector<std::string>{"lf", "crlf", "cr", "next", "", "after-empty"}));
}

TEST_F(RawLines, TextAfterTheLastLineEndIsNeverReturned)
{
    open("one\r\ntail without end");
    EXPECT_EQ(readAll(), (std::vector<std::string>{"one"}));
}

// A CR may be the first half of a CRLF; as the last byte it has nothing after it to settle that,
// and it must still end the line.
TEST_F(RawLines, CrAsLastByteEndsTheLineAndKeepsAValidPosition)
{
    const std::string bytes = "one\rtwo\r";
    open(bytes);
    EXPECT_EQ(readAll(), (std::vector<std::string>{"one", "two"}));
    // The opening line takes 7 bytes and the text 8, so the position is 15, the end of the file.
    EXPECT_EQ(m_adl.GetCurPosG(), static_cast<std::int32_t>(7 + bytes.size()));
    // The stream is usable afterwards.
    EXPECT_TRUE(m_adl.SearchStrings("two", false));
    // The line "two" starts after the 7 bytes of the opening line and the 4 of "one" with its CR,
    // at 11. The search found it although reading had reached the end.
    EXPECT_EQ(m_adl.GetCurPosG(), 7 + 4);
}

// The buffer holds 400 bytes: 399 characters and the closing zero just fit, while 400 characters
// do not and make the read fail.
TEST_F(RawLines, LongLinesEndTheScanWithoutOverrunningTheBuffer)
{
    const std::string l399(399, 'a');
    const std::string l400(400, 'b');
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::Message() << "line end "
                                        << (std::strlen(end) == 2 ? "CRLF"
                                            : end[0] == '\n'      ? "LF"
                                                                  : "CR"));
        TempDir dir;
        // Each line end needs a file of its own, so the fixture's object is left unused here.
        CAdl adl;
        const std::string path = dir.file("long.adl");
        ASSERT_TRUE(adl.CreateFile(path.c_str()));
        const std::string bytes = l399 + end + l400 + end + "never\n";
        adl.WriteFile(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_TRUE(adl.SearchStrings("aaa", false));

        // Exactly 400 bytes on the heap: the sanitizer build catches any write past it;
        // the canary catches it in the plain build.
        std::unique_ptr<char[]> exact(new char[CAdl::kLineSize]);
        // The extra byte at index 400 lies past the size given to the reader, so a zero or a
        // character written there would replace the 0x5a.
        std::vector<char> guarded(CAdl::kLineSize + 1, '\x5a');
        for (bool keepEnd : {false, true}) {
            // Searching again goes back to the first line, so each read starts from the same
            // place.
            ASSERT_TRUE(adl.SearchStrings("aaa", false));
            ASSERT_TRUE(adl.ReadLineStrings(exact.get(), CAdl::kLineSize, keepEnd));
            EXPECT_EQ(std::string(exact.get()).substr(0, 399), l399);
            // Holds with keepEnd too: the 399 characters leave room for the zero alone, so the
            // line end is left out of the buffer.
            EXPECT_EQ(exact[CAdl::kLineSize - 1], '\0');
            EXPECT_FALSE(adl.ReadLineStrings(exact.get(), CAdl::kLineSize, keepEnd))
                << "a 400-character line";

            ASSERT_TRUE(adl.SearchStrings("aaa", false));
            ASSERT_TRUE(adl.ReadLineStrings(guarded.data(), CAdl::kLineSize, keepEnd));
            EXPECT_EQ(guarded[CAdl::kLineSize], '\x5a');
            EXPECT_EQ(guarded[CAdl::kLineSize - 1], '\0');
        }
        // The search ends at the long line as at the end of the file.
        EXPECT_FALSE(adl.SearchStrings("never", false));
    }
}

TEST_F(RawLines, KeepEndKeepsTheCarriageReturnAndLineFeed)
{
    open("a\r\nb\rc\n");
    char line[CAdl::kLineSize];
    ASSERT_TRUE(m_adl.ReadLineStrings(line, sizeof line, true));
    EXPECT_STREQ(line, "a\r\n");
    ASSERT_TRUE(m_adl.ReadLineStrings(line, sizeof line, true));
    EXPECT_STREQ(line, "b\r");
    ASSERT_TRUE(m_adl.ReadLineStrings(line, sizeof line, true));
    // A lone LF is dropped even with keepEnd, unlike CR and CRLF: "c" and its LF come back as "c".
    EXPECT_STREQ(line, "c");
}

// With false as second argument the search stops at the start of the matching line, with true at
// the match itself. For LF the third line starts at 7 + 6 + 13 = 26, and "(Entry)" stands 8
// further on, at 34.
TEST(CAdlFile, SearchPositionsAtTheMatchingLineForEveryLineEnd)
{
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        TempDir dir;
        const std::string lines = "first" + end + "\tsecond line" + end + "\t\tthird (Entry) x" + end;
        const std::string path = dir.file("s.adl");
        CAdl adl;
        ASSERT_TRUE(adl.CreateFile(path.c_str()));
        adl.WriteFile(lines.data(), static_cast<std::uint32_t>(lines.size()));
        // A copy of what the file should hold, so expected positions can be looked up in it for
        // each line end.
        const std::string bytes = "<ADL>\r\n" + lines;

        const auto thirdStart = static_cast<std::int32_t>(bytes.find("\t\tthird"));
        ASSERT_TRUE(adl.SearchStrings("(Entry)", false));
        EXPECT_EQ(adl.GetCurPosG(), thirdStart);
        EXPECT_EQ(adl.GetSavedPos(), static_cast<std::uint32_t>(thirdStart));
        char line[CAdl::kLineSize];
        ASSERT_TRUE(adl.ReadLineStrings(line, sizeof line, false));
        EXPECT_STREQ(line, "\t\tthird (Entry) x");

        ASSERT_TRUE(adl.SearchStrings("(Entry)", true));
        EXPECT_EQ(adl.GetCurPosG(), static_cast<std::int32_t>(bytes.find("(Entry)")));

        // This line lies before the previous match, so the search must begin at the top of the
        // file and not at the current position.
        ASSERT_TRUE(adl.SearchStrings("second", false));
        EXPECT_EQ(adl.GetCurPosG(), static_cast<std::int32_t>(bytes.find("\tsecond")));

        EXPECT_FALSE(adl.SearchStrings("absent", false));
        // A failed search leaves the position at the end of the file. That is the end of the
        // written lines, as the closing line is added on closing.
        EXPECT_EQ(adl.GetCurPosG(), static_cast<std::int32_t>(bytes.size()));
        adl.CloseFile();
    }
}

TEST(CAdlFile, WriteAndReadReportHowFarThePositionMoved)
{
    TempDir dir;
    const std::string path = dir.file("rw.adl");
    CAdl adl;
    ASSERT_TRUE(adl.CreateFile(path.c_str()));
    EXPECT_EQ(adl.GetCurPosP(), 7);
    EXPECT_EQ(adl.WriteFile("xabcdef\r\n", 9), 9);
    EXPECT_EQ(adl.GetCurPosP(), 16);
    // The match starts one byte after the opening line's 7, behind the x, so the position is 8.
    ASSERT_TRUE(adl.SearchStrings("abc", true));
    EXPECT_EQ(adl.GetCurPosG(), 8);
    // Filled with zeros so that the four bytes read form a finished string for the comparison.
    char buffer[16] = {};
    EXPECT_EQ(adl.ReadFile(buffer, 4), 4);
    EXPECT_STREQ(buffer, "abcd");
    // The first read moved from 8 to 12 and the file ends at 16, so 4 of the 10 bytes asked for
    // are left.
    EXPECT_EQ(adl.ReadFile(buffer, 10), 4) << "measured to the end of the file";
    EXPECT_EQ(adl.GetCurPosG(), 16);
    EXPECT_EQ(adl.ReadFile(buffer, 10), 0);
    adl.CloseFile();
    EXPECT_EQ(ReadBytes(path), "<ADL>\r\nxabcdef\r\n</ADL>\r\n");

    // A file opened for reading only takes no bytes.
    ASSERT_TRUE(adl.OpenFile(AdlBuilder().write(dir.file("ro.adl")).c_str(), true));
    // The result is 0 and not -1: the object is open, but the position did not move.
    EXPECT_EQ(adl.WriteFile("xyz", 3), 0);
}
