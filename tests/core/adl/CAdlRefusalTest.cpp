// A file that OpenFile refuses says why: the section or the line (from 1) refused.

#include "adl/CAdl.h"

#include "support/ScopedUnprivileged.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using sonnelo::CAdl;
using sonnelo::test::ScopedUnprivileged;
using sonnelo::test::TempDir;

namespace {

using Lines = std::vector<std::string>;

// A file that opens, one line per section tag, so that the line numbers of the cases
// can be read off here.
Lines AcceptedLines()
{
    return {
        "<ADL>",                                   // 1
        "<VERSION>",                               // 2
        "</VERSION>",                              // 3
        "<PROJECT>",                               // 4
        "\t(PROJ_TITLE)\t\"Song01\"",              // 5
        "</PROJECT>",                              // 6
        "<SEQUENCE>",                              // 7
        "\t(SEQ_SAMPLE_RATE)\tS44100",             // 8
        "</SEQUENCE>",                             // 9
        "<TRACKLIST>",                             // 10
        "\t(Track)\t1\t\"Track 1\"",               // 11
        "</TRACKLIST>",                            // 12
        "<MEMLIST>",                               // 13
        "\t(Memory)\t1\t\"A\"\t00.00.00.00|0000",  // 14
        "</MEMLIST>",                              // 15
        "<TEMPO_MAP>",                             // 16
        "\t(Tempo)\t1 1 0\t1\t120",                // 17
        "</TEMPO_MAP>",                            // 18
        "<EVENT_LIST>",                            // 19
        "\t\t(Entry)\t0001\t(Cut)\tF\t\"vek80001.wav\"\t1\t1\t00.00.00.00|0000"
        "\t00.00.00.00|0000\t00.00.10.00|0000\t_",  // 20
        "</EVENT_LIST>",                            // 21
        "</ADL>",                                   // 22
    };
}

// Without lines first to last (last defaults to first).
Lines Without(int first, int last = 0)
{
    Lines lines = AcceptedLines();
    // Line numbers start at 1 and both ends are included, while erase leaves out its end.
    // Without(2) drops index 1 alone; Without(13, 18) drops indexes 12 to 17 and leaves 16 lines.
    lines.erase(lines.begin() + (first - 1), lines.begin() + (last > first ? last : first));
    return lines;
}

// Takes a line number from 1 to 22, which is not checked. The other lines keep their numbers.
Lines Replaced(int lineNo, const std::string& text)
{
    Lines lines = AcceptedLines();
    lines[static_cast<std::size_t>(lineNo - 1)] = text;
    return lines;
}

Lines Inserted(int lineNo, const std::string& text)
{
    Lines lines = AcceptedLines();
    lines.insert(lines.begin() + (lineNo - 1), text);
    return lines;
}

// The last line gets the ending too. That matters, because a closing tag without one is not
// recognised, as a test below shows.
std::string Joined(const Lines& lines, const std::string& ending)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + ending;
    return text;
}

std::string WriteFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps the line ends as given. The stream is a temporary that closes at the end
    // of this statement, so the file is complete before its path is returned and can be opened in
    // the same expression. Older content is replaced, which lets a loop reuse one name.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct RefusedFile {
    const char* name;
    Lines lines;
    // Compared as a whole with GetErrorReason, so a change of wording in CAdl has to be made here
    // as well.
    std::string reason;
};

// A section that is not closed is reported by the line of its opening tag. Tabs alone count as an
// empty line. The overlong line is a tab and 399 letters, 400 characters, one above the limit. The
// list from another system lacks both the memory list and the tempo map, and the reason names the
// one that comes first. The short tempo line has two values after its tag where the accepted one
// has three.
std::vector<RefusedFile> RefusedFiles()
{
    return {
        {"no version section", Without(2), "no <VERSION> section"},
        {"version never closed", Without(3), "the <VERSION> section of line 2 has no </VERSION>"},
        {"no project section", Without(4), "no <PROJECT> section"},
        {"project never closed", Without(6), "the <PROJECT> section of line 4 has no </PROJECT>"},
        {"empty line in project", Inserted(5, ""), "line 5: empty line in the <PROJECT> section"},
        {"no sequence section", Without(7), "no <SEQUENCE> section"},
        {"tabs only in sequence", Inserted(9, "\t\t"), "line 9: empty line in the <SEQUENCE> section"},
        {"no track list", Without(10), "no <TRACKLIST> section"},
        {"track without name", Replaced(11, "\t(Track)\t1"), "line 11: (Track) line without number or name"},
        {"empty line in track list", Inserted(12, ""), "line 12: empty line in the <TRACKLIST> section"},
        {"no memory list", Without(13), "not a recorder edit list: no <MEMLIST> section"},
        {"empty line in memory list", Inserted(14, ""), "line 14: empty line in the <MEMLIST> section"},
        {"no tempo map", Without(16), "not a recorder edit list: no <TEMPO_MAP> section"},
        // A standard AES31 list from another system: neither of the recorder's own sections.
        {"list of another system", Without(13, 18), "not a recorder edit list: no <MEMLIST> section"},
        {"tempo without tempo", Replaced(17, "\t(Tempo)\t001.01.000\t120"),
         "line 17: (Tempo) line with fewer than three values"},
        {"no event list", Without(19), "no <EVENT_LIST> section"},
        {"event list never closed", Without(21), "the <EVENT_LIST> section of line 19 has no </EVENT_LIST>"},
        {"empty line in event list", Inserted(21, ""), "line 21: empty line in the <EVENT_LIST> section"},
        {"line too long", Inserted(20, "\t" + std::string(399, 'x')), "line 20: longer than 399 characters"},
        {"not an ADL file", {"Just some notes", "saved as an adl file"}, "not an ADL file (no <ADL> line)"},
    };
}

