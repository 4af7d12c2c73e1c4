// A song's ADL file is replaced, never edited: every change writes the whole new file
// aside and renames it over the old one, so the folder holds the old complete file or
// the new complete file whatever fails on the way. Failures come from the tests' faulty
// file layer.

#include "adl/CAdl.h"

#include "support/FaultyFileSystem.h"

#include "support/AdlBuilder.h"
#include "support/AdlTestFiles.h"
#include "support/RecordingAlerts.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

using adltest::ReadBytes;
using adltest::WriteBytes;
using sonnelo::CAdl;
using sonnelo::test::AdlBuilder;
using sonnelo::test::FaultInjection;
using sonnelo::test::Op;
using sonnelo::test::RecordingAlerts;
using sonnelo::test::SpecialFiles;
using sonnelo::test::TempDir;

namespace {

// Hidden files are listed as well, so a temporary left behind shows up. The order of a directory
// listing is unspecified, hence the sort.
std::vector<std::string> Names(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A cut on channel 5, which TwoCutSong leaves free, 441000 samples long. The entry number is not
// set here; a test below expects the third entry of the song to get number 3.
CAdl::_EVENT SomeEvent()
{
    CAdl::_EVENT event;
    event.eventType = CAdl::kEventCut;
    event.srcType = CAdl::kSourceFile;
    std::strcpy(event.srcFileName, "vek80009.wav");
    event.destCh = 5;
    event.destEnd.SetWord(441000, 2, 2);
    return event;
}

// Two entries, so the tests expect a count of 2 before an insertion and 3 after it.
std::string TwoCutSong(const TempDir& dir)
{
    return AdlBuilder()
        .cut(1, 1, "vek80001.wav", 0, 0, 441000)
        .cut(2, 2, "vek80002.wav", 0, 0, 441000)
        .write(dir.file("song.adl"));
}

// One kind of fault, armed just before the change.
struct Fault {
    // More than a label for messages: a test below skips one fault by comparing this text.
    const char* name;
    // Sets state that outlives the call, so whoever arms a fault also has to call
    // FaultInjection::reset.
    std::function<void()> arm;
};

const std::vector<Fault>& Faults()
{
    // Built on the first call and kept, so the returned reference stays valid. Each fault hits the
    // first call of its kind after arming, which makes the moment of arming part of the test.
    static const std::vector<Fault> faults = {
        {"the write fails", [] { FaultInjection::failNth(Op::Write, 1, ENOSPC); }},
        {"the write is torn halfway", [] { FaultInjection::tearNthWrite(1, EIO); }},
        {"the file sync fails", [] { FaultInjection::failNth(Op::Sync, 1, EIO); }},
        {"the rename fails", [] { FaultInjection::failNth(Op::Rename, 1, EXDEV); }},
        {"the temporary file cannot be made", [] { FaultInjection::failNth(Op::Open, 1, EACCES); }},
    };
    return faults;
}

// One change of an opened song's file.
struct Change {
    // Compared by its text below, where the expected count for DeleteAllEvent differs.
    const char* name;
    // Returns whether the change reported success. The object must have the song open for writing.
    std::function<bool(CAdl&)> run;
};

const std::vector<Change>& Changes()
{
    // WriteFile returns a number of bytes and not a bool, so its change compares the result with
    // the one byte asked for.
    static const std::vector<Change> changes = {
        {"AddEvent",
         [](CAdl& adl) {
             CAdl::_EVENT event = SomeEvent();
             return adl.AddEvent(event);
         }},
        {"AddTrack",
         [](CAdl& adl) {
             CAdl::_TRACK track;
             track.no = 17;
             std::strcpy(track.name, "\"Bass\"");
             return adl.AddTrack(track);
         }},
        {"AddMemory",
         [](CAdl& adl) {
             CAdl::_MEMORY memory;
             std::strcpy(memory.name, "\"Chorus\"");
             return adl.AddMemory(memory);
         }},
        {"DeleteAllEvent", [](CAdl& adl) { return adl.DeleteAllEvent(); }},
        {"WriteFile", [](CAdl& adl) { return adl.WriteFile("x", 1) == 1; }},
    };
    return changes;
}

}  // namespace

TEST(CAdlReplace, AChangeThatFailsAnywhereLeavesTheOldCompleteFileAndNoTemporary)
{
    for (const Change& change : Changes()) {
        for (const Fault& fault : Faults()) {
            SCOPED_TRACE(testing::Message() << change.name << ", " << fault.name);
            // The 25 pairs of change and fault each get a new folder and a new object, so nothing
            // from one failure carries over to the next.
            TempDir dir;
            const std::string path = TwoCutSong(dir);
            const std::string original = ReadBytes(path);
            CAdl adl;
            ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
            // Armed after the file is open; otherwise the calls made by OpenFile could use up the
            // fault and the change would run undisturbed.
            fault.arm();
            const bool changed = change.run(adl);
            // Disarmed before the checks, so that a fault the change did not reach cannot strike
            // later.
            FaultInjection::reset();
            EXPECT_FALSE(changed);
            EXPECT_EQ(ReadBytes(path), original);
            // The song alone must be left, so the temporary has to be removed on the failing path
            // too.
            EXPECT_EQ(Names(dir), std::vector<std::string>{"song.adl"});
            // The list in memory is checked apart from the file. After a failed DeleteAllEvent it
            // is expected to be empty although the file still holds both cuts; the other four
            // changes leave the count at 2.
            EXPECT_EQ(adl.GetEventCount(), change.name == std::string("DeleteAllEvent") ? 0 : 2)
                << "the list in memory follows the file";
        }
    }
}

TEST(CAdlReplace, AddEventSurvivesAFailureAtEveryCallOfTheFileLayer)
{
    // The kinds are combined and counted as one sequence, so n below means the nth call of
    // whichever kind comes next.
    const Op ops = Op::Open | Op::Read | Op::Write | Op::Sync | Op::Rename;
    int calls = 0;
    {
        // Armed to count, never to fail: how many calls one insertion makes.
        TempDir dir;
        const std::string path = TwoCutSong(dir);
        CAdl adl;
        ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
        CAdl::_EVENT event = SomeEvent();
        // Calls are numbered from 1, so number 0 matches none of them while the layer still
        // counts.
        FaultInjection::failNth(ops, 0, 0);
        ASSERT_TRUE(adl.AddEvent(event));
        // Has to be read before the reset below, while the counting is still in place.
        calls = FaultInjection::callsSeen(ops);
        FaultInjection::reset();
    }
    // If the layer saw no calls, the loop below would not run and the test would pass without
    // having tested anything.
    ASSERT_GT(calls, 3);
    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE(testing::Message() << "call " << n << " of " << calls);
        TempDir dir;
        const std::string path = TwoCutSong(dir);
        const std::string original = ReadBytes(path);
        CAdl adl;
        ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
        CAdl::_EVENT event = SomeEvent();
        // Armed at the same point as in the counting run, after OpenFile, so that n picks out the
        // same calls that were counted there.
        FaultInjection::failNth(ops, n, EIO);
        const bool added = adl.AddEvent(event);
        FaultInjection::reset();
        EXPECT_EQ(Names(dir), std::vector<std::string>{"song.adl"});
        CAdl reader;
        ASSERT_TRUE(reader.OpenFile(path.c_str(), true)) << "always a complete file";
        // The old file or the new one, whole. A failure after the rename (the re-read of
        // the list) reports false with the new file in place, as it always did.
        if (added) {
            EXPECT_EQ(reader.GetEventCount(), 3);
        } else if (reader.GetEventCount() != 3) {
            // A count other than 3 is not enough to show that the old file survived, so its bytes
            // are compared as well.
            EXPECT_EQ(ReadBytes(path), original);
        }
    }
}

