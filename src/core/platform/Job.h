#pragma once

#include "platform/Alerts.h"
#include "platform/ProgressSink.h"
#include "platform/Result.h"

#include <atomic>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace sonnelo {

class Alerts;
class FileSystem;
class Workspace;

// What a job is handed besides its request: the token it stops at, where it reports how
// far it has got, and where it asks and tells. Whoever runs the job owns all three for
// the length of the run: the work runner's window in the application, the terminal in
// the command line.
struct JobContext {
    const std::atomic<bool>& cancel;
    ProgressSink& progress;
    Alerts& alerts;
};

// One long piece of work: its request in, its report out. The request is a plain struct
// copied before the job starts, so the job reads nothing of whoever started it; it
// reaches the user only through the context, and its caller learns what happened only
// from the report. Services a job needs beyond the context (the file layer, the
// workspace, the disc service) are bound into the callable when it is made.
template <class Request, class Report> using Job = std::function<Report(const Request&, JobContext&)>;

// The engines' shape (ImportJob, ExportJob): built with the file layer, the workspace and
// the context's three, run once on the request.
template <class Engine, class Request> auto engineJob(FileSystem& fs, const Workspace& workspace)
{
    using Report = decltype(std::declval<Engine&>().run(std::declval<const Request&>()));
    return Job<Request, Report>([&fs, &workspace](const Request& request, JobContext& context) {
        Engine engine(fs, workspace, context.alerts, context.progress, context.cancel);
        return engine.run(request);
    });
}

// The words of a job that ran out of memory: the reason of a failed result, and the
// alert of a job whose report has no reason to carry.
inline constexpr const char* kOutOfMemoryReason = "out of memory";
inline constexpr const char* kOutOfMemoryAlert = "Out of memory.";

namespace detail {

template <class T> struct IsResultOf : std::false_type { };
template <class T> struct IsResultOf<ResultOf<T>> : std::true_type { };

// The report of a job that did not finish for reason (alert when its report is a plain
// struct): a failed result, or an empty report after the alert; an empty report names
// nothing as done.
template <class Report>
Report failedReport(JobContext& context, const std::string& reason, const std::string& alert)
{
    if constexpr (std::is_same_v<Report, Result> || IsResultOf<Report>::value) {
        return Report::failure(reason);
    } else {
        context.alerts.warn(alert);
        return Report{};
    }
}

}  // namespace detail

// Runs job at the edge of whoever runs it (the work runner's worker, the command line's
// dispatch): an exception the job lets through ends it like any failure. The engines
// clean up what they started while the exception unwinds them (temporary files, hidden
// copies, a new song's folder: all in destructors), so only the report is left to say
// why. Running out of memory is the case that matters; any other std::exception is the
// last resort.
template <class Request, class Report>
Report runJobAtEdge(const Job<Request, Report>& job, const Request& request, JobContext& context)
{
    try {
        return job(request, context);
    } catch (const std::bad_alloc&) {
        return detail::failedReport<Report>(context, kOutOfMemoryReason, kOutOfMemoryAlert);
    } catch (const std::exception& error) {
        return detail::failedReport<Report>(context, error.what(), error.what());
    }
}

// The sink of a run whose amounts nobody shows, or whose service reports its own progress
// (a burn: the runner reads the disc service's progress instead).
class NoProgress final : public ProgressSink {
public:
    void setProgressText(const std::string&, const std::string*) override { }
    void setProgressRange(double, double) override { }
    void setProgressValue(double) override { }
};

}  // namespace sonnelo
