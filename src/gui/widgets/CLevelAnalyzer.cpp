/*
 * Measures files on a worker thread and passes each result back through this object's event queue.
 * start launches a Run whose thread posts one deliver call per file; deliver drops posts of an
 * older run, shortens m_pending and calls m_onMeasured. The worker and its owner share only the
 * two atomic flags in Run; m_pending, m_runId and the run lists are never touched by the worker. A
 * Run leaving m_run moves to m_cancelledRuns and is destroyed only after its thread is joined.
 */
#include "gui/widgets/CLevelAnalyzer.h"

#include "platform/FileSystem.h"
#include "platform/Job.h"

#include <QMetaObject>

#include <algorithm>
#include <new>

namespace sonnelo {

struct CLevelAnalyzer::Run {
    std::atomic<bool> cancel{false};
    std::atomic<bool> ended{false};
    std::thread thread;
};

CLevelAnalyzer::CLevelAnalyzer(FileSystem& fs, LevelScope scope, LevelStream stream, QObject* parent)
    : QObject(parent)
    , m_fs(fs)
    , m_scope(scope)
    , m_stream(stream)
{ }

CLevelAnalyzer::~CLevelAnalyzer()
{
    cancel();
    for (const std::unique_ptr<Run>& run : m_cancelledRuns)
        run->thread.join();
}

void CLevelAnalyzer::cancel()
{
    m_pending.clear();
    ++m_runId;  // what the old run still posts is dropped
    if (m_run) {
        m_run->cancel = true;
        m_cancelledRuns.push_back(std::move(m_run));
    }
    reapFinishedRuns();
}

void CLevelAnalyzer::reapFinishedRuns()
{
    // A partition, not a remove: the ended runs must survive intact at the back, as their threads
    // are still to be joined before the erase.
    auto ended = std::stable_partition(m_cancelledRuns.begin(), m_cancelledRuns.end(),
                                       [](const std::unique_ptr<Run>& run) { return !run->ended.load(); });
    for (auto it = ended; it != m_cancelledRuns.end(); ++it)
        (*it)->thread.join();
    m_cancelledRuns.erase(ended, m_cancelledRuns.end());
}

void CLevelAnalyzer::start(const std::vector<std::string>& paths)
{
    cancel();
    if (paths.empty())
        return;
    m_pending = paths;
    m_run = std::make_unique<Run>();
    Run* run = m_run.get();
    const unsigned runId = m_runId;
    // Paths, scope and stream are copied, so a later start cannot change them under the worker.
    // The raw run pointer stays good when its unique_ptr moves to the other list.
    run->thread = std::thread([this, run, runId, paths, scope = m_scope, stream = m_stream, &fs = m_fs] {
        for (const std::string& path : paths) {
            if (run->cancel.load())
                break;
            FileLevels levels;
            // The job's one file at its edge: a file that runs out of memory fails alone.
            try {
                levels = measureFile(fs, path, scope, stream, run->cancel);
            } catch (const std::bad_alloc&) {
                levels = FileLevels{};
                levels.path = path;
                levels.reason = kOutOfMemoryReason;
            } catch (const std::exception& error) {
                levels = FileLevels{};
                levels.path = path;
                levels.reason = error.what();
            }
            if (levels.cancelled)
                break;
            QMetaObject::invokeMethod(
                this, [this, runId, levels] { deliver(runId, levels); }, Qt::QueuedConnection);
        }
        run->ended = true;
    });
}

void CLevelAnalyzer::deliver(unsigned runId, const FileLevels& levels)
{
    // After a restart m_runId has gone from 1 to 2, so a post still queued with 1 stops here.
    if (runId != m_runId || m_pending.empty())
        return;
    // Posts arrive in list order, so the first pending path is the one just measured; it goes
    // before the callback, which thus sees only what is left.
    m_pending.erase(m_pending.begin());
    if (m_pending.empty() && m_run) {
        // The run's thread has handed on its last file and ends now: joined with the others.
        m_cancelledRuns.push_back(std::move(m_run));
    }
    if (m_onMeasured)
        m_onMeasured(levels);
    reapFinishedRuns();
}

}  // namespace sonnelo
