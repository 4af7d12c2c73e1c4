#pragma once

#include "analysis/PeakCache.h"
#include "analysis/SongScanJob.h"
#include "gui/shell/CWorkerThread.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sonnelo {

class FileSystem;

// Runs the song scan job on a worker thread, one song at a time, and hands each
// source's peaks to the UI thread as they come. A new song cancels the scan under way;
// it starts once that one has stopped, and nothing of the old song arrives after the
// new one was asked for.
class CSongScanner : public QObject {
    Q_OBJECT
public:
    CSongScanner(FileSystem& fs, std::string cacheFolder, QObject* parent = nullptr);
    // Cancels and waits for the worker.
    ~CSongScanner() override;

    // Scans the song's sources, in this order.
    void scan(const RecorderSong& song, std::vector<std::string> sourceFiles);
    // Stops the scan under way (and one waiting to start); nothing more arrives.
    void cancel();

    // A scan runs or waits to start.
    bool isBusy() const { return m_worker.isRunning() || m_pending.has_value(); }
    const std::string& cacheFolder() const { return m_cache.folder(); }
    // The report of the last scan that ran to its end or was cancelled.
    const SongScanReport& lastReport() const { return m_lastReport; }

signals:
    // A source of the song asked for last: its peaks (null when it could not be read,
    // problem says why).
    void sourceScanned(const QString& fileName, std::shared_ptr<const Peaks> peaks, const QString& problem);
    // The scan of the song asked for last has ended.
    void scanFinished();

private:
    void startPending();

    FileSystem& m_fs;
    PeakCache m_cache;
    CWorkerThread m_worker;
    std::optional<SongScanRequest> m_pending;
    std::shared_ptr<std::atomic<bool>> m_runCancel;  // the running scan's token
    unsigned m_generation = 0;  // the song asked for last; reports of older ones are dropped
    SongScanReport m_lastReport;
};

}  // namespace sonnelo
