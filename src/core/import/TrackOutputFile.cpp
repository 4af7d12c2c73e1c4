/*
 * Writes one track's file through temporary files and puts it in place when it is complete. The
 * calls run in order: create opens the temporary WAV, the samples go in through wave(), closeWave
 * finishes it, and commit renames it or first encodes it to FLAC in a second temporary file.
 * discard drops whatever is still temporary. After a crash, restoreMissing and removeLeftovers go
 * through the track names of a folder and use the same two completeness tests to tell a finished
 * file from a torn one.
 */
#include "import/TrackOutputFile.h"

#include "audio/AudioFileWriter.h"
#include "audio/AudioSource.h"
#include "recorder/RecorderLayout.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace sonnelo {

namespace {

// Frames decoded or encoded per step, which is also how often a cancel is noticed and progress is
// reported while encoding.
constexpr std::size_t kEncodeFrames = 1u << 16;

std::string fileMessage(const std::string& path, const std::string& reason)
{
    return "file : " + path + "\n" + reason;
}

fileio::TempFile tempOn(FileSystem* fs)
{
    return fs != nullptr ? fileio::TempFile(*fs) : fileio::TempFile();
}

}  // namespace

TrackOutputFile::TrackOutputFile(const std::string& folder, int track, ImportFormat format, FileSystem* fs)
    : m_pFs(fs)
    , m_strFinalPath(pathOf(folder, track, format))
    , m_format(format)
    , m_wavTemp(tempOn(fs))
    , m_flacTemp(tempOn(fs))
    , m_wave(fs)
{ }

std::string TrackOutputFile::pathOf(const std::string& folder, int track, ImportFormat format)
{
    return layout::trackFilePath(folder, track, format == ImportFormat::Wav16 ? "wav" : "flac");
}

bool TrackOutputFile::isWholeWave(const FileSystem& fs, const std::string& path)
{
    // Our writer sets both sizes when it closes the file, the data chunk last: a torn or
    // unsynced copy has them still zero, or not matching the file's length.
    const ResultOf<std::unique_ptr<File>> opened =
        const_cast<FileSystem&>(fs).openFile(path, OpenMode::Read, Links::Refuse);
    if (!opened)
        return false;
    File& file = *opened.value();
    const ResultOf<std::uint64_t> size = file.size();
    // 44 bytes is the smallest plain PCM WAV: 12 of RIFF header, 24 of format chunk and 8 of data
    // chunk header.
    if (!size || size.value() < 44)
        return false;
    const auto le32 = [](const unsigned char* p) {
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    };
    unsigned char head[12];
    const ResultOf<std::size_t> got = file.readAt(0, head, sizeof head);
    // The RIFF size leaves out its own first 8 bytes: a file of 1044 bytes must say 1036.
    if (!got || got.value() != sizeof head || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0 || std::uint64_t{le32(head + 4)} + 8 != size.value())
        return false;
    for (std::uint64_t at = 12; at + 8 <= size.value();) {
        unsigned char chunk[8];
        const ResultOf<std::size_t> read = file.readAt(at, chunk, sizeof chunk);
        if (!read || read.value() != sizeof chunk)
            return false;
        const std::uint64_t body = le32(chunk + 4);
        // The data chunk must end exactly at the file's end. With its header at 36 and a body of
        // 1000, 36 + 8 + 1000 gives 1044. Any chunk after it makes the test fail.
        if (std::memcmp(chunk, "data", 4) == 0)
            return at + 8 + body == size.value();
        // RIFF chunks are padded to an even length, so a body of 5 moves on by 14 bytes. The step
        // is at least 8, so the loop ends even on empty chunks.
        at += 8 + body + (body & 1u);
    }
    return false;
}

bool TrackOutputFile::isWholeFlac(const FileSystem& fs, const std::string& path)
{
    // The encoder writes the stream's length into its header when it closes; a copy cut
    // short or never synced does not decode to that length. An assembled WAV under a
    // FLAC's temporary name is no FLAC.
    FileSystem& files = const_cast<FileSystem&>(fs);
    {
        const ResultOf<std::unique_ptr<File>> opened = files.openFile(path, OpenMode::Read, Links::Refuse);
        char magic[4] = {};
        if (!opened)
            return false;
        const ResultOf<std::size_t> got = opened.value()->readAt(0, magic, sizeof magic);
        if (!got || got.value() != sizeof magic || std::memcmp(magic, "fLaC", 4) != 0)
            return false;
    }
    AudioSource source(&files);
    // A FLAC header may give 0 for an unknown length. Such a file is refused, as there is nothing
    // to compare the decoded count with.
    if (!source.open(path) || !source.refusal().empty() || source.format().frames == 0)
        return false;
    const std::uint64_t frames = source.format().frames;
    // Samples are interleaved, so the block holds a full read for every channel, while read counts
    // frames.
    std::vector<std::int16_t> block(std::size_t{kEncodeFrames} * source.format().channels);
    std::uint64_t decoded = 0;
    for (std::size_t got; (got = source.read(block.data(), kEncodeFrames)) > 0;)
        decoded += got;
    // Both checks are needed: the count catches a short stream, and the error text catches damage
    // reported by the decoder.
    return decoded == frames && source.readError().empty();
}