TEST(CAdlReplace, AFailedAddEventShowsErrorAAndTheFileStaysReadable)
{
    TempDir dir;
    const std::string path = TwoCutSong(dir);
    RecordingAlerts alerts;
    CAdl adl(&alerts);
    ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
    CAdl::_EVENT event = SomeEvent();
    // With the rename failing, the new content has been prepared but cannot take the song's name,
    // so the error comes at the last step of the replacement.
    FaultInjection::failNth(Op::Rename, 1, EIO);
    EXPECT_FALSE(adl.AddEvent(event));
    FaultInjection::reset();
    // The list must hold exactly this one title: a second alert for the same failure would fail
    // the test.
    EXPECT_EQ(alerts.titles(), std::vector<std::string>{"Error A"});

    // The next insertion works on the same open file.
    ASSERT_TRUE(adl.AddEvent(event));
    EXPECT_EQ(adl.GetEventCount(), 3);
    CAdl reader;
    ASSERT_TRUE(reader.OpenFile(path.c_str(), true));
    EXPECT_EQ(reader.GetEventCount(), 3);
    // Index 2 is the third entry. Its number is 3, so the failed attempt before it did not use one
    // up.
    EXPECT_EQ(reader.GetEventEntryNo(2), 3);
}

TEST(CAdlReplace, EveryChangeReplacesTheFileInsteadOfEditingIt)
{
    for (const Change& change : Changes()) {
        SCOPED_TRACE(change.name);
        TempDir dir;
        const std::string path = TwoCutSong(dir);
        const std::string original = ReadBytes(path);
        // A second name of the old file keeps its bytes only when nothing edits them.
        std::filesystem::create_hard_link(path, dir.file("before.adl"));
        CAdl adl;
        ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
        ASSERT_TRUE(change.run(adl));
        EXPECT_NE(ReadBytes(path), original);
        // A rename gives song.adl a new file and leaves the old one to its second name. Writing in
        // place would change what both names show.
        EXPECT_EQ(ReadBytes(dir.file("before.adl")), original);
        // A successful change must not leave its temporary behind either; the hard link is the one
        // extra name.
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"before.adl", "song.adl"}));
    }
}

