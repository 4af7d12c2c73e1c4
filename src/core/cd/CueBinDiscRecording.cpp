/*
 * Writes a disc image, a BIN file of sound and the CUE sheet describing it, behind the interface
 * of a disc drive. burn lets one image run at a time and hands it to writeImage, which checks the
 * request, lays out the tracks and picks a way to write them: one after another, or with converted
 * tracks on worker threads. Both ways fill the same layout and publish progress through
 * setProgress. The sheet is written after the sound, and the two files get their final names only
 * when both are complete.
 */
#include "cd/CueBinDiscRecording.h"

#include "audio/AudioSource.h"
#include "audio/ConversionPool.h"
#include "cd/CdImageName.h"
#include "cd/ConvertedSectorReader.h"
#include "cd/CueSheet.h"
#include "cd/PcmSectorReader.h"
#include "cd/TrackSectorReader.h"
#include "platform/TempFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace sonnelo {

namespace {

constexpr std::size_t kChunkBytes = PcmSectorReader::kSectorBytes * 448;  // about 1 MB

std::string systemReason(const std::string& what, const std::string& path, const Result& why)
{
    return what + " " + path + ": " + why.reason();
}

std::string baseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file written under a hidden unique temporary name in its folder and renamed over
// the final name when done; the temporary file goes away unless commit() succeeded.
class PartFile {
public:
    // Creates nothing yet: a dry run builds a PartFile for the BIN and never opens it.
    explicit PartFile(std::string finalPath)
        : m_strFinal(std::move(finalPath))
    { }

    bool open(std::string& error)
    {
        if (Result made = m_temp.Create(m_strFinal); !made) {
            error = systemReason("Cannot create", m_strFinal, made);
            return false;
        }
        return true;
    }

    bool write(const void* data, std::size_t size, std::string& error)
    {
        if (Result written = m_temp.Get()->writeAt(m_nWritten, data, size); !written) {
            error = systemReason("Cannot write", m_temp.Path(), written);
            return false;
        }
        // Moves on only after a successful write. writeAt leaves this offset alone, so one file
        // should be filled by one of the two methods, not both.
        m_nWritten += size;
        return true;
    }

    // Thread-safe: each track's sound has its own place in the file.
    bool writeAt(const void* data, std::size_t size, std::uint64_t offset, std::string& error)
    {
        if (Result written = m_temp.Get()->writeAt(offset, data, size); !written) {
            error = systemReason("Cannot write", m_temp.Path(), written);
            return false;
        }
        return true;
    }

    bool commit(std::string& error)
    {
        // An error reported after the file already has its final name counts as success, since the
        // file is in place.
        if (Result committed = m_temp.Commit(); !committed && !m_temp.Committed()) {
            error = systemReason("Cannot create", m_strFinal, committed);
            return false;
        }
        return true;
    }

private:
    std::string m_strFinal;
    fileio::TempFile m_temp;
    std::uint64_t m_nWritten = 0;  // the next write's offset: the file is written in order
};

// Cuts down, so 999 of 1000 shows 99 and 100 appears only when every byte is counted. A total of 0
// counts as done.
int percentOf(std::uint64_t done, std::uint64_t total)
{
    return total == 0 ? 100 : static_cast<int>(done * 100 / total);
}

}  // namespace

// The list has a single entry, so 0 is the only drive number burn accepts.
std::vector<DiscDrive> CueBinDiscRecording::drives()
{
    return {DiscDrive{"Disc image", "(CUE/BIN)", "", true}};
}

ResultOf<MediaInfo> CueBinDiscRecording::mediaInfo(int drive)
{
    MediaInfo info;
    if (drive != 0)
        return ResultOf<MediaInfo>::success(info);  // no such drive holds no medium
    info.type = "CDR";
    // Blank on every call, because an image is written anew and never appended to.
    info.blank = true;
    info.freeBlocks = kCapacityBlocks;
    return ResultOf<MediaInfo>::success(info);
}

Result CueBinDiscRecording::eject(int)
{
    return Result::failure("The disc image drive has no disc to eject.");
}