namespace {

// Each track file's kind with the test that tells a whole one.
using WholeTest = bool (*)(const FileSystem&, const std::string&);
// Restoring and removing both run over this table, so a format is judged by the same test in each.
// A new format needs a row here to be covered by either.
constexpr struct {
    ImportFormat format;
    WholeTest isWhole;
} kTrackFileKinds[] = {
    {ImportFormat::Wav16, &TrackOutputFile::isWholeWave},
    {ImportFormat::Flac, &TrackOutputFile::isWholeFlac},
};

}  // namespace

void TrackOutputFile::restoreMissing(const std::string& folder, FileSystem* fs)
{
    FileSystem& files = fs != nullptr ? *fs : FileSystem::current();
    // Each track is tried in both formats, whatever the current import uses. A result is ignored
    // so that one failed restore does not keep the others from being tried.
    for (int track = 1; track <= layout::kTrackCount; ++track)
        for (const auto& kind : kTrackFileKinds)
            static_cast<void>(fileio::TempFile::RestoreOrphan(
                files, pathOf(folder, track, kind.format),
                [&files, &kind](const std::string& path) { return kind.isWhole(files, path); }));
}

void TrackOutputFile::removeLeftovers(const std::string& folder, FileSystem* fs)
{
    FileSystem& files = fs != nullptr ? *fs : FileSystem::current();
    for (int track = 1; track <= layout::kTrackCount; ++track)
        for (const auto& kind : kTrackFileKinds)
            fileio::TempFile::RemoveLeftovers(
                files, pathOf(folder, track, kind.format),
                [&files, &kind](const std::string& path) { return kind.isWhole(files, path); });
}

Result TrackOutputFile::create(std::uint32_t rate)
{
    // Kept for encodeFlac, which needs the rate again when it creates the FLAC.
    m_rate = rate;
    // The WAV's temporary name is that of the final file: for FLAC a whole assembled WAV
    // that a crash leaves while encoding is a FLAC leftover, never a trNN.wav that
    // restoreMissing would put in place.
    if (Result made = m_wavTemp.Create(m_strFinalPath); !made)
        return made;
    // The wave writes into the temporary file, which stays open for the sync and rename.
    if (!m_wave.CreateOnFile(*m_wavTemp.Get(), m_strFinalPath, 1, 16, rate)) {
        const Result why = m_wave.GetSystemError();
        m_wavTemp.Discard();
        // The wave can fail without a system error. Returning its ok result as it stands would
        // tell the caller that the file was created.
        return why.ok() ? Result::failure("the header could not be written") : why;
    }
    return Result::success();
}

// Must come before commit: the header sizes are set on closing, and the encoder reads the
// temporary WAV back by its path.
bool TrackOutputFile::closeWave()
{
    return m_wave.CloseFile();
}

Result TrackOutputFile::commit(const std::function<void(std::uint64_t)>& progress,
                               const std::atomic<bool>& cancel)
{
    fileio::TempFile* done = &m_wavTemp;
    if (m_format == ImportFormat::Flac) {
        // A failed or cancelled encode returns before anything is renamed, so the file under the
        // final name is untouched.
        if (Result encoded = encodeFlac(progress, cancel); !encoded)
            return encoded;
        done = &m_flacTemp;
    }
    if (Result committed = done->Commit(); !committed) {
        // Commit can fail before or after the rename. Before it, the import has failed; after it,
        // the new file is already in place, so the call succeeds and the missing folder sync is
        // only flagged.
        if (!done->Committed())
            return Result::failure(
                fileMessage(m_strFinalPath, "The new file can not be put in place.\n" + committed.reason()));
        m_folderSyncFailedFlg = true;
    }
    // The assembled WAV of a FLAC import has served its purpose.
    m_wavTemp.Discard();
    return Result::success();
}

Result TrackOutputFile::encodeFlac(const std::function<void(std::uint64_t)>& progress,
                                   const std::atomic<bool>& cancel)
{
    AudioSource source(m_pFs);
    if (Result opened = source.open(m_wavTemp.Path()); !opened)
        return opened;
    if (Result made = m_flacTemp.Create(m_strFinalPath); !made)
        return Result::failure(fileMessage(m_strFinalPath, made.reason()));
    AudioFileWriter writer(m_pFs);
    if (Result made = writer.createOnFile(*m_flacTemp.Get(), m_strFinalPath, AudioFileKind::Flac, m_rate, 1);
        !made)
        return made;
    // The track is mono, so one sample is one frame and the buffer holds a full read.
    std::vector<std::int16_t> frames(kEncodeFrames);
    std::uint64_t encoded = 0;
    for (;;) {
        if (cancel.load())
            return Result::cancelled();
        const std::size_t got = source.read(frames.data(), frames.size());
        if (got == 0)
            break;
        if (Result written = writer.write(frames.data(), got); !written)
            return written;
        encoded += got;
        if (progress)
            progress(encoded);
    }
    // A read of 0 means either the end or an error. Without this check a read error would pass for
    // the end, and a shortened FLAC would be put in place.
    if (const std::string why = source.readError(); !why.empty())
        return Result::failure(fileMessage(m_wavTemp.Path(), "The assembled track can not be read.\n" + why));
    // Closing writes the stream's length into the header, so its result decides whether the FLAC
    // may be committed.
    return writer.close();
}

void TrackOutputFile::discard()
{
    // The wave writes into the temporary WAV, so it is closed before that file is discarded. Its
    // result does not matter here, as the samples are being dropped.
    if (m_wave.IsOpen())
        m_wave.CloseFile();
    m_flacTemp.Discard();
    m_wavTemp.Discard();
}

}  // namespace sonnelo
