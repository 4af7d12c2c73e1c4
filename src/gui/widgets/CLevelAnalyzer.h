#pragma once

#include "analysis/LevelAnalysis.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sonnelo {

class FileSystem;

// Measures a list of files behind the window, one after another on a thread of its own,
// and hands each file's levels to the UI thread as soon as it is measured. A new list
// cancels the run under way without waiting for it: its thread stops at its next block
// and what it still measured is dropped. The window never waits, except when this object
// goes, which waits for the block being read.
class CLevelAnalyzer : public QObject {
    Q_OBJECT
public:
    using Measured = std::function<void(const FileLevels& levels)>;

    CLevelAnalyzer(FileSystem& fs, LevelScope scope, LevelStream stream, QObject* parent = nullptr);
    ~CLevelAnalyzer() override;

    // Called on the UI thread for each file of the current list, in its order.
    void setOnMeasured(Measured measured) { m_onMeasured = std::move(measured); }

    // Measures the paths in turn; a run under way is cancelled first.
    void start(const std::vector<std::string>& paths);
    // Cancels the run under way; nothing more of it is handed on.
    void cancel();

    // The files of the current list not handed on yet.
    const std::vector<std::string>& pending() const { return m_pending; }
    bool isRunning() const { return !m_pending.empty(); }

private:
    struct Run;
    void deliver(unsigned runId, const FileLevels& levels);
    void reapFinishedRuns();

    FileSystem& m_fs;
    LevelScope m_scope;
    LevelStream m_stream;
    Measured m_onMeasured;
    std::unique_ptr<Run> m_run;
    std::vector<std::unique_ptr<Run>> m_cancelledRuns;  // joined once their threads end
    unsigned m_runId = 0;
    std::vector<std::string> m_pending;
};

}  // namespace sonnelo