Result CueBinDiscRecording::erase(int, const std::atomic<bool>&)
{
    return Result::failure("A disc image cannot be erased.");
}

// Returns a copy taken under the lock, so another thread can ask while burn is updating it.
DiscProgress CueBinDiscRecording::progress() const
{
    std::lock_guard<std::mutex> lock(m_progressMutex);
    return m_progress;
}

void CueBinDiscRecording::setProgress(const DiscProgress& progress)
{
    std::lock_guard<std::mutex> lock(m_progressMutex);
    m_progress = progress;
}

std::string CueBinDiscRecording::binPathFor(const std::string& cuePath)
{
    return cdimage::binPathFor(cuePath);
}

Result CueBinDiscRecording::burn(int drive, const BurnRequest& request, const std::atomic<bool>& cancel)
{
    if (drive != 0)
        return Result::failure("There is no drive " + std::to_string(drive) + ".");
    // A second burn is refused at once instead of waiting. Holding the lock for the whole run also
    // keeps two images from mixing their progress.
    std::unique_lock<std::mutex> run(m_runMutex, std::try_to_lock);
    if (!run.owns_lock())
        return Result::failure("The disc image drive is busy writing another image.");
    Result result = writeImage(request, cancel);
    // Clears the progress after success, failure and cancel alike, while the run lock is still
    // held, so it cannot wipe the progress of a following burn.
    setProgress(DiscProgress{});
    return result;
}

// put appends, so the order of calls here is the layout of the file: for each track its pre-gap,
// then its sound. Any early return leaves the BIN uncommitted.
Result CueBinDiscRecording::writeTracksInTurn(const BurnRequest& request,
                                              const std::vector<CueTrackSpan>& spans,
                                              std::uint64_t totalBytes, const PutBytes& put,
                                              DiscProgress& progress, const std::atomic<bool>& cancel)
{
    const int trackCount = static_cast<int>(request.tracks.size());
    std::vector<unsigned char> buffer(kChunkBytes);
    const std::vector<unsigned char> silence(kChunkBytes, 0);
    std::string error;
    std::uint64_t written = 0;
    for (int i = 0; i < trackCount; ++i) {
        const AudioTrack& audio = request.tracks[static_cast<std::size_t>(i)].audio;
        progress.track = i + 1;
        setProgress(progress);

        // Goes out in pieces of up to 448 sectors, with cancel looked at before each. A pre-gap of
        // 4500 blocks takes ten full pieces and one of 20 sectors.
        for (std::uint64_t left =
                 spans[static_cast<std::size_t>(i)].preGapBlocks * PcmSectorReader::kSectorBytes;
             left > 0;) {
            if (cancel.load())
                return Result::cancelled();
            const std::size_t n = left < kChunkBytes ? static_cast<std::size_t>(left) : kChunkBytes;
            if (!put(silence.data(), n, error))
                return Result::failure(error);
            left -= n;
            written += n;
        }

        // Made and opened only when its track's turn comes, and freed before the next, so one
        // source file is open at a time.
        const std::unique_ptr<TrackSectorReader> reader = TrackSectorReader::forTrack(audio);
        if (!reader->open())
            return Result::failure(reader->error());
        for (;;) {
            if (cancel.load())
                return Result::cancelled();
            const long n = reader->read(buffer.data(), buffer.size());
            if (n < 0)
                return Result::failure(reader->error());
            // The reader ends after its padding, so the next track starts on a sector boundary.
            if (n == 0)
                break;
            if (!put(buffer.data(), static_cast<std::size_t>(n), error))
                return Result::failure(error);
            written += static_cast<std::uint64_t>(n);
            progress.percent = percentOf(written, totalBytes);
            setProgress(progress);
        }
    }

    return Result::success();
}

