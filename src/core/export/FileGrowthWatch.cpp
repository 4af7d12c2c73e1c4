/*
 * Polls a file's size on a background thread and passes each length to a callback. The mutex
 * guards the stop flag; the destructor sets it, wakes the thread out of its wait and joins, so
 * destruction can last as long as a report still running.
 */
#include "export/FileGrowthWatch.h"

#include <filesystem>
#include <system_error>

namespace sonnelo {

FileGrowthWatch::FileGrowthWatch(std::string path, std::chrono::milliseconds interval, Report report)
    : m_strPath(std::move(path))
    , m_interval(interval)
    , m_report(std::move(report))
    , m_thread([this] { watch(); })
{ }

FileGrowthWatch::~FileGrowthWatch()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopFlg = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void FileGrowthWatch::watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_wake.wait_for(lock, m_interval, [this] { return m_stopFlg; })) {
        std::error_code ec;
        const std::uintmax_t length = std::filesystem::file_size(m_strPath, ec);
        // The file may not exist yet or may be briefly unreadable; this round is skipped and the
        // next interval tries again.
        if (ec)
            continue;
        // Not under the lock: a report may take a while (a terminal, a queued call).
        lock.unlock();
        m_report(static_cast<std::uint64_t>(length));
        lock.lock();
    }
}

}  // namespace sonnelo