TEST(CAdlReplace, TheNewFileKeepsTheOldOnesPermissions)
{
    TempDir dir;
    const std::string path = TwoCutSong(dir);
    // Mode 0640. The replacement is a new file with a mode of its own, so the old mode survives
    // the rename only if it is carried over to it.
    const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read;
    std::filesystem::permissions(path, mode);
    CAdl adl;
    ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
    CAdl::_EVENT event = SomeEvent();
    ASSERT_TRUE(adl.AddEvent(event));
    EXPECT_EQ(std::filesystem::status(path).permissions(), mode);
}

TEST(CAdlReplace, ALeftoverTemporaryIsIgnoredByTheReaderAndRemovedByTheNextWrite)
{
    TempDir dir;
    const std::string path = TwoCutSong(dir);
    // The name of a temporary is a dot, the song's file name, a varying part and .tmp. This one
    // belongs to song.adl.
    const std::string leftover = dir.file(".song.adl.Ab12Cd.tmp");
    WriteBytes(leftover, "<ADL>\r\n\t<VERSION>\r\n");  // half a file, as a crash leaves it
    // Same pattern but for another song, so a clean-up that matched every .tmp file would remove
    // it.
    const std::string other = dir.file(".other.adl.Ab12Cd.tmp");
    WriteBytes(other, "not ours to remove");

    CAdl adl;
    ASSERT_TRUE(adl.OpenFile(path.c_str(), false));
    EXPECT_EQ(adl.GetEventCount(), 2);
    EXPECT_TRUE(std::filesystem::exists(leftover)) << "reading removes nothing";

    CAdl::_EVENT event = SomeEvent();
    ASSERT_TRUE(adl.AddEvent(event));
    // The insertion removed the leftover that carries its own song's name and nothing else.
    EXPECT_EQ(Names(dir), (std::vector<std::string>{".other.adl.Ab12Cd.tmp", "song.adl"}));
}

