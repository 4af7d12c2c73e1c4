#pragma once

#include "platform/ProgressSink.h"

#include <atomic>
#include <functional>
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

// The sink of a run whose amounts nobody shows, or whose service reports its own progress
// (a burn: the runner reads the disc service's progress instead).
class NoProgress final : public ProgressSink {
public:
    void setProgressText(const std::string&, const std::string*) override { }
    void setProgressRange(double, double) override { }
    void setProgressValue(double) override { }
};

}  // namespace sonnelo