// Every piece has a fixed offset from the layout, so the order of writing does not matter. Pool
// workers convert and store their tracks while the calling thread writes everything else, then
// waits for them. The calling thread alone touches progress; the workers share only written, stop,
// ended and the failures.
Result CueBinDiscRecording::writeTracksAtOnce(const BurnRequest& request,
                                              const std::vector<CueTrackSpan>& spans,
                                              std::uint64_t totalBytes, const PutBytesAt& putAt,
                                              DiscProgress& progress, const std::atomic<bool>& cancel)
{
    constexpr std::uint64_t kSector = PcmSectorReader::kSectorBytes;
    const std::size_t trackCount = request.tracks.size();
    std::vector<ConversionJob> jobs;
    // Copied tracks have no job, so job numbers and track numbers differ: with tracks 0, 1 and 3
    // converted, job 2 is track 3.
    std::vector<std::size_t> trackOfJob;
    for (std::size_t i = 0; i < trackCount; ++i) {
        const AudioTrack& audio = request.tracks[i].audio;
        if (!audio.converts)
            continue;
        // The check a track's reader makes, for every converted track before any work.
        ConvertedSectorReader check(audio.filePath, audio.frames(), audio.silenceBytes);
        if (!check.open())
            return Result::failure(check.error());
        jobs.push_back(ConversionJob{audio.filePath, AudioTarget{}, false});
        trackOfJob.push_back(i);
    }

    // Set on cancel or on the first failure: every worker ends within a block. A track's
    // first reason is kept, the first track's with one speaks for the image.
    std::atomic<bool> stop{false};
    std::mutex failureMutex;
    // Atomic because the workers and this thread both add to it; it serves only the percentage.
    std::atomic<std::uint64_t> written{0};
    std::vector<std::string> failures(trackCount);
    // A plain array, since atomics can be neither copied nor moved as a vector may require. The
    // loop sets each one explicitly before a worker can use it.
    const std::unique_ptr<std::atomic<bool>[]> ended(new std::atomic<bool>[jobs.size()]);
    for (std::size_t j = 0; j < jobs.size(); ++j)
        ended[j] = false;
    // Called from workers and from this thread. Setting stop also ends the tracks that had no
    // trouble, because one bad track spoils the image.
    const auto failTrack = [&](std::size_t track, const std::string& reason) {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (failures[track].empty())
            failures[track] = reason;
        stop = true;
    };

    // Runs on a worker with a job number. position counts the bytes of this track's sound stored
    // so far and must end at exactly soundBytes; anything after that is padding, left to the
    // calling thread.
    const auto convertTrack = [&](std::size_t job) {
        const std::size_t track = trackOfJob[job];
        const AudioTrack& audio = request.tracks[track].audio;
        const std::uint64_t soundBytes = audio.frames() * AudioTrack::kFrameBytes;
        const std::uint64_t start = spans[track].startBlock * kSector;
        std::uint64_t position = 0;
        std::vector<unsigned char> bytes;
        const ConversionOutcome outcome = convertFile(
            jobs[job],
            [&](const std::int16_t* frames, std::size_t count) {
                const std::size_t n = count * AudioTrack::kFrameBytes;
                if (position + n > soundBytes) {  // never into the next track's place
                    failTrack(track,
                              audioFileMessage(audio.filePath,
                                               "The file has changed since it was added to the disc."));
                    return false;
                }
                bytes.resize(n);
                for (std::size_t i = 0; i < count * 2; ++i) {
                    // The low byte goes first, as the BIN needs: -2 is 0xFFFE and is stored as FE
                    // FF. The unsigned type keeps sign bits out of the shift.
                    const auto v = static_cast<std::uint16_t>(frames[i]);
                    bytes[2 * i] = static_cast<unsigned char>(v & 0xFF);
                    bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
                }
                std::string reason;
                if (!putAt(bytes.data(), n, start + position, reason)) {
                    failTrack(track, reason);
                    return false;
                }
                position += n;
                written += n;
                return true;
            },
            &stop);
        // Other outcomes need nothing here: after a cancel no reason is wanted, and when the
        // callback ended the job it has already recorded its own.
        if (outcome.state == ConversionState::Failed && !outcome.message.empty())
            failTrack(track, outcome.message);
        else if (outcome.state == ConversionState::Finished && position != soundBytes)
            // The converter ends early only when it failed: never burn a silent hole.
            failTrack(track, audioFileMessage(audio.filePath, "The file ends before its sound does."));
        // Set last and after failures too, so that the progress shown while waiting moves past
        // this job.
        ended[job] = true;
    };
    // Declared after everything convertTrack captures by reference, so on the way out the pool is
    // destroyed before any of it.
    ConversionPool pool(jobs.size(), convertTrack, m_nConversionThreads);

    // Meanwhile this thread writes the rest: pre-gaps, the tracks copied as they are and
    // the converted tracks' padding, each at its place.
    const auto report = [&](std::size_t track) {
        // This is where the caller's cancel reaches the workers, which watch only stop. Long work
        // on this thread therefore has to call report regularly.
        if (cancel.load())
            stop = true;
        progress.track = static_cast<int>(track) + 1;
        progress.percent = percentOf(written.load(), totalBytes);
        setProgress(progress);
    };
    std::vector<unsigned char> buffer(kChunkBytes);
    const std::vector<unsigned char> silence(kChunkBytes, 0);
    // Fills the bytes from from up to, but not including, to; an empty range writes nothing. After
    // a failed write stop is set, which ends the loop.
    const auto putSilence = [&](std::size_t track, std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t at = from; at < to && !stop.load();) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(to - at, kChunkBytes));
            std::string reason;
            if (!putAt(silence.data(), n, at, reason))
                failTrack(track, reason);
            at += n;
            written += n;
            report(track);
        }
    };
    for (std::size_t i = 0; i < trackCount && !stop.load(); ++i) {
        const AudioTrack& audio = request.tracks[i].audio;
        const std::uint64_t start = spans[i].startBlock * kSector;
        const std::uint64_t end = (spans[i].startBlock + spans[i].lengthBlocks) * kSector;
        report(i);
        // The pre-gap lies just before startBlock: with startBlock 1000 and 150 blocks of pre-gap,
        // silence goes from byte 1999200 to 2352000.
        putSilence(i, start - spans[i].preGapBlocks * kSector, start);
        if (audio.converts) {
            // Starts where the worker's sound ends. Sound of 441001 frames is 1764004 bytes; in
            // 751 blocks, 2348 bytes of zeros remain.
            putSilence(i, start + audio.frames() * AudioTrack::kFrameBytes, end);
            continue;
        }
        const std::unique_ptr<TrackSectorReader> reader = TrackSectorReader::forTrack(audio);
        if (!reader->open()) {
            failTrack(i, reader->error());
            break;
        }
        for (std::uint64_t at = start; !stop.load();) {
            const long n = reader->read(buffer.data(), buffer.size());
            if (n < 0)
                failTrack(i, reader->error());
            // Leaves the loop both at the track's end and after a failure, before n is used as a
            // size.
            if (n <= 0)
                break;
            std::string reason;
            if (!putAt(buffer.data(), static_cast<std::size_t>(n), at, reason))
                failTrack(i, reason);
            at += static_cast<std::uint64_t>(n);
            written += static_cast<std::uint64_t>(n);
            report(i);
        }
    }
    // While waiting, shows the first track whose conversion has not ended, even if later ones
    // have. With all ended it shows the last track; trackCount - 1 is valid because writeImage
    // refuses an empty list.
    pool.wait([&] {
        std::size_t job = 0;
        while (job < jobs.size() && ended[job].load())
            ++job;
        report(job < jobs.size() ? trackOfJob[job] : trackCount - 1);
    });

    // Looked at before the failures, so a cancelled run reports the cancel even if a track also
    // failed.
    if (cancel.load())
        return Result::cancelled();
    for (const std::string& reason : failures)
        if (!reason.empty())
            return Result::failure(reason);
    return Result::success();
}

