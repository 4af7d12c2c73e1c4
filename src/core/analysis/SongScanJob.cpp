/*
 * Peaks for a song's sources are gathered here one file at a time, from the cache or by reading
 * the file, with progress counted in bytes. A first pass stats every requested name to size the
 * progress range, and a second pass hands each finished or failed source to the ready callback.
 * Both passes share the stat results by index, and the running byte count carries from one source
 * to the next. Each run of the job builds a new SongScan, so no counts survive into another run.
 */
#include "analysis/SongScanJob.h"

#include "analysis/PeakCache.h"
#include "platform/FileSystem.h"
#include "recorder/RecorderLayout.h"

namespace sonnelo {

namespace {

class SongScan {
public:
    SongScan(FileSystem& fs, PeakCache& cache, const SourceReady& ready, JobContext& context)
        : m_fs(fs)
        , m_cache(cache)
        , m_ready(ready)
        , m_context(context)
    { }

    SongScanReport run(const SongScanRequest& request)
    {
        std::vector<ResultOf<FileInfo>> infos;
        infos.reserve(request.sourceFiles.size());
        std::uint64_t total = 0;
        for (const std::string& name : request.sourceFiles) {
            infos.push_back(m_fs.stat(request.song.file(name), Links::Refuse));
            // A source whose stat failed adds nothing to the range; its reason is kept in infos
            // and reported when its turn comes.
            if (infos.back())
                total += infos.back().value().size;
        }
        m_context.progress.setProgressRange(0, static_cast<double>(total));
        for (std::size_t i = 0; i < request.sourceFiles.size(); ++i) {
            if (m_context.cancel.load()) {
                m_report.cancelled = true;
                break;
            }
            scanOne(request, request.sourceFiles[i], infos[i]);
            // scanOne returns nothing, so a cancel during a read comes back through the report's
            // flag.
            if (m_report.cancelled)
                break;
        }
        return m_report;
    }

private:
    // The callback still gets a failed source, with null peaks and the bare reason; only the
    // report's line carries the file name in front.
    void fail(ScannedSource& done, std::string problem)
    {
        done.problem = std::move(problem);
        m_report.problems.push_back(done.fileName + ": " + done.problem);
        m_ready(done);
    }

    void scanOne(const SongScanRequest& request, const std::string& name, const ResultOf<FileInfo>& stat)
    {
        ScannedSource done;
        done.fileName = name;
        if (!layout::isPlainFileName(name))
            return fail(done, "The source is not a file of the song folder.");
        if (!stat)
            return fail(done, "The source file can not be opened.\n" + stat.reason());
        const FileInfo& info = stat.value();
        if (info.link)
            return fail(done,
                        "The source is a symbolic link; sources are not followed out of the song folder.");
        if (info.type != EntryType::RegularFile)
            return fail(done, "The source is not a regular file.");

        // The same path string goes to load and store, so a later scan looks under the name this
        // one wrote.
        const std::string volumePath = request.song.name() + "/" + name;
        if (auto cached = m_cache.load(volumePath, info, request.bucketFrames)) {
            done.peaks = std::make_shared<const Peaks>(std::move(*cached));
            done.fromCache = true;
            ++m_report.fromCache;
            m_done += info.size;
            m_context.progress.setProgressValue(static_cast<double>(m_done));
            m_ready(done);
            return;
        }
        // With sources of 100 and 300 bytes and the first one done, before is 100 and the second
        // moves progress from 100 to 400.
        const std::uint64_t before = m_done;
        const std::function<void(std::uint64_t)> progress = [&](std::uint64_t bytes) {
            m_context.progress.setProgressValue(static_cast<double>(before + bytes));
        };
        PeakRead read = readPeaks(m_fs, request.song.file(name), request.bucketFrames, m_buffer,
                                  &m_context.cancel, &progress);
        // Advanced before the outcome is looked at, so a failed read still uses up its share of
        // the range.
        m_done = before + info.size;
        // A source cut off by a cancel is neither a problem nor passed to the callback.
        if (read.outcome == PeakRead::Outcome::Cancelled) {
            m_report.cancelled = true;
            return;
        }
        if (read.outcome == PeakRead::Outcome::Failed)
            return fail(done, read.problem);
        ++m_report.read;
        // The store must come before the move below, which empties read.peaks. Its failure is only
        // noted, and the source still counts as read.
        const Result stored = m_cache.store(volumePath, info, read.peaks);
        if (!stored)
            m_report.cacheProblems.push_back(name + ": " + stored.reason());
        done.peaks = std::make_shared<const Peaks>(std::move(read.peaks));
        m_context.progress.setProgressValue(static_cast<double>(m_done));
        m_ready(done);
    }

    FileSystem& m_fs;
    PeakCache& m_cache;
    const SourceReady& m_ready;
    JobContext& m_context;
    SongScanReport m_report;
    std::uint64_t m_done = 0;            // bytes of the sources done
    std::vector<std::int16_t> m_buffer;  // the reads of every source
};

}  // namespace

Job<SongScanRequest, SongScanReport> songScanJob(FileSystem& fs, PeakCache& cache, SourceReady ready)
{
    // The file system and the cache are held by reference and must outlive the job; the callback
    // is owned by it.
    return [&fs, &cache, ready = std::move(ready)](const SongScanRequest& request, JobContext& context) {
        SongScan scan(fs, cache, ready, context);
        return scan.run(request);
    };
}

}  // namespace sonnelo
