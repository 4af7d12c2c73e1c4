#pragma once

#include "audio/AudioFormat.h"
#include "audio/TpdfDither.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct soxr;  // libsoxr's resampler, kept out of this header

namespace sonnelo {

class AudioSource;

struct ConversionOptions {
    // A stereo source is refused by a mono target unless the caller asks for the fold
    // (left and right averaged): losing the image must be a choice, never a default.
    bool foldStereoToMono = false;
    // Checked before every block; a set flag ends the conversion as Cancelled.
    const std::atomic<bool>* cancel = nullptr;
    // Threads the resampler may use; 0 leaves it to OMP_NUM_THREADS. One by default: a
    // second thread for stereo measured no faster on the benchmark, and one thread spawns
    // no OpenMP pool inside the application.
    unsigned resamplerThreads = 1;
};

enum class ConversionState { Running, Finished, Cancelled, Failed };

// Streams an open AudioSource to 16-bit PCM at the target's rate and channel count, in
// blocks the caller pulls (a CD image writer, a burn source, a WAV writer), with bounded
// memory whatever the length.
//
// * A rate that differs goes through libsoxr at its very high quality (SOXR_VHQ).
// * Samples wider than 16 bits, floats, or resampled output are reduced to 16 bits with
//   TPDF dither. An 8- or 16-bit PCM source at the target rate is copied exactly, sample
//   for sample (8-bit widened by 256), with no dither.
// * A mono source feeds both channels of a stereo target with identical samples.
// * Exactly convertedFrames(source frames, source rate, target rate) frames come out:
//   the resampler's tail is trimmed, or silence pads a short end.
class AudioConverter {
public:
    AudioConverter() = default;
    ~AudioConverter();
    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    // Prepares the conversion of the source (which must stay open and unread by others
    // until the conversion ends). Refuses, with a message, what can not be converted:
    // a stereo source to a mono target without foldStereoToMono, more than two channels,
    // a target that is neither mono nor stereo.
    Result start(AudioSource& source, const AudioTarget& target,
                                    const ConversionOptions& options = {});

    // Writes up to frames interleaved 16-bit frames; returns how many. Fewer than asked
    // only when the conversion ends (finished, cancelled or failed: see state()).
    std::size_t read(std::int16_t* out, std::size_t frames);

    ConversionState state() const { return m_state; }
    // Why a conversion failed or was refused; "" otherwise.
    const std::string& message() const { return m_strMessage; }

    // Progress as amounts: frames delivered so far of the exact total.
    std::uint64_t totalFrames() const { return m_nTotalFrames; }
    std::uint64_t deliveredFrames() const { return m_nDeliveredFrames; }

    bool resamples() const { return m_pResampler != nullptr; }
    bool dithers() const { return !m_exactFlg; }

private:
    bool produceBlock();
    bool produceExact();
    bool produceConverted();
    bool readFloatBlock();
    void emitFloat(const float* frames, std::size_t count);
    void finish();
    bool fail(const std::string& reason);
    std::size_t framesStillWanted() const
    {
        return static_cast<std::size_t>(m_nTotalFrames - m_nProducedFrames);
    }

    AudioSource* m_pSource = nullptr;
    AudioTarget m_target;
    ConversionOptions m_options;
    soxr* m_pResampler = nullptr;
    TpdfDither m_dither;

    bool m_exactFlg = false;
    bool m_foldFlg = false;
    bool m_sourceDoneFlg = false;
    std::uint16_t m_nWorkChannels = 0;  // channels between reading and spreading to stereo

    std::uint64_t m_nTotalFrames = 0;
    std::uint64_t m_nProducedFrames = 0;  // into m_pending
    std::uint64_t m_nDeliveredFrames = 0;
    std::uint64_t m_nSourceFramesLeft = 0;

    std::vector<std::int16_t> m_sourceShorts;
    std::vector<float> m_sourceFloats;
    std::vector<float> m_workFloats;  // the block after folding
    std::size_t m_nWorkFrames = 0;
    std::size_t m_nWorkUsed = 0;  // frames of m_workFloats the resampler has taken
    std::vector<float> m_resampled;
    std::vector<std::int16_t> m_pending;  // target frames ready for read()
    std::size_t m_nPendingFrames = 0;
    std::size_t m_nPendingUsed = 0;

    ConversionState m_state = ConversionState::Failed;
    std::string m_strMessage;
};

}  // namespace sonnelo
