/*
 * Writes a list of audio tracks to a CUE/BIN pair while posing as disc drive 0. burn() lets one
 * run in at a time and hands over to writeImage(), which checks the request, lays the tracks out,
 * streams silence for the gaps and converted sectors into one BIN, and derives the sheet from the
 * same layout. Both files go through PartFile, so no new file stands under a final name until the
 * commits at the end. Progress sits behind its own mutex, so another thread can poll it while a
 * burn runs.
 */
#include "linux/CueBinDiscRecording.h"

#include "cd/CdImageName.h"
#include "fileio/TempFile.h"
#include "linux/CueSheet.h"
#include "linux/PcmSectorReader.h"
#include "linux/TrackSectorReader.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace sonnelo {

namespace {

// A whole number of sectors, 2352 * 448 = 1,053,696 bytes, so a full buffer never ends inside a
// sector.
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
        // Needs a successful open() first. The offset moves on only after a full success, so a
        // failed block leaves it where it was.
        if (Result written = m_temp.Get()->writeAt(m_nWritten, data, size); !written) {
            error = systemReason("Cannot write", m_temp.Path(), written);
            return false;
        }
        m_nWritten += size;
        return true;
    }

    bool commit(std::string& error)
    {
        // A failed Commit() is an error only while Committed() is false; a problem reported after
        // that point does not fail the image.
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

int percentOf(std::uint64_t done, std::uint64_t total)
{
    // Multiplies before dividing, as done / total alone would stay 0 until the end; the division
    // rounds down, so 999 of 1000 is 99. A total of 0 counts as finished and avoids a division by
    // zero.
    return total == 0 ? 100 : static_cast<int>(done * 100 / total);
}

}  // namespace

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

DiscProgress CueBinDiscRecording::progress() const
{
    // The copy to return is made before the lock goes, so the caller gets one consistent state and
    // not a mix of two.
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
    // try_to_lock turns a second caller away at once, where a plain lock would make it wait for
    // the whole image.
    std::unique_lock<std::mutex> run(m_runMutex, std::try_to_lock);
    if (!run.owns_lock())
        return Result::failure("The disc image drive is busy writing another image.");
    Result result = writeImage(request, cancel);
    // Reset on success, failure and cancel alike, and while m_runMutex is still held, so it cannot
    // wipe the progress of a next burn.
    setProgress(DiscProgress{});
    return result;
}

Result CueBinDiscRecording::writeImage(const BurnRequest& request, const std::atomic<bool>& cancel)
{
    if (request.tracks.empty())
        return Result::failure("There are no tracks to write.");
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
    // Gaps count too, as this is the end of the last span. The capacity check comes before any
    // file is created, so a request that is too long leaves the disk alone.
    const std::uint64_t totalBlocks = CueSheet::imageBlocks(spans);
    if (totalBlocks > kCapacityBlocks)
        return Result::failure("The tracks need " + std::to_string(totalBlocks) + " blocks; the disc holds " +
                               std::to_string(kCapacityBlocks) + ".");
    const std::uint64_t totalBytes = totalBlocks * PcmSectorReader::kSectorBytes;
    const int trackCount = static_cast<int>(request.tracks.size());

    DiscProgress progress;
    progress.phase = DiscProgress::Phase::Preparing;
    progress.trackCount = trackCount;
    progress.percent = 0;
    progress.canCancel = true;
    setProgress(progress);

    // A dry run reads and converts every track as a write would, and stores nothing.
    std::string error;
    // Built for a dry run too, but never opened there; put() then reports success without touching
    // it.
    PartFile bin(binPath);
    if (!request.simulate && !bin.open(error))
        return Result::failure(error);
    const auto put = [&](const void* data, std::size_t size) {
        return request.simulate || bin.write(data, size, error);
    };

    std::vector<unsigned char> buffer(kChunkBytes);
    const std::vector<unsigned char> silence(kChunkBytes, 0);
    std::uint64_t written = 0;
    progress.phase = DiscProgress::Phase::Writing;
    for (int i = 0; i < trackCount; ++i) {
        const AudioTrack& audio = request.tracks[static_cast<std::size_t>(i)].audio;
        progress.track = i + 1;
        setProgress(progress);

        for (std::uint64_t left =
                 spans[static_cast<std::size_t>(i)].preGapBlocks * PcmSectorReader::kSectorBytes;
             left > 0;) {
            if (cancel.load())
                return Result::cancelled();
            // A gap of 600 blocks is 1,411,200 bytes and goes out as 1,053,696 and then 357,504.
            const std::size_t n = left < kChunkBytes ? static_cast<std::size_t>(left) : kChunkBytes;
            if (!put(silence.data(), n))
                return Result::failure(error);
            left -= n;
            written += n;
        }

        // Made anew for each track and destroyed at the end of the pass, so at most one reader
        // exists at a time.
        const std::unique_ptr<TrackSectorReader> reader = TrackSectorReader::forTrack(audio);
        if (!reader->open())
            return Result::failure(reader->error());
        for (;;) {
            if (cancel.load())
                return Result::cancelled();
            // Negative is an error, 0 the end of the track, and anything else the number of bytes
            // placed in buffer.
            const long n = reader->read(buffer.data(), buffer.size());
            if (n < 0)
                return Result::failure(reader->error());
            if (n == 0)
                break;
            if (!put(buffer.data(), static_cast<std::size_t>(n)))
                return Result::failure(error);
            written += static_cast<std::uint64_t>(n);
            progress.percent = percentOf(written, totalBytes);
            setProgress(progress);
        }
    }

    progress.phase = DiscProgress::Phase::LeadOut;
    // cancel is no longer looked at from here on, so the offer to cancel is withdrawn first.
    progress.canCancel = false;
    setProgress(progress);
    if (request.simulate)
        return Result::success();
    PartFile cue(request.imageCuePath);
    const std::string sheet = CueSheet::text(binName, spans, cdText);
    if (!cue.open(error) || !cue.write(sheet.data(), sheet.size(), error))
        return Result::failure(error);
    // The BIN takes its final name first, so a new sheet never stands there before the data it
    // names. If this fails, the unfinished sheet goes away with cue.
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
