#include "cd/BurnFeed.h"

#include "audio/AudioSource.h"
#include "audio/ConversionPool.h"
#include "cd/ConvertedSectorReader.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>

namespace sonnelo {

namespace {

constexpr std::size_t kNoJob = std::numeric_limits<std::size_t>::max();
// How often a waiting worker or reader looks at the burn's cancel flag, which nobody signals.
constexpr auto kCancelPoll = std::chrono::milliseconds(20);

}  // namespace

// The converted tracks' conversions, their rings and what stops them; shared by the
// feed and the readers, whichever goes last.
class BurnFeed::Ahead {
public:
    struct Job {
        std::string path;
        std::uint64_t soundBytes = 0;
        std::deque<std::vector<unsigned char>> ring;  // converted, not yet taken by the reader
        bool ended = false;                           // the worker is done with it
        std::string failure;
    };

    Ahead(std::vector<Job> jobs, unsigned threads, const std::atomic<bool>* cancel)
        : m_arrayJob(std::move(jobs))
        , m_nThreads(threads)
        , m_pCancel(cancel)
    { }
    ~Ahead() { stop(); }
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;

    const Job& job(std::size_t job) const { return m_arrayJob[job]; }

    void start()
    {
        if (m_startedFlg.load())
            return;
        std::lock_guard<std::mutex> lock(m_poolMutex);
        if (m_startedFlg.load())
            return;
        m_startedFlg = true;
        if (!m_stopFlg.load())
            m_pPool = std::make_unique<ConversionPool>(
                m_arrayJob.size(), [this](std::size_t job) { convert(job); }, m_nThreads);
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopFlg = true;
        }
        m_cv.notify_all();
        std::lock_guard<std::mutex> lock(m_poolMutex);
        m_startedFlg = true;  // never started after a stop
        m_pPool.reset();
    }

    void waitForWorkers()
    {
        std::lock_guard<std::mutex> lock(m_poolMutex);
        if (m_pPool)
            m_pPool->wait();
    }

    // The reader of a job has begun: the jobs before it are wanted no more.
    void reach(std::size_t job)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nReading = std::max(m_nReading, job);
        m_cv.notify_all();
    }

    // Every sound byte of a job has been handed on.
    void delivered(std::size_t job)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nReading = std::max(m_nReading, job + 1);
        m_cv.notify_all();
    }

    // The job's next chunk, waiting for its worker; false with error set once the feed
    // has stopped or the job ended without it.
    bool next(std::size_t job, std::vector<unsigned char>& chunk, std::string& error)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Job& j = m_arrayJob[job];
        for (;;) {
            if (stopping()) {
                error = firstFailure();
                if (error.empty())
                    error = "The burn was cancelled.";
                return false;
            }
            if (!j.ring.empty()) {
                chunk = std::move(j.ring.front());
                j.ring.pop_front();
                m_cv.notify_all();
                return true;
            }
            if (j.ended) {
                error = j.failure.empty() ? audioFileMessage(j.path, "The file ends before its sound does.")
                                          : j.failure;
                return false;
            }
            m_cv.wait_for(lock, kCancelPoll);
        }
    }

    std::string failure() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return firstFailure();
    }

    std::size_t chunksWaiting() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::size_t chunks = 0;
        for (const Job& j : m_arrayJob)
            chunks += j.ring.size();
        return chunks;
    }

private:
    // On a worker: one track's conversion, each block into the job's ring.
    void convert(std::size_t job)
    {
        Job& j = m_arrayJob[job];
        {
            // Only the tracks from the one being read on convert: the memory bound.
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!stopping() && job >= m_nReading + m_nThreads)
                m_cv.wait_for(lock, kCancelPoll);
            if (m_stopFlg.load() || job < m_nReading) {
                j.ended = true;
                m_cv.notify_all();
                return;
            }
        }
        std::uint64_t position = 0;
        const ConversionOutcome outcome = convertFile(
            ConversionJob{j.path, AudioTarget{}, false},
            [&](const std::int16_t* frames, std::size_t count) {
                const std::size_t n = count * AudioTrack::kFrameBytes;
                if (position + n > j.soundBytes) {
                    fail(job,
                         audioFileMessage(j.path, "The file has changed since it was added to the disc."));
                    return false;
                }
                std::vector<unsigned char> chunk(n);
                TrackSectorReader::putLittleEndian(frames, count * 2, chunk.data());
                position += n;
                return push(job, std::move(chunk));
            },
            &m_stopFlg);
        if (outcome.state == ConversionState::Failed && !outcome.message.empty())
            fail(job, outcome.message);
        else if (outcome.state == ConversionState::Finished && position != j.soundBytes)
            // The converter ends early only when it failed: never burn a silent hole.
            fail(job, audioFileMessage(j.path, "The file ends before its sound does."));
        std::lock_guard<std::mutex> lock(m_mutex);
        j.ended = true;
        m_cv.notify_all();
    }

    // Waits while the job's ring is full; false when the chunk is not wanted any more.
    bool push(std::size_t job, std::vector<unsigned char> chunk)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Job& j = m_arrayJob[job];
        while (!stopping() && job >= m_nReading && j.ring.size() >= kChunksAhead)
            m_cv.wait_for(lock, kCancelPoll);
        if (m_stopFlg.load() || job < m_nReading)
            return false;
        j.ring.push_back(std::move(chunk));
        m_cv.notify_all();
        return true;
    }

    void fail(std::size_t job, const std::string& reason)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_arrayJob[job].failure.empty())
                m_arrayJob[job].failure = reason;
            m_stopFlg = true;
        }
        m_cv.notify_all();
    }

    // With m_mutex held: stopped, or the burn's cancel flag is up and stops it now.
    bool stopping()
    {
        if (!m_stopFlg.load() && m_pCancel && m_pCancel->load()) {
            m_stopFlg = true;
            m_cv.notify_all();
        }
        return m_stopFlg.load();
    }

    // With m_mutex held.
    std::string firstFailure() const
    {
        for (const Job& j : m_arrayJob)
            if (!j.failure.empty())
                return j.failure;
        return {};
    }

    std::vector<Job> m_arrayJob;  // the converted tracks, in disc order
    const unsigned m_nThreads;
    const std::atomic<bool>* m_pCancel;
    std::atomic<bool> m_stopFlg{false};  // also the converters' cancel flag
    mutable std::mutex m_mutex;          // the rings, m_nReading, the jobs' ends and failures
    std::condition_variable m_cv;
    std::size_t m_nReading = 0;  // the first job the reader may still want
    std::mutex m_poolMutex;
    std::atomic<bool> m_startedFlg{false};
    std::unique_ptr<ConversionPool> m_pPool;  // last: its workers are joined first
};

