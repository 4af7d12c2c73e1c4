#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace sonnelo {

// Watches a file grow while another call writes it: every interval, on a thread of its
// own, hands the file's current length to report. CWave::CopyFile moves a whole file
// in one call; this is how the export's progress bar follows it. Stops (and waits for
// its thread) when it goes away, so report is never called after that.
class FileGrowthWatch {
public:
    using Report = std::function<void(std::uint64_t length)>;

    FileGrowthWatch(std::string path, std::chrono::milliseconds interval, Report report);
    ~FileGrowthWatch();
    FileGrowthWatch(const FileGrowthWatch&) = delete;
    FileGrowthWatch& operator=(const FileGrowthWatch&) = delete;

private:
    void watch();

    std::string m_strPath;
    std::chrono::milliseconds m_interval;
    Report m_report;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopFlg = false;
    std::thread m_thread;
};

}  // namespace sonnelo
