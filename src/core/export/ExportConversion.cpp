#include "export/ExportConversion.h"

#include "audio/AudioConverter.h"
#include "audio/AudioSource.h"
#include "export/ExportPlan.h"
#include "wave/CWave.h"

#include <algorithm>
#include <vector>

namespace sonnelo {

namespace {

// Frames per block pulled from the converter: progress and cancel at this granularity.
constexpr std::size_t kConvertBlockFrames = 16384;

}  // namespace

ConvertedWrite convertTrackFile(FileSystem& fs, CWave& out, const ExportSource& source,
                                const std::atomic<bool>& cancel,
                                const std::function<void(std::uint64_t written)>& progress,
                                std::string& reason)
{
    AudioSource audio(&fs);
    const Result opened = audio.open(source.path);
    if (!opened) {
        reason = opened.reason();
        return ConvertedWrite::SourceFailed;
    }
    AudioConverter converter;
    ConversionOptions options;
    options.cancel = &cancel;
    const Result started = converter.start(audio, AudioTarget{source.songRate, 1}, options);
    if (!started) {
        reason = started.reason();
        return ConvertedWrite::SourceFailed;
    }
    // The samples go right after the header CreateFile wrote, in the file's little-endian
    // order (the machine's own on the platforms built for).
    std::vector<std::int16_t> block(kConvertBlockFrames);
    std::uint64_t written = 0;
    for (;;) {
        const std::size_t n = converter.read(block.data(), block.size());
        if (n > 0) {
            const auto bytes = static_cast<std::uint32_t>(n * 2);
            if (out.WriteFile(block.data(), bytes) != bytes)
                return ConvertedWrite::WriteFailed;
            written += bytes;
            progress(std::min(written, source.outBytes));
        }
        if (n < block.size())
            break;
    }
    switch (converter.state()) {
    case ConversionState::Cancelled:
        return ConvertedWrite::Cancelled;
    case ConversionState::Failed:
        reason = converter.message();
        return ConvertedWrite::SourceFailed;
    default:
        break;
    }
    if (written != source.outBytes) {
        reason = audioFileMessage(source.path, "the file changed since it was checked");
        return ConvertedWrite::SourceFailed;
    }
    // What is still buffered lands, and the data size is fitted to it; a failure of
    // either is a failed write, not a file with a wrong size.
    if (!out.WriteData(nullptr, 0, static_cast<std::uint32_t>(written)) ||
        out.GetChunkSize(CWave::kKindData) != written)
        return ConvertedWrite::WriteFailed;
    return ConvertedWrite::Done;
}

}  // namespace sonnelo
