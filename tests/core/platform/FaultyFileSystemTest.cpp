// The tests' faulty file layer: the Nth call of a kind fails, with the system's words or
// a chosen reason, or a write is torn; armed, it is the installed layer, and a fixture's
// file system handed to a job meets it too.

#include "support/FaultyFileSystem.h"
#include "support/AdlTestFiles.h"
#include "support/RefusingFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

using adltest::ReadBytes;
using adltest::WriteBytes;
using sonnelo::ErrorKind;
using sonnelo::File;
using sonnelo::FileSystem;
using sonnelo::LockMode;
using sonnelo::OpenMode;
using sonnelo::Result;
using sonnelo::test::FaultInjection;
using sonnelo::test::FaultyFileSystem;
using sonnelo::test::Op;
using sonnelo::test::RefusingFileSystem;
using sonnelo::test::ScopedFault;
using sonnelo::test::TempDir;

namespace {

// Uses EXPECT because an ASSERT can not return from a function that gives a value. On failure the
// test goes on with a null pointer, so a caller has to check the result before using it.
std::unique_ptr<File> Create(FileSystem& fs, const std::string& path)
{
    auto created = fs.createFile(path);
    EXPECT_TRUE(created) << path << ": " << created.reason();
    return created ? std::move(created.value()) : nullptr;
}

}  // namespace

TEST(FaultyFileSystem, TheNthCallOfAKindFailsWithTheSystemsWordsAndOnlyThatOne)
{
    TempDir dir;
    {
        // Arming comes before current() is asked for: the fault puts its own layer in place, and a
        // file created through the layer before it would not meet the fault.
        ScopedFault fault(Op::Write, 2, ENOSPC);
        std::unique_ptr<File> file = Create(FileSystem::current(), dir.file("f"));
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->writeAt(0, "ab", 2));
        const Result failed = file->writeAt(2, "cd", 2);
        EXPECT_FALSE(failed);
        EXPECT_EQ(failed.kind(), ErrorKind::NoSpace);
        EXPECT_EQ(failed.reason(), "No space left on device");
        // The fault is spent once it has struck, so the same offset can be written again. The
        // failed call counts too, which makes three writes seen, and its "cd" left no trace: the
        // file ends as "ab" followed by "ef".
        EXPECT_TRUE(file->writeAt(2, "ef", 2));
        EXPECT_EQ(FaultInjection::callsSeen(Op::Write), 3);
    }
    EXPECT_EQ(ReadBytes(dir.file("f")), "abef");
}

TEST(FaultyFileSystem, OnlyTheArmedKindsCount)
{
    TempDir dir;
    WriteBytes(dir.file("a"), "x");
    // Two kinds joined in one mask share one countdown. The sync is the first call that matches
    // and takes the fault, so the later rename goes through. The open and the write before it do
    // not move the count.
    ScopedFault fault(Op::Rename | Op::Sync, 1, EIO);
    FileSystem& fs = FileSystem::current();
    auto opened = fs.openFile(dir.file("a"), OpenMode::ReadWrite);
    ASSERT_TRUE(opened) << "an open is not armed";
    EXPECT_TRUE(opened.value()->writeAt(0, "y", 1));
    const Result synced = opened.value()->sync();
    EXPECT_FALSE(synced);
    EXPECT_EQ(synced.kind(), ErrorKind::Io);
    EXPECT_EQ(synced.reason(), "Input/output error");
    EXPECT_TRUE(fs.rename(dir.file("a"), dir.file("b"))) << "the one fault was spent";
}

TEST(FaultyFileSystem, ATornWriteLandsHalfItsBytes)
{
    TempDir dir;
    {
        // Tearing a write also puts the faulty layer in place, which is why current() meets it
        // without a ScopedFault. With no scope object to end it, the fault is taken back by hand
        // with reset().
        FaultInjection::tearNthWrite(1, EIO);
        std::unique_ptr<File> file = Create(FileSystem::current(), dir.file("f"));
        ASSERT_TRUE(file);
        // A torn write still reports its error although bytes have landed: of the 8 handed over,
        // the first 4 reach the file, leaving "abcd". A caller can not conclude from a failure
        // that the file is unchanged.
        const Result torn = file->writeAt(0, "abcdefgh", 8);
        FaultInjection::reset();
        EXPECT_EQ(torn.kind(), ErrorKind::Io);
    }
    EXPECT_EQ(ReadBytes(dir.file("f")), "abcd");
}