namespace {

// A converted track's sectors from its ring: the sound, then the padding.
class AheadSectorReader : public TrackSectorReader {
public:
    AheadSectorReader(std::shared_ptr<BurnFeed::Ahead> ahead, std::size_t job, AudioTrack track)
        : m_pAhead(std::move(ahead))
        , m_nJob(job)
        , m_track(std::move(track))
    { }

    bool open() override
    {
        if (m_openFlg)
            return true;
        // The in-turn reader's check: the file opens and still converts to the length measured.
        ConvertedSectorReader check(m_track.filePath, m_track.frames(), m_track.silenceBytes);
        if (!check.open()) {
            m_strError = check.error();
            return false;
        }
        m_openFlg = true;
        return true;
    }

    long read(unsigned char* buffer, std::size_t size) override
    {
        if (!m_openFlg && !open())
            return -1;
        const std::uint64_t total = paddedBytes();
        if (m_position >= total || size == 0)
            return 0;
        if (!m_startedFlg) {
            m_pAhead->start();
            m_pAhead->reach(m_nJob);
            m_startedFlg = true;
        }
        const std::uint64_t soundBytes = m_track.frames() * AudioTrack::kFrameBytes;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, total - m_position));
        std::size_t done = 0;
        while (done < want && m_position + done < soundBytes) {
            if (m_nChunkUsed == m_chunk.size()) {
                if (!m_pAhead->next(m_nJob, m_chunk, m_strError))
                    return -1;
                m_nChunkUsed = 0;
            }
            const std::size_t n = std::min({want - done, m_chunk.size() - m_nChunkUsed,
                                            static_cast<std::size_t>(soundBytes - (m_position + done))});
            std::memcpy(buffer + done, m_chunk.data() + m_nChunkUsed, n);
            m_nChunkUsed += n;
            done += n;
        }
        if (done < want)
            std::memset(buffer + done, 0, want - done);
        m_position += want;
        if (m_position >= soundBytes && !m_deliveredFlg) {
            m_deliveredFlg = true;
            m_chunk = std::vector<unsigned char>();
            m_nChunkUsed = 0;
            m_pAhead->delivered(m_nJob);
        }
        return static_cast<long>(want);
    }

    std::uint64_t paddedBytes() const override
    {
        return paddedSize(m_track.frames() * AudioTrack::kFrameBytes + m_track.silenceBytes);
    }
    const std::string& error() const override { return m_strError; }

private:
    std::shared_ptr<BurnFeed::Ahead> m_pAhead;
    std::size_t m_nJob;
    AudioTrack m_track;
    bool m_openFlg = false;
    bool m_startedFlg = false;
    bool m_deliveredFlg = false;
    std::uint64_t m_position = 0;        // bytes delivered so far, padding included
    std::vector<unsigned char> m_chunk;  // the chunk being delivered from
    std::size_t m_nChunkUsed = 0;
    std::string m_strError;
};

}  // namespace

BurnFeed::BurnFeed(const std::vector<AudioTrack>& tracks, unsigned threads, const std::atomic<bool>* cancel)
    : m_arrayTrack(tracks)
    , m_arrayJob(tracks.size(), kNoJob)
{
    if (threads == 0)
        return;
    std::vector<Ahead::Job> jobs;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (!tracks[i].converts)
            continue;
        m_arrayJob[i] = jobs.size();
        Ahead::Job job;
        job.path = tracks[i].filePath;
        job.soundBytes = tracks[i].frames() * AudioTrack::kFrameBytes;
        jobs.push_back(std::move(job));
    }
    if (!jobs.empty())
        m_pAhead = std::make_shared<Ahead>(std::move(jobs), threads, cancel);
}

BurnFeed::~BurnFeed()
{
    stop();
}

std::unique_ptr<SectorSource> BurnFeed::takeReader(std::size_t track)
{
    if (m_arrayJob[track] == kNoJob)
        return TrackSectorReader::forTrack(m_arrayTrack[track]);
    return std::make_unique<AheadSectorReader>(m_pAhead, m_arrayJob[track], m_arrayTrack[track]);
}

void BurnFeed::start()
{
    if (m_pAhead)
        m_pAhead->start();
}

void BurnFeed::waitForWorkers()
{
    if (m_pAhead)
        m_pAhead->waitForWorkers();
}

void BurnFeed::stop()
{
    if (m_pAhead)
        m_pAhead->stop();
}

std::string BurnFeed::failure() const
{
    return m_pAhead ? m_pAhead->failure() : std::string();
}

std::size_t BurnFeed::chunksWaiting() const
{
    return m_pAhead ? m_pAhead->chunksWaiting() : 0;
}

}  // namespace sonnelo