// Everything that can be refused from the request alone is refused first, before a file is
// touched. After that the BIN is filled under its temporary name, the sheet is written under its
// own, and the two are renamed.
Result CueBinDiscRecording::writeImage(const BurnRequest& request, const std::atomic<bool>& cancel)
{
    if (request.tracks.empty())
        return Result::failure("There are no tracks to write.");
    // A dry run needs no file name, since it stores nothing.
    if (request.imageCuePath.empty() && !request.simulate)
        return Result::failure("No file was chosen for the disc image.");
    const std::string binPath = binPathFor(request.imageCuePath);
    const std::string binName = baseName(binPath);
    // The cue sheet names the BIN file in double quotes, on one line.
    if (binName.find_first_of("\"\r\n") != std::string::npos)
        return Result::failure("The image name cannot contain a double quote or a line break: " + binName);
    const CueText cdText = CueText::of(request);
    if (const std::string problem = CueSheet::textProblem(cdText); !problem.empty())
        return Result::failure(problem);

    const std::vector<CueTrackSpan> spans = CueSheet::layout(request.tracks);
    const std::uint64_t totalBlocks = CueSheet::imageBlocks(spans);
    // An image of exactly kCapacityBlocks still fits.
    if (totalBlocks > kCapacityBlocks)
        return Result::failure("The tracks need " + std::to_string(totalBlocks) + " blocks; the disc holds " +
                               std::to_string(kCapacityBlocks) + ".");
    const std::uint64_t totalBytes = totalBlocks * PcmSectorReader::kSectorBytes;

    DiscProgress progress;
    progress.phase = DiscProgress::Phase::Preparing;
    progress.trackCount = static_cast<int>(request.tracks.size());
    progress.percent = 0;
    progress.canCancel = true;
    // Preparing stays visible while leftovers are removed and the BIN is created. The Writing
    // phase set next is published by the track writer's first setProgress.
    setProgress(progress);

    // A dry run reads and converts every track as a write would, and stores nothing.
    progress.phase = DiscProgress::Phase::Writing;
    std::string error;
    if (!request.simulate) {
        // The hidden temporaries a killed image left here go; the image replaces them.
        FileSystem& fs = FileSystem::current();
        fileio::TempFile::RemoveLeftovers(fs, request.imageCuePath);
        fileio::TempFile::RemoveLeftovers(fs, binPath);
    }
    PartFile bin(binPath);
    if (!request.simulate && !bin.open(error))
        return Result::failure(error);
    // In a dry run the left side already answers true, so bin, which was never opened, is not
    // used.
    const PutBytes put = [&](const void* data, std::size_t size, std::string& reason) {
        return request.simulate || bin.write(data, size, reason);
    };
    const PutBytesAt putAt = [&](const void* data, std::size_t size, std::uint64_t offset,
                                 std::string& reason) {
        return request.simulate || bin.writeAt(data, size, offset, reason);
    };

    const bool converts = std::any_of(request.tracks.begin(), request.tracks.end(),
                                      [](const DiscTrack& t) { return t.audio.converts; });
    // Without a converted track there is nothing for workers to do, and zero conversion threads
    // also selects the plain way.
    const Result written = converts && m_nConversionThreads > 0
                               ? writeTracksAtOnce(request, spans, totalBytes, putAt, progress, cancel)
                               : writeTracksInTurn(request, spans, totalBytes, put, progress, cancel);
    if (!written)
        return written;

    progress.phase = DiscProgress::Phase::LeadOut;
    // From here on cancel is no longer read, so the progress must stop offering it.
    progress.canCancel = false;
    setProgress(progress);
    if (request.simulate)
        return Result::success();
    PartFile cue(request.imageCuePath);
    const std::string sheet = CueSheet::text(binName, spans, cdText);
    // Writing the sheet before either rename means that a failure here leaves an earlier image of
    // the same name as it was.
    if (!cue.open(error) || !cue.write(sheet.data(), sheet.size(), error))
        return Result::failure(error);
    // The BIN gets its name first, so the new sheet never appears before the sound it refers to.
    if (!bin.commit(error))
        return Result::failure(error);
    if (!cue.commit(error)) {
        // A BIN file without its sheet is no image: take it away again.
        (void)FileSystem::current().removeFile(binPath);
        return Result::failure(error);
    }
    return Result::success();
}

}  // namespace sonnelo
