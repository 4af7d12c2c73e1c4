/*
 * Feeds one scan at a time to a worker thread and brings its results back to this object's thread.
 * A request waits in m_pending until startPending moves it into a job; when a run ends, its finish
 * callback calls startPending again. Each request gets a generation number, and results are
 * compared with the current one on arrival.
 */
#include "gui/import/CSongScanner.h"

#include "platform/Alerts.h"
#include "platform/Job.h"

#include <QMetaObject>

namespace sonnelo {

namespace {

// The scan asks and tells nothing: a source it cannot read is a line of its report.
class NoAlerts final : public Alerts {
public:
    int show(const AlertSpec&) override { return 0; }
};

}  // namespace

CSongScanner::CSongScanner(FileSystem& fs, std::string cacheFolder, QObject* parent)
    : QObject(parent)
    , m_fs(fs)
    , m_cache(fs, std::move(cacheFolder))
    , m_worker(this)
{ }

CSongScanner::~CSongScanner()
{
    // The waiting request goes first, so no further run can start from it; raising the flag then
    // shortens the join.
    m_pending.reset();
    if (m_runCancel)
        m_runCancel->store(true);
    m_worker.join();
}

void CSongScanner::scan(const RecorderSong& song, std::vector<std::string> sourceFiles)
{
    // Must come before m_pending is filled, because cancel empties it. With a run still going, the
    // request stays there and a later call replaces it, so the last song wins.
    cancel();
    SongScanRequest request;
    request.song = song;
    request.sourceFiles = std::move(sourceFiles);
    m_pending = std::move(request);
    if (!m_worker.isRunning())
        startPending();
}

void CSongScanner::cancel()
{
    ++m_generation;
    m_pending.reset();
    if (m_runCancel)
        m_runCancel->store(true);
}

void CSongScanner::startPending()
{
    if (!m_pending)
        return;
    SongScanRequest request = std::move(*m_pending);
    m_pending.reset();
    const unsigned generation = m_generation;
    // A fresh flag per run: raising an old run's flag cannot stop the next one, and the worker's
    // copy keeps it alive.
    auto cancelFlag = std::make_shared<std::atomic<bool>>(false);
    m_runCancel = cancelFlag;
    auto report = std::make_shared<SongScanReport>();
    // Posted to this object's thread; a report of a song no longer asked for is dropped
    // there, so the view never draws the peaks of another song.
    SourceReady ready = [this, generation](const ScannedSource& done) {
        const QString name = QString::fromStdString(done.fileName);
        const QString problem = QString::fromStdString(done.problem);
        std::shared_ptr<const Peaks> peaks = done.peaks;
        QMetaObject::invokeMethod(
            this,
            [this, generation, name, peaks, problem] {
                if (generation == m_generation)
                    emit sourceScanned(name, peaks, problem);
            },
            Qt::QueuedConnection);
    };
    auto job =
        std::make_shared<Job<SongScanRequest, SongScanReport>>(songScanJob(m_fs, m_cache, std::move(ready)));
    m_worker.start(
        [job, request = std::move(request), cancelFlag, report] {
            NoProgress progress;
            NoAlerts alerts;
            JobContext context{*cancelFlag, progress, alerts};
            *report = runJobAtEdge(*job, request, context);
        },
        [this, generation, report] {
            m_lastReport = *report;
            m_worker.takeError();
            if (generation == m_generation)
                emit scanFinished();
            startPending();
        });
}

}  // namespace sonnelo
