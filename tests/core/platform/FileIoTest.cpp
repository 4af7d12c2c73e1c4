// The file layer: regular-file-only opens, exclusive creation and the temporary file
// that appears under its final name complete or not at all.

#include "platform/TempFile.h"
#include "linux/PosixIo.h"

#include "support/AdlTestFiles.h"
#include "support/FaultyFileSystem.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include <fcntl.h>

using adltest::ReadBytes;
using adltest::WriteBytes;
using sonnelo::test::Op;
using sonnelo::test::ScopedFault;
using sonnelo::test::SpecialFiles;
using sonnelo::test::TempDir;
namespace fileio = sonnelo::fileio;
using fileio::TempFile;

namespace {

// Lists the folder's entries with hidden ones included, so a leftover temporary file shows up. The
// order a directory iterator gives is unspecified, hence the sort before lists are compared.
std::vector<std::string> Names(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(FileIo, OpenRegularRefusesEverySpecialFileAtOnce)
{
    TempDir dir;
    SpecialFiles special(dir, ".wav");
    for (const auto& entry : special.entries()) {
        // Both modes matter: on Linux a plain read-only open of a FIFO waits for a writer, which
        // would hang the test, while a read-write open of one succeeds at once and would have to
        // be turned down afterwards.
        for (int flags : {O_RDONLY, O_RDWR}) {
            errno = 0;
            EXPECT_EQ(fileio::OpenRegular(entry.path.c_str(), flags), -1) << entry.kind;
        }
    }
}

TEST(FileIo, OpenRegularGivesABlockingDescriptorForAFile)
{
    TempDir dir;
    WriteBytes(dir.file("f"), "abc");
    const int fd = fileio::OpenRegular(dir.file("f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A descriptor handed out must not carry O_NONBLOCK, whatever the open itself used to avoid
    // waiting.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    char buffer[8] = {};
    // Asking for 8 bytes of a 3-byte file gives 3: the end of the file is a short count and not an
    // error. The zeroed buffer supplies the terminator for the string comparison.
    EXPECT_EQ(fileio::ReadFull(fd, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "abc");
    fileio::Close(fd);
}

TEST(FileIo, CreateExclusiveRefusesAnyExistingName)
{
    TempDir dir;
    WriteBytes(dir.file("target"), "keep");
    std::filesystem::create_symlink(dir.file("target"), dir.file("link"));
    std::filesystem::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    // A link counts as an existing name whether or not its target exists. Following the dangling
    // one would create "nowhere" outside the name that was asked for.
    for (const char* name : {"target", "link", "dangling"}) {
        EXPECT_EQ(fileio::CreateExclusive(dir.file(name).c_str()), -1) << name;
        EXPECT_EQ(errno, EEXIST) << name;
    }
    EXPECT_EQ(ReadBytes(dir.file("target")), "keep");
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere"))) << "a dangling link's target is not created";
}

TEST(TempFile, CommitPutsTheCompleteFileInPlace)
{
    TempDir dir;
    const std::string final = dir.file("take.bin");
    WriteBytes(final, "old");
    TempFile temp;
    ASSERT_TRUE(temp.Create(final));
    EXPECT_TRUE(TempFile::IsOurTemp(fileio::NameOf(temp.Path()), "take.bin")) << temp.Path();
    // The temporary file sits in the final file's own folder because a rename can not cross file
    // systems.
    EXPECT_EQ(fileio::FolderOf(temp.Path()), dir.path().string());
    ASSERT_TRUE(temp.Get()->writeAt(0, "new", 3));
    EXPECT_EQ(ReadBytes(final), "old") << "the final name is untouched until the commit";
    EXPECT_TRUE(temp.Commit());
    EXPECT_EQ(ReadBytes(final), "new");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"take.bin"});
}

TEST(TempFile, TwoTemporaryFilesForOneNameDiffer)
{
    TempDir dir;
    TempFile a;
    TempFile b;
    ASSERT_TRUE(a.Create(dir.file("x.wav")));
    // Both are open at the same time, so the second must find another free name beside the first.
    ASSERT_TRUE(b.Create(dir.file("x.wav")));
    EXPECT_NE(a.Path(), b.Path());
}

TEST(TempFile, DiscardAndDestructionRemoveIt)
{
    // Covers both ways out without a commit: "dropped" is removed by Discard while its object
    // still lives, which leaves one name, and "kept" is removed when its object goes out of scope.
    TempDir dir;
    {
        TempFile kept;
        ASSERT_TRUE(kept.Create(dir.file("a.wav")));
        TempFile dropped;
        ASSERT_TRUE(dropped.Create(dir.file("b.wav")));
        dropped.Discard();
        EXPECT_FALSE(dropped.IsOpen());
        EXPECT_EQ(Names(dir).size(), 1u);
    }
    EXPECT_TRUE(Names(dir).empty());
}

TEST(TempFile, AFailedRenameOrSyncLeavesTheOldFileAndNoTemporary)
{
    for (Op op : {Op::Sync, Op::Rename}) {
        TempDir dir;
        const std::string final = dir.file("song.adl");
        WriteBytes(final, "old");
        // Declared outside the fault's scope, so it is still alive when the folder is listed. That
        // shows the failed Commit itself removed the temporary file, without waiting for the
        // destructor.
        TempFile temp;
        {
            // Armed before the file is made, so the layer sees the calls on it.
            ScopedFault fault(op, 1, EIO);
            ASSERT_TRUE(temp.Create(final));
            ASSERT_TRUE(temp.Get()->writeAt(0, "new", 3));
            EXPECT_FALSE(temp.Commit());
        }
        EXPECT_FALSE(temp.Committed());
        EXPECT_EQ(ReadBytes(final), "old");
        EXPECT_EQ(Names(dir), std::vector<std::string>{"song.adl"});
    }
}

TEST(TempFile, CommitReplacesALinkAtTheFinalNameNotItsTarget)
{
    TempDir dir;
    WriteBytes(dir.file("target.wav"), "target");
    std::filesystem::create_symlink(dir.file("target.wav"), dir.file("take.wav"));
    TempFile temp;
    ASSERT_TRUE(temp.Create(dir.file("take.wav")));
    ASSERT_TRUE(temp.Get()->writeAt(0, "new", 3));
    ASSERT_TRUE(temp.Commit());
    // A rename acts on the name and does not follow a link there, so the link gives way to a
    // regular file and its old target keeps its bytes.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("take.wav")));
    EXPECT_EQ(ReadBytes(dir.file("take.wav")), "new");
    EXPECT_EQ(ReadBytes(dir.file("target.wav")), "target");
}

TEST(TempFile, OurPatternAndNothingElse)
{
    struct Case {
        const char* name;
        bool ours;
    };
    // The accepted form is a dot, the final name, a dot, six letters or digits, then ".tmp". A
    // looser match would let the removal of leftovers delete files that belong to someone else.
    const Case cases[] = {
        {".SONG.adl.a1B2c3.tmp", true},    {".SONG.adl.zzzzzz.tmp", true}, {"SONG.adl", false},
        {".SONG.adl.a1B2c.tmp", false},    // too short
        {".SONG.adl.a1B2c3d.tmp", false},  // too long
        {".SONG.adl.a1-2c3.tmp", false},   // not letters and digits
        {".SONG.adl.a1B2c3.part", false},  // another suffix
        {".OTHER.adl.a1B2c3.tmp", false},  // another file's
        {"SONG.adl.a1B2c3.tmp", false},    // not hidden
        {".SONG.adl.a1B2c3.tmp.x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TempFile::IsOurTemp(c.name, "SONG.adl"), c.ours) << c.name;
}

TEST(TempFile, RemoveLeftoversTakesOnlyOurPatternForThatFile)
{
    TempDir dir;
    for (const char* name : {"SONG.adl", ".SONG.adl.a1B2c3.tmp", ".SONG.adl.QQQQQQ.tmp",
                             ".OTHER.adl.a1B2c3.tmp", "SONG.adl.part", ".SONG.adl.a1B2c3.tmpx", "notes.tmp"})
        WriteBytes(dir.file(name), "x");
    EXPECT_EQ(TempFile::RemoveLeftovers(dir.file("SONG.adl")), 2);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{".OTHER.adl.a1B2c3.tmp", ".SONG.adl.a1B2c3.tmpx",
                                                    "SONG.adl", "SONG.adl.part", "notes.tmp"}));
}

TEST(TempFile, ALongFinalNameGetsAShortenedTemporaryNameWithinAFolderEntry)
{
    // A dot on each side, six characters and ".tmp" add 12 bytes, so a 250-byte name would need
    // 262 where a folder entry holds 255. The name therefore has to be cut.
    const std::string ascii = std::string(246, 'S') + ".adl";  // 250 bytes
    std::string utf8 = "x";                                    // 250 bytes, the cut inside an "é"
    for (int i = 0; i < 122; ++i)
        utf8 += "\xc3\xa9";
    utf8 += "x.adl";
    const std::string alike = std::string(246, 'S') + ".ADL";  // starts as ascii does
    struct Case {
        std::string name;
        // Besides the kept start, a cut name takes 21 bytes, which leaves 234 of 255. In utf8 the
        // two-byte characters start at odd offsets, so byte 234 is the second half of one; the cut
        // moves back to 233 and the total is 254.
        std::size_t tempBytes;
    } cases[] = {{ascii, 255}, {utf8, 254}, {alike, 255}};
    for (const Case& c : cases) {
        const std::string prefix = TempFile::Prefix(c.name);
        const std::string temp = prefix + "a1B2c3.tmp";
        EXPECT_EQ(temp.size(), c.tempBytes);
        EXPECT_TRUE(TempFile::IsOurTemp(temp, c.name));
        // The name's start, cut at the start of a character, then "~" and the hash.
        const std::string kept = prefix.substr(1, prefix.rfind('~') - 1);
        EXPECT_EQ(c.name.compare(0, kept.size(), kept), 0);
        // A UTF-8 continuation byte has the form 10xxxxxx, so the first byte left out must not be
        // one.
        EXPECT_NE(static_cast<unsigned char>(c.name[kept.size()]) & 0xC0, 0x80);
        // The leading dot, the kept start, 9 bytes for "~" and the hash, and the closing dot.
        EXPECT_EQ(prefix.size(), 1 + kept.size() + 9 + 1);
    }
    // The two names share their first 246 bytes and so the same kept start; the hash alone keeps
    // their temporary files apart.
    EXPECT_NE(TempFile::Prefix(ascii), TempFile::Prefix(alike));
    EXPECT_FALSE(TempFile::IsOurTemp(TempFile::Prefix(alike) + "a1B2c3.tmp", ascii));
    EXPECT_FALSE(TempFile::IsOurTemp("." + ascii + ".a1B2c3.tmp", ascii)) << "an uncut name is never ours";
    // 243 bytes plus 12 is exactly 255, the longest name kept whole; one more byte and it is cut.
    const std::string fits(243, 'S');
    EXPECT_EQ(TempFile::Prefix(fits), "." + fits + ".") << "a name that fits is kept whole";
    EXPECT_NE(TempFile::Prefix(fits + "x"), "." + fits + "x.");
}

TEST(TempFile, ALongFinalNameIsWrittenAndItsLeftoversFound)
{
    TempDir dir;
    const std::string name = std::string(246, 'S') + ".adl";
    const std::string final = dir.file(name);
    // As a killed run leaves them: this name's, and another long name's that starts alike.
    WriteBytes(dir.file(TempFile::Prefix(name) + "a1B2c3.tmp"), "part");
    WriteBytes(dir.file(TempFile::Prefix(std::string(246, 'S') + ".ADL") + "a1B2c3.tmp"), "other");
    TempFile temp;
    ASSERT_TRUE(temp.Create(final)) << "the temporary name fits a folder entry";
    ASSERT_TRUE(temp.Get()->writeAt(0, "new", 3));
    ASSERT_TRUE(temp.Commit());
    EXPECT_EQ(ReadBytes(final), "new");
    // The new file and the two planted leftovers: a commit does not sweep up older temporary
    // files, that is left to RemoveLeftovers.
    EXPECT_EQ(Names(dir).size(), 3u);
    EXPECT_EQ(TempFile::RemoveLeftovers(final), 1) << "the killed run's, not the other name's";
    EXPECT_EQ(Names(dir).size(), 2u);
}

TEST(FileIo, RenameNoReplaceNeverReplacesWhatHasTheName)
{
    TempDir dir;
    const std::string from = dir.file("from.wav");
    struct Case {
        const char* name;
        std::function<void(const std::string& to)> occupy;  // null: the name is free
    } cases[] = {
        {"free", nullptr},
        {"file", [](const std::string& to) { WriteBytes(to, "old"); }},
        {"empty folder", [](const std::string& to) { std::filesystem::create_directory(to); }},
        {"dangling link",
         [&dir](const std::string& to) { std::filesystem::create_symlink(dir.file("gone"), to); }},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Each case gets its own target, to0 to to3 in table order, so the checks after the loop
        // find the old file at to1 and the dangling link at to3.
        const std::string to = dir.file("to" + std::to_string(i++) + ".wav");
        // Written anew for each case because the rename that succeeds takes the source away.
        WriteBytes(from, "new");
        if (c.occupy)
            c.occupy(to);
        // Cleared so that an EEXIST left by an earlier case can not satisfy the check.
        errno = 0;
        const bool renamed = fileio::RenameNoReplace(from, to);
        EXPECT_EQ(renamed, c.occupy == nullptr) << c.name;
        if (c.occupy) {
            EXPECT_EQ(errno, EEXIST) << c.name;
            EXPECT_EQ(ReadBytes(from), "new") << c.name << ": the source stays";
            // The dangling link has to count as taken too, so the name itself is looked at and not
            // what it points to.
            EXPECT_TRUE(fileio::NameTaken(to)) << c.name;
        } else {
            EXPECT_EQ(ReadBytes(to), "new");
            EXPECT_FALSE(fileio::NameTaken(from));
        }
    }
    EXPECT_EQ(ReadBytes(dir.file("to1.wav")), "old");
    EXPECT_TRUE(fileio::IsLink(dir.file("to3.wav")));
    EXPECT_FALSE(fileio::IsLink(dir.file("to1.wav")));
}

TEST(FileIo, RenameNoReplaceMovesAFolder)
{
    TempDir dir;
    // The folder is not empty, so finding "2mix" under the new name shows that the contents moved
    // with it.
    std::filesystem::create_directories(dir.file(".Song.new.abcdef/2mix"));
    EXPECT_TRUE(fileio::RenameNoReplace(dir.file(".Song.new.abcdef"), dir.file("Song")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("Song/2mix")));
}