// The parameter is the line ending, and each test instance works in a folder of its own.
class CAdlRefusal : public ::testing::TestWithParam<const char*> {
protected:
    TempDir m_dir;
};

}  // namespace

TEST_P(CAdlRefusal, RefusedFileSaysWhichSectionOrLine)
{
    const std::string ending = GetParam();
    // The unchanged lines must open first. Otherwise a refusal below could come from the base text
    // and not from the one change made to it.
    ASSERT_TRUE(
        CAdl().OpenFile(WriteFile(m_dir.file("ok.adl"), Joined(AcceptedLines(), ending)).c_str(), true));
    for (const RefusedFile& c : RefusedFiles()) {
        CAdl adl;
        const std::string path = WriteFile(m_dir.file("song.adl"), Joined(c.lines, ending));
        EXPECT_FALSE(adl.OpenFile(path.c_str(), true)) << c.name;
        EXPECT_EQ(adl.GetErrorReason(), c.reason) << c.name;
    }
}

TEST_P(CAdlRefusal, ClosingTagOnALastLineWithoutLineEndIsNotSeen)
{
    const Lines lines = AcceptedLines();
    std::string text = Joined(Lines(lines.begin(), lines.end() - 2), GetParam()) + "</EVENT_LIST>";
    CAdl adl;
    EXPECT_FALSE(adl.OpenFile(WriteFile(m_dir.file("song.adl"), text).c_str(), true));
    EXPECT_EQ(
        adl.GetErrorReason(),
        "the <EVENT_LIST> section of line 19 has no </EVENT_LIST> (line 21, the last, has no line end)");
}

INSTANTIATE_TEST_SUITE_P(LineEnds, CAdlRefusal, ::testing::Values("\n", "\r\n", "\r"), [](const auto& info) {
    // The parameter is a char pointer; as a string it is compared by its text and not by its
    // address.
    const std::string ending = info.param;
    // Test names may not contain control characters, so the endings are spelled out. The one
    // explicit std::string gives the whole expression, and so the lambda, that type.
    return ending == "\n" ? std::string("LF") : ending == "\r" ? "CR" : "CRLF";
});

TEST(CAdlRefusalOfTheFile, SaysWhyTheFileItselfIsRefused)
{
    TempDir dir;
    // The folder has the right extension, so it gets past the check of the name and is refused for
    // what it is.
    std::filesystem::create_directory(dir.file("folder.adl"));
    // The .txt file holds lines that open under another name, so the extension alone is the cause
    // there. A folder gets a different reason for each way of opening it.
    const struct {
        const char* name;
        std::string path;
        bool readOnly;
        std::string reason;
    } cases[] = {
        {"empty", WriteFile(dir.file("empty.adl"), ""), true, "the file is empty"},
        {"missing", dir.file("missing.adl"), true, "No such file or directory"},
        {"other extension", WriteFile(dir.file("song.txt"), Joined(AcceptedLines(), "\n")), true,
         "the file name does not end in .adl or .ADL"},
        {"folder, for writing", dir.file("folder.adl"), false, "Is a directory"},
        {"folder, for reading", dir.file("folder.adl"), true, "not a regular file"},
    };
    for (const auto& c : cases) {
        CAdl adl;
        EXPECT_FALSE(adl.OpenFile(c.path.c_str(), c.readOnly)) << c.name;
        EXPECT_EQ(adl.GetErrorReason(), c.reason) << c.name;
    }
}

TEST(CAdlRefusalOfTheFile, UnreadableFileGivesTheSystemsReason)
{
    TempDir dir;
    const std::string path = WriteFile(dir.file("song.adl"), Joined(AcceptedLines(), "\r\n"));
    // The folder stays open to everyone so that, once the test runs as another user, the refusal
    // comes from the file's own permissions.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    std::filesystem::permissions(path, std::filesystem::perms::none);
    // Root may read a file whatever its permission bits say, so the test has to give up those
    // rights first. The object is declared after dir and is therefore destroyed before it.
    ScopedUnprivileged user;
    if (!user.active())
        GTEST_SKIP() << "cannot leave root to test permissions";
    CAdl adl;
    EXPECT_FALSE(adl.OpenFile(path.c_str(), true));
    EXPECT_EQ(adl.GetErrorReason(), "Permission denied");
}

TEST(CAdlRefusalOfTheFile, AnOpenedFileLeavesNoReason)
{
    TempDir dir;
    CAdl adl;
    EXPECT_FALSE(adl.OpenFile(dir.file("missing.adl").c_str(), true));
    // Makes sure that there is a reason to clear; without it the empty text after the successful
    // open would prove nothing.
    ASSERT_FALSE(adl.GetErrorReason().empty());
    EXPECT_TRUE(adl.OpenFile(WriteFile(dir.file("ok.adl"), Joined(AcceptedLines(), "\r\n")).c_str(), true));
    EXPECT_EQ(adl.GetErrorReason(), "");
    // The object still has ok.adl open, and asking for the very same file is refused like any
    // other.
    EXPECT_FALSE(adl.OpenFile(dir.file("ok.adl").c_str(), true));
    EXPECT_EQ(adl.GetErrorReason(), "another file is open");
}
