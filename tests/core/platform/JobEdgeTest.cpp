// The edge a job runs at: what it lets through ends it like a failure, in the words of
// its report.
#include "platform/Job.h"
#include "support/RecordingAlerts.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// Has no field for a reason, so the words of an exception must go out as an alert instead. done
// starts out false, so a report built without a value reads as not done, which the test expects
// after an exception.
struct PlainReport {
    bool done = false;
};

// One exception with its wording in both forms. For bad_alloc the two differ: the reason is a
// lower-case phrase to build into a message, the alert a whole sentence. A runtime_error passes
// its what() on unchanged in both.
struct Thrown {
    const char* name;
    void (*raise)();
    const char* reason;  // a failed result's reason
    const char* alert;   // the alert of a plain report
};

const Thrown kThrown[] = {
    {"bad_alloc", [] { throw std::bad_alloc(); }, "out of memory", "Out of memory."},
    {"other", [] { throw std::runtime_error("the drive said no"); }, "the drive said no",
     "the drive said no"},
};

}  // namespace

TEST(JobEdge, AnExceptionIsAFailedReport)
{
    for (const Thrown& t : kThrown) {
        SCOPED_TRACE(t.name);
        std::atomic<bool> cancel{false};
        NoProgress progress;
        // A fresh list for each row, since the titles are compared whole at the end.
        RecordingAlerts alerts;
        JobContext context{cancel, progress, alerts};

        const Job<int, Result> resultJob = [&t](const int&, JobContext&) -> Result {
            t.raise();
            return Result::success();
        };
        const Result result = runJobAtEdge(resultJob, 1, context);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.reason(), t.reason);
        EXPECT_TRUE(alerts.titles().empty()) << "the reason is the caller's to show";

        const Job<int, ResultOf<int>> valueJob = [&t](const int&, JobContext&) -> ResultOf<int> {
            t.raise();
            return ResultOf<int>::success(1);
        };
        const ResultOf<int> value = runJobAtEdge(valueJob, 1, context);
        EXPECT_FALSE(value.ok());
        EXPECT_EQ(value.reason(), t.reason);

        const Job<int, PlainReport> plainJob = [&t](const int&, JobContext&) {
            t.raise();
            return PlainReport{true};
        };
        EXPECT_FALSE(runJobAtEdge(plainJob, 1, context).done);
        // The three jobs share one context, so exactly one title shows that the plain job raised
        // an alert and the job with a value raised none.
        EXPECT_EQ(alerts.titles(), std::vector<std::string>{t.alert});
    }
}

TEST(JobEdge, AReturnedReportPassesThrough)
{
    std::atomic<bool> cancel{false};
    NoProgress progress;
    RecordingAlerts alerts;
    JobContext context{cancel, progress, alerts};
    // Passing 2 makes n == 2 and so done true, which a default report would not have: the input
    // went in and the job's own report came out.
    const Job<int, PlainReport> job = [](const int& n, JobContext&) { return PlainReport{n == 2}; };
    EXPECT_TRUE(runJobAtEdge(job, 2, context).done);
    EXPECT_TRUE(alerts.titles().empty());
}
