// Insertions that fail part-way: the file must come out exactly as it went in. The
// failures are real ones: a forked child runs the insertion under a file-size limit,
// so the system refuses the write at a chosen byte.

#include "adl/CAdl.h"

#include "support/AdlBuilder.h"
#include "support/AdlTestFiles.h"
#include "support/RecordingAlerts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using adltest::ReadBytes;
using sonnelo::CAdl;
using sonnelo::test::AdlBuilder;
using sonnelo::test::RecordingAlerts;
using sonnelo::test::TempDir;

namespace {

// Runs work in a child process whose files may not grow beyond limit bytes and
// returns its exit code (-1 when it did not exit normally).
int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& work)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // Without SIGXFSZ ignored the child would be killed instead of seeing EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl;
        ::getrlimit(RLIMIT_FSIZE, &rl);
        rl.rlim_cur = limit;
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
            ::_exit(99);
        ::_exit(work());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

enum : int { kAdded = 1, kAlerted = 2, kListAsFile = 4 };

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

}  // namespace

TEST(CAdlFailure, AddEventThatCannotBeWrittenLeavesTheFileAsItWas)
{
    TempDir dir;
    AdlBuilder song;
    song.cut(1, 1, "vek80001.wav", 0, 0, 441000).cut(2, 2, "vek80002.wav", 0, 0, 441000);
    const std::string path = song.write(dir.file("song.adl"));
    const std::string original = ReadBytes(path);
    const rlim_t size = original.size();
    // The entry line AddEvent writes.
    const rlim_t lineLength =
        std::strlen("\t\t(Entry)\t0003\t(Cut)\tF\t\"vek80009.wav\"\t1\t5\t00.00.00.00|0000"
                    "\t00.00.00.00|0000\t00.00.10.00|0000\t_\r\n");
    const rlim_t tailLength = std::strlen("\t</EVENT_LIST>\r\n</ADL>\r\n");

    // The line goes where the tail began, the tail after it: the file grows by the line.
    struct Case {
        rlim_t limit;
        bool fits;
    } cases[] = {
        {size, false},                            // the first byte past the old end
        {size + 10, false},                       // well inside the new line
        {size + lineLength - tailLength, false},  // the line is in, the tail is not
        {size + lineLength - 1, false},           // all but the file's very last byte
        {size + lineLength, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << " of " << size);
        adltest::WriteBytes(path, original);
        const int code = RunWithFileSizeLimit(c.limit, [&] {
            RecordingAlerts alerts;
            CAdl adl(&alerts);
            if (!adl.OpenFile(path.c_str(), false))
                return 98;
            CAdl::_EVENT event = SomeEvent();
            int result = adl.AddEvent(event) ? kAdded : 0;
            if (alerts.titles() == std::vector<std::string>{"Error A"})
                result |= kAlerted;
            CAdl reader;
            if (reader.OpenFile(path.c_str(), true) && reader.GetEventCount() == adl.GetEventCount())
                result |= kListAsFile;
            return result;
        });
        if (c.fits) {
            EXPECT_EQ(code, kAdded | kListAsFile);
            EXPECT_EQ(ReadBytes(path).size(), size + lineLength);
        } else {
            EXPECT_EQ(code, kAlerted | kListAsFile) << "refused, shown and still readable";
            EXPECT_EQ(ReadBytes(path), original) << "the tail is back and the file cut to its old length";
        }
    }
}

TEST(CAdlFailure, AddTrackAndAddMemoryThatCannotBeWrittenChangeNothing)
{
    TempDir dir;
    const std::string path = AdlBuilder().write(dir.file("song.adl"));
    const std::string original = ReadBytes(path);
    for (int which : {0, 1}) {
        for (rlim_t extra : {0, 5, 20}) {
            adltest::WriteBytes(path, original);
            const int code = RunWithFileSizeLimit(original.size() + extra, [&] {
                RecordingAlerts alerts;
                CAdl adl(&alerts);
                if (!adl.OpenFile(path.c_str(), false))
                    return 98;
                bool added;
                if (which == 0) {
                    CAdl::_TRACK track;
                    track.no = 17;
                    std::strcpy(track.name, "a name longer than twenty bytes");
                    added = adl.AddTrack(track);
                } else {
                    CAdl::_MEMORY memory;
                    std::strcpy(memory.name, "a name longer than twenty bytes");
                    memory.locateTime.SetWord(0, 2, 2);
                    added = adl.AddMemory(memory);
                }
                return (added ? kAdded : 0) | (alerts.shown().empty() ? 0 : kAlerted);
            });
            EXPECT_EQ(code, 0) << which << " " << extra;
            EXPECT_EQ(ReadBytes(path), original) << which << " " << extra;
        }
    }
}