// Each call the layer counts, under the kind it is counted as: armed on that kind, the
// first such call fails and the file system below is never asked.
TEST(FaultyFileSystem, EveryCountedCallCanFail)
{
    struct Case {
        const char* name;
        Op op;
        std::function<Result(FileSystem& fs, File& file, const TempDir& dir)> call;
    };
    // Calls that give back something other than a plain Result are reduced to success or failure,
    // so one loop can judge them all. The loop looks just at whether the call failed, so the "x"
    // reason is a filler.
    const Case cases[] = {
        {"openFile", Op::Open,
         [](FileSystem& fs, File&, const TempDir& dir) {
             return fs.openFile(dir.file("f"), OpenMode::Read) ? Result::success() : Result::failure("x");
         }},
        {"createFile", Op::Open,
         [](FileSystem& fs, File&, const TempDir& dir) {
             return fs.createFile(dir.file("new")) ? Result::success() : Result::failure("x");
         }},
        {"tryLock", Op::Open,
         [](FileSystem& fs, File&, const TempDir& dir) {
             return fs.tryLock(dir.file("f"), LockMode::Shared) ? Result::success() : Result::failure("x");
         }},
        {"readAt", Op::Read,
         [](FileSystem&, File& file, const TempDir&) {
             char buffer[4];
             return file.readAt(0, buffer, sizeof buffer) ? Result::success() : Result::failure("x");
         }},
        {"writeAt", Op::Write,
         [](FileSystem&, File& file, const TempDir&) { return file.writeAt(0, "z", 1); }},
        {"truncate", Op::Write, [](FileSystem&, File& file, const TempDir&) { return file.truncate(0); }},
        {"sync", Op::Sync, [](FileSystem&, File& file, const TempDir&) { return file.sync(); }},
        {"syncData", Op::Sync, [](FileSystem&, File& file, const TempDir&) { return file.syncData(); }},
        {"syncFolder", Op::Sync,
         [](FileSystem& fs, File&, const TempDir& dir) { return fs.syncFolder(dir.path().string()); }},
        {"rename", Op::Rename,
         [](FileSystem& fs, File&, const TempDir& dir) { return fs.rename(dir.file("f"), dir.file("g")); }},
        {"renameNoReplace", Op::Rename,
         [](FileSystem& fs, File&, const TempDir& dir) {
             return fs.renameNoReplace(dir.file("f"), dir.file("g"));
         }},
        {"removeFile", Op::Unlink,
         [](FileSystem& fs, File&, const TempDir& dir) { return fs.removeFile(dir.file("f")); }},
        {"removeFolder", Op::Unlink,
         [](FileSystem& fs, File&, const TempDir& dir) { return fs.removeFolder(dir.file("d")); }},
    };
    for (const Case& c : cases) {
        // A new folder for each case, holding a file "f" and an empty folder "d", gives each call
        // something it could really work on. A failure then comes from the fault and not from a
        // missing name.
        TempDir dir;
        WriteBytes(dir.file("f"), "abc");
        std::filesystem::create_directory(dir.file("d"));
        FaultyFileSystem fs;
        auto opened = fs.openFile(dir.file("f"), OpenMode::ReadWrite);
        ASSERT_TRUE(opened) << c.name;
        // Armed after the file is open, since the cases counted as Open would otherwise spend
        // their fault on this preparation. The count of one below shows that the earlier open is
        // not included.
        fs.failNth(c.op, 1, EIO);
        const Result r = c.call(fs, *opened.value(), dir);
        EXPECT_FALSE(r) << c.name;
        EXPECT_EQ(fs.callsSeen(c.op), 1) << c.name;
        // These checks cover what a call that slipped through would leave behind: writeAt would
        // give "zbc", truncate an empty file, a rename would move "f" to "g", createFile would
        // make "new" and removeFolder would take "d".
        EXPECT_EQ(ReadBytes(dir.file("f")), "abc") << c.name << ": nothing reached the disk";
        EXPECT_TRUE(std::filesystem::is_directory(dir.file("d"))) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir.file("g"))) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir.file("new"))) << c.name;
    }
}

