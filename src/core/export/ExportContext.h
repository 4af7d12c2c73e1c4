#pragma once

#include <atomic>
#include <string>

namespace sonnelo {

class Alerts;
class FileSystem;
class ProgressSink;
class Result;
class VolumeWatch;
class Workspace;

// What every step of one export works with: the job's file layer, machine, alerts,
// progress and cancel flag, and the watch on its volume.
struct ExportContext {
    FileSystem& fs;
    const Workspace& workspace;
    Alerts& alerts;
    ProgressSink& progress;
    const std::atomic<bool>& cancel;
    VolumeWatch& volume;

    // After a failed step: when the failure comes of the volume going away, says so
    // (once for the whole export) and answers true; the step then shows nothing of its own.
    bool volumeLost(const Result& failure);
    // The same for a step whose failure has no kind (a format that reports only false).
    bool volumeLostUnknown();
    // Removes a file this export made and does not keep; a refusal is shown unless the
    // volume went away.
    void removeMadeFile(const std::string& path);
};

}  // namespace sonnelo