TEST(CAdlReplace, ASymbolicLinkIsReadButNeverOpenedForWriting)
{
    TempDir dir;
    const std::string target = TwoCutSong(dir);
    const std::string original = ReadBytes(target);
    const std::string link = dir.file("link.adl");
    std::filesystem::create_symlink(target, link);

    // Reading through a link does no harm, but renaming a new file over the link's name would
    // replace the link itself and leave its target with the old content. That is why both ways of
    // writing must refuse it.
    CAdl reader;
    EXPECT_TRUE(reader.OpenFile(link.c_str(), true));
    CAdl writer;
    EXPECT_FALSE(writer.OpenFile(link.c_str(), false));
    EXPECT_FALSE(writer.CreateFile(link.c_str()));
    EXPECT_EQ(ReadBytes(target), original);
    // Neither refused call may have put a regular file in the link's place.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST(CAdlReplace, SpecialFilesAreRefusedAtOnceForEveryOpen)
{
    TempDir dir;
    // The files get the .adl ending, so it is not their name that makes OpenFile refuse them.
    SpecialFiles special(dir, ".adl");
    for (const auto& entry : special.entries()) {
        SCOPED_TRACE(entry.kind);
        for (bool readOnly : {true, false}) {
            // A plain open of a special file such as a FIFO can block until another process opens
            // the other end, so a wrong order of checks could show as a test that hangs rather
            // than one that fails.
            CAdl adl;
            EXPECT_FALSE(adl.OpenFile(entry.path.c_str(), readOnly));
        }
        CAdl adl;
        EXPECT_FALSE(adl.CreateFile(entry.path.c_str()));
    }
}

TEST(CAdlReplace, ANewFileAppearsOnlyWhenClosedAndCompletely)
{
    TempDir dir;
    const std::string path = dir.file("song.adl");
    // This is not a valid edit list, which does not matter: CreateFile replaces whatever regular
    // file is there without reading it as a song.
    WriteBytes(path, "old song");
    WriteBytes(dir.file(".song.adl.zzzzzz.tmp"), "a crash's leftover");
    CAdl adl;
    ASSERT_TRUE(adl.CreateFile(path.c_str()));
    ASSERT_TRUE(adl.CreateVersion());
    EXPECT_EQ(ReadBytes(path), "old song") << "the old file stays while the new one is built";
    // Two names are song.adl and the temporary under construction. Had the leftover been kept,
    // there would be three.
    EXPECT_EQ(Names(dir).size(), 2u) << "the leftover is gone, the file being built is there";
    // The new content takes over the song's name here, so a caller has to check this result and
    // not just those of the calls before it.
    ASSERT_TRUE(adl.CloseFile());
    EXPECT_EQ(ReadBytes(path), "<ADL>\r\n\t<VERSION>\r\n\t</VERSION>\r\n</ADL>\r\n");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"song.adl"});
}

TEST(CAdlReplace, ANewFileThatCannotBePutInPlaceLeavesTheOldOneAndNoTemporary)
{
    for (const Fault& fault : Faults()) {
        if (fault.name == std::string("the temporary file cannot be made"))
            continue;  // CreateFile itself fails then
        SCOPED_TRACE(fault.name);
        TempDir dir;
        const std::string path = dir.file("song.adl");
        WriteBytes(path, "old song");
        CAdl adl;
        // The layer in place (counting only) before the file is made, so that the calls
        // on the file can meet the fault armed later.
        FaultInjection::failNth(Op::Write, 0, 0);
        ASSERT_TRUE(adl.CreateFile(path.c_str()));
        ASSERT_TRUE(adl.CreateVersion());
        // Armed after CreateFile and CreateVersion have succeeded, so the fault meets the calls
        // made by CloseFile, which therefore still has writing, syncing and renaming to do.
        fault.arm();
        // The failure has to be reported here, since the calls before it have already returned
        // true.
        EXPECT_FALSE(adl.CloseFile());
        FaultInjection::reset();
        EXPECT_EQ(ReadBytes(path), "old song");
        EXPECT_EQ(Names(dir), std::vector<std::string>{"song.adl"});
    }
}

TEST(CAdlReplace, ANewFileAbandonedWithoutAnOldOneLeavesNothing)
{
    TempDir dir;
    CAdl adl;
    FaultInjection::failNth(Op::Write, 0, 0);  // in place before the file is made
    ASSERT_TRUE(adl.CreateFile(dir.file("song.adl").c_str()));
    // Arming again starts a new count, so 1 means the next write, the first one made by CloseFile.
    FaultInjection::failNth(Op::Write, 1, ENOSPC);
    EXPECT_FALSE(adl.CloseFile());
    FaultInjection::reset();
    // With no old song to keep, the folder must be empty: neither a partial song.adl nor its
    // temporary may remain.
    EXPECT_TRUE(Names(dir).empty());
}

TEST(CAdlReplace, ADiscardedNewFileLeavesTheOldOneAndNoTemporary)
{
    TempDir dir;
    const std::string path = dir.file("song.adl");
    WriteBytes(path, "old song");
    CAdl adl;
    ASSERT_TRUE(adl.CreateFile(path.c_str()));
    ASSERT_TRUE(adl.CreateVersion());
    // The counterpart of CloseFile: it ends the work on the new file without putting it in place,
    // so the content written so far is dropped.
    EXPECT_TRUE(adl.DiscardFile());
    EXPECT_FALSE(adl.IsOpen());
    // Nothing is open any more, so a second call reports false instead of repeating the first.
    EXPECT_FALSE(adl.DiscardFile());
    EXPECT_EQ(ReadBytes(path), "old song");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"song.adl"});
}