TEST(FaultyFileSystem, AChosenKindAndReason)
{
    TempDir dir;
    FaultyFileSystem fs;
    // This form takes the error kind and the words directly instead of an errno value, for
    // failures a test wants to describe itself.
    fs.failNth(Op::Open, 1, ErrorKind::Gone, "the volume went away");
    const auto created = fs.createFile(dir.file("f"));
    EXPECT_EQ(created.kind(), ErrorKind::Gone);
    EXPECT_EQ(created.reason(), "the volume went away");
}

// With a path ending, only the calls that name such a path count: the one rename onto
// the song's ADL file, whatever else is renamed before it.
TEST(FaultyFileSystem, APathEndingPicksTheCallsThatCount)
{
    TempDir dir;
    for (const char* name : {"a", "b", "c"})
        WriteBytes(dir.file(name), name);
    FaultyFileSystem fs;
    // Traced with the ending: the rename onto Song01.adl is the first match, the one onto
    // vek80001.wav does not count, and the last is the second match and fails. So three renames
    // give a count of 2. The slash makes the ending a whole file name.
    fs.failNth(Op::Rename | Op::Write, 2, EIO, "/Song01.adl");
    EXPECT_TRUE(fs.rename(dir.file("a"), dir.file("Song01.adl")));
    EXPECT_TRUE(fs.rename(dir.file("b"), dir.file("vek80001.wav")));
    EXPECT_FALSE(fs.rename(dir.file("c"), dir.file("Song01.adl")));
    EXPECT_EQ(fs.callsSeen(Op::Rename), 2);
    // The first rename put "a" there, and the failed one must leave it in place.
    EXPECT_EQ(ReadBytes(dir.file("Song01.adl")), "a");
}

TEST(FaultyFileSystem, AnArmedFaultIsTheInstalledLayerForItsScope)
{
    FileSystem& before = FileSystem::current();
    {
        ScopedFault fault(Op::Write, 1, EIO);
        EXPECT_EQ(&FileSystem::current(), &FaultInjection::layer());
        // Arming again inside a scope must not take the faulty layer for the one to go back to, or
        // the end of the scope would leave it installed instead of the layer found before.
        FaultInjection::tearNthWrite(1, EIO);  // re-armed, still the one installed
        EXPECT_EQ(&FileSystem::current(), &FaultInjection::layer());
    }
    EXPECT_EQ(&FileSystem::current(), &before);
}

// The engines' fixtures hand the job their own file system: it passes an armed fault on
// and still refuses what it was told to.
TEST(FaultyFileSystem, AFixturesFileSystemMeetsAnArmedFaultAndKeepsItsRefusals)
{
    TempDir dir;
    WriteBytes(dir.file("kept"), "k");
    WriteBytes(dir.file("gone"), "g");
    WriteBytes(dir.file("from"), "f");
    // This object is not the installed layer; the job would get it directly. The rename below
    // still fails with the armed error, which shows that it hands its calls on to the armed layer.
    RefusingFileSystem fs;
    fs.refuseRemoval(dir.file("kept"));
    {
        ScopedFault fault(Op::Rename, 1, ENOSPC);
        const Result renamed = fs.rename(dir.file("from"), dir.file("to"));
        EXPECT_EQ(renamed.reason(), "No space left on device");
        EXPECT_EQ(fs.removeFile(dir.file("kept")).reason(), RefusingFileSystem::kReason);
        EXPECT_TRUE(fs.removeFile(dir.file("gone")));
        // One failed rename and one removal that went through make 2. Removals are counted here
        // although the fault is armed on renames alone; the refused removal was answered before it
        // was passed on.
        EXPECT_EQ(FaultInjection::callsSeen(Op::Rename | Op::Unlink), 2)
            << "a refusal never reaches the layer";
    }
    // The failed rename left "from" where it was, so with the fault gone the same call can
    // succeed.
    EXPECT_TRUE(fs.rename(dir.file("from"), dir.file("to")));
    {
        // While it is itself the installed layer, handing a call to current() would lead straight
        // back to it and recurse without end.
        FileSystem::ScopedCurrent installed(fs);  // installed itself, it ends on the local one
        EXPECT_TRUE(fs.rename(dir.file("to"), dir.file("from")));
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("kept")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("gone")));
}
