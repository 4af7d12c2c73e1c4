/*
 * Turns the frames of an open audio source into interleaved 16-bit samples at a target rate and
 * channel count, pulled by the caller in pieces of any size. start checks the request, fixes the
 * exact output length and sets up the buffers; read then copies from a pending block and has it
 * refilled whenever it runs empty. A refill either takes the source's 16-bit samples as they are
 * or goes through floats, an optional fold to mono, an optional resampler and dither. Produced
 * frames count what entered the pending block, delivered frames what the caller received; both run
 * towards the same total. The source is held by pointer, so it must outlive the reads.
 */
#include "audio/AudioConverter.h"

#include "audio/AudioSource.h"
#include "audio/ConversionText.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sonnelo {

namespace {

// Frames per block read from the source: large enough that the resampler and the file
// reads run at full speed, small enough that memory stays a few hundred kilobytes.
constexpr std::size_t kBlockFrames = 16384;

}  // namespace

AudioConverter::~AudioConverter()
{
    if (m_pResampler != nullptr)
        soxr_delete(m_pResampler);
}

Result AudioConverter::start(AudioSource& source, const AudioTarget& target, const ConversionOptions& options)
{
    if (m_pResampler != nullptr)
        soxr_delete(m_pResampler);
    // Null again after the delete, because the destructor and the next start both free whatever
    // this still points to.
    m_pResampler = nullptr;
    m_pSource = nullptr;
    m_dither = TpdfDither{};
    m_exactFlg = m_foldFlg = m_sourceDoneFlg = false;
    m_nProducedFrames = m_nDeliveredFrames = 0;
    m_nWorkFrames = m_nWorkUsed = m_nPendingFrames = m_nPendingUsed = 0;
    // Failed until the setup is complete, so each refusal below leaves a converter whose read
    // delivers nothing.
    m_state = ConversionState::Failed;
    m_strMessage.clear();
    const AudioFormat& format = source.format();
    // Takes the path from the source argument, since m_pSource is still null during the first
    // checks.
    auto refuse = [&](const std::string& reason) {
        m_strMessage = audioFileMessage(source.path(), reason);
        return Result::failure(m_strMessage);
    };
    if (!source.isOpen())
        return refuse("The file is not open.");
    if (target.rate == 0 || (target.channels != 1 && target.channels != 2))
        return refuse("The conversion target must be mono or stereo at a sample rate above zero.");
    if (format.channels > 2)
        return refuse("The file has " + channelsText(format.channels) +
                      "; only mono and stereo files can be converted.");
    if (format.channels == 2 && target.channels == 1 && !options.foldStereoToMono)
        return refuse(
            "The file is stereo and the target is mono; stereo is folded into mono only when asked.");

    m_pSource = &source;
    m_target = target;
    // The copy keeps only a pointer to the cancel flag, so the flag has to live as long as reads
    // go on.
    m_options = options;
    m_exactFlg = convertsExactly(format, target);
    m_foldFlg = format.channels == 2 && target.channels == 1;
    // Folding happens before the resampler and spreading to stereo after it, so mono on either
    // side means only one channel is resampled.
    m_nWorkChannels = m_foldFlg ? 1 : format.channels;
    m_nTotalFrames = convertedFrames(format.frames, format.rate, target.rate);
    m_nSourceFramesLeft = format.frames;
    m_pending.resize(kBlockFrames * target.channels);

    if (format.rate != target.rate) {
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(options.resamplerThreads);
        soxr_error_t error = nullptr;
        m_pResampler =
            soxr_create(format.rate, target.rate, m_nWorkChannels, &error, &io, &quality, &runtime);
        if (m_pResampler == nullptr || error != nullptr) {
            const std::string why = error != nullptr ? error : "unknown error";
            if (m_pResampler != nullptr)
                soxr_delete(m_pResampler);
            m_pResampler = nullptr;
            return refuse("The resampler can not be set up: " + why);
        }
        // The resampler can hand back a little more than the ratio per call.
        const auto outFrames =
            static_cast<std::size_t>(std::ceil(double(kBlockFrames) * target.rate / format.rate)) + 64;
        // From 44100 to 48000 Hz a block of 16384 frames becomes 17832.9, rounded up to 17833,
        // plus 64: room for 17897 frames. m_pending gets the same number of frames because
        // emitFloat copies a whole resampler answer into it without checking its size.
        m_resampled.resize(outFrames * m_nWorkChannels);
        m_pending.resize(outFrames * target.channels);
    }
    if (m_exactFlg)
        m_sourceShorts.resize(kBlockFrames * format.channels);
    else {
        m_sourceFloats.resize(kBlockFrames * format.channels);
        if (m_foldFlg)
            m_workFloats.resize(kBlockFrames);
    }
    m_state = ConversionState::Running;
    // With nothing to deliver, read returns 0 at once and the source is never touched.
    if (m_nTotalFrames == 0)
        m_state = ConversionState::Finished;
    return Result::success();
}

// Returns the frames written to out, which needs room for frames times the target channels. Fewer
// than asked means the end, a cancel or a failure, and the state tells which; frames copied before
// a stop still count. Asking for 20000 with 16384 pending copies those, refills, and takes the
// remaining 3616 from the next block.
std::size_t AudioConverter::read(std::int16_t* out, std::size_t frames)
{
    const std::size_t channels = m_target.channels;
    std::size_t done = 0;
    while (done < frames && m_state == ConversionState::Running) {
        if (m_nPendingUsed == m_nPendingFrames) {
            if (m_nProducedFrames == m_nTotalFrames || !produceBlock())
                break;
            continue;
        }
        const std::size_t take = std::min(frames - done, m_nPendingFrames - m_nPendingUsed);
        std::memcpy(out + done * channels, m_pending.data() + m_nPendingUsed * channels,
                    take * channels * sizeof(std::int16_t));
        m_nPendingUsed += take;
        done += take;
        m_nDeliveredFrames += take;
    }
    // Set in the same call that hands over the last frame, so the caller needs no extra empty read
    // to learn of the end.
    if (m_state == ConversionState::Running && m_nDeliveredFrames == m_nTotalFrames)
        m_state = ConversionState::Finished;
    return done;
}

bool AudioConverter::produceBlock()
{
    m_nPendingFrames = 0;
    m_nPendingUsed = 0;
    // Looked at once per block, so frames already pending still go out before a cancel takes
    // effect. Relaxed order is enough because no other data is passed along with the flag.
    if (m_options.cancel != nullptr && m_options.cancel->load(std::memory_order_relaxed)) {
        m_state = ConversionState::Cancelled;
        return false;
    }
    return m_exactFlg ? produceExact() : produceConverted();
}

// Needs m_pSource, so it serves only the steps after start has accepted the source. The constant
// false lets a caller fail and return in one statement.
bool AudioConverter::fail(const std::string& reason)
{
    m_strMessage = audioFileMessage(m_pSource->path(), reason);
    m_state = ConversionState::Failed;
    return false;
}

// 8- and 16-bit PCM at the target rate: the file's samples as they are.
bool AudioConverter::produceExact()
{
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlockFrames, m_nSourceFramesLeft));
    const std::size_t got = m_pSource->read(m_sourceShorts.data(), want);
    // want never reaches past the declared length, so a short read is an error and not a normal
    // end.
    if (got < want) {
        const std::string why = m_pSource->readError();
        return fail(why.empty() ? "The file ends before the length it declares."
                                : "The file can not be read: " + why);
    }
    m_nSourceFramesLeft -= got;
    if (m_pSource->format().channels == m_target.channels)
        std::memcpy(m_pending.data(), m_sourceShorts.data(), got * m_target.channels * sizeof(std::int16_t));
    else
        for (std::size_t i = 0; i < got; ++i)
            m_pending[2 * i] = m_pending[2 * i + 1] = m_sourceShorts[i];
    m_nPendingFrames = got;
    m_nProducedFrames += got;
    return true;
}

// Reads the next source block as floats into the work buffer, folded to mono if asked.
bool AudioConverter::readFloatBlock()
{
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlockFrames, m_nSourceFramesLeft));
    const std::size_t got = m_pSource->read(m_sourceFloats.data(), want);
    if (got < want) {
        const std::string why = m_pSource->readError();
        return fail(why.empty() ? "The file ends before the length it declares."
                                : "The file can not be read: " + why);
    }
    m_nSourceFramesLeft -= got;
    // Set together with the last block, whose frames are still unused; draining waits until they
    // are consumed too.
    if (m_nSourceFramesLeft == 0)
        m_sourceDoneFlg = true;
    // Halving the sum keeps two full-scale sides within full scale: 1.0 and 0.5 give 0.75.
    if (m_foldFlg)
        for (std::size_t i = 0; i < got; ++i)
            m_workFloats[i] = 0.5f * (m_sourceFloats[2 * i] + m_sourceFloats[2 * i + 1]);
    m_nWorkFrames = got;
    m_nWorkUsed = 0;
    return true;
}

bool AudioConverter::produceConverted()
{
    // Repeats because the resampler may swallow a whole block and return no frames, while read
    // expects a successful refill to bring some.
    while (m_nPendingFrames == 0 && m_nProducedFrames < m_nTotalFrames) {
        // The resampler may take only part of a block; the rest stays in the work buffer, and a
        // new block is read only once it is used up.
        if (m_nWorkUsed == m_nWorkFrames && !m_sourceDoneFlg && !readFloatBlock())
            return false;
        const float* work = m_foldFlg ? m_workFloats.data() : m_sourceFloats.data();
        if (m_pResampler == nullptr) {  // same rate: the block only needs its 16 bits
            emitFloat(work + m_nWorkUsed * m_nWorkChannels, m_nWorkFrames - m_nWorkUsed);
            m_nWorkUsed = m_nWorkFrames;
            continue;
        }
        const std::size_t capacity = m_resampled.size() / m_nWorkChannels;
        std::size_t consumed = 0, made = 0;
        soxr_error_t error = nullptr;
        // A call that takes input may hand back nothing yet (the filter's delay holds more
        // than a short file's output); only an empty answer to the drain means the end.
        const bool draining = m_nWorkUsed == m_nWorkFrames;
        if (!draining)
            error = soxr_process(m_pResampler, work + m_nWorkUsed * m_nWorkChannels,
                                 m_nWorkFrames - m_nWorkUsed, &consumed, m_resampled.data(), capacity, &made);
        else  // the source is done: drain what the resampler still holds
            error = soxr_process(m_pResampler, nullptr, 0, nullptr, m_resampled.data(), capacity, &made);
        if (error != nullptr)
            return fail(std::string("The resampler failed: ") + error);
        // Stays unchanged while draining, as consumed is then still 0.
        m_nWorkUsed += consumed;
        if (draining && made == 0) {
            finish();  // drained: silence makes up the exact length
            break;
        }
        emitFloat(m_resampled.data(), made);
    }
    return true;
}

// Dithers work-channel frames to 16 bits into m_pending, spreading mono to stereo and
// keeping no frame beyond the exact total.
void AudioConverter::emitFloat(const float* frames, std::size_t count)
{
    // Surplus frames are dropped for good: with 100 still wanted and 164 made, 100 are kept, and
    // the produced count then equals the total, which ends the loop in produceConverted.
    count = std::min(count, framesStillWanted());
    std::int16_t* out = m_pending.data() + m_nPendingFrames * m_target.channels;
    if (m_nWorkChannels == m_target.channels) {
        const std::size_t samples = count * m_target.channels;
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = m_dither.quantise(frames[i]);
    } else {  // mono to stereo: one dithered value on both sides keeps the image centred
        for (std::size_t i = 0; i < count; ++i)
            out[2 * i] = out[2 * i + 1] = m_dither.quantise(frames[i]);
    }
    m_nPendingFrames += count;
    m_nProducedFrames += count;
}

// The resampler gave all it had short of the exact length: pad with silence.
void AudioConverter::finish()
{
    // Padding is limited to the room in the pending block, so a longer gap is filled over several
    // refills.
    const std::size_t capacity = m_pending.size() / m_target.channels;
    const std::size_t count = std::min(capacity - m_nPendingFrames, framesStillWanted());
    std::fill_n(m_pending.data() + m_nPendingFrames * m_target.channels, count * m_target.channels,
                std::int16_t(0));
    m_nPendingFrames += count;
    m_nProducedFrames += count;
}

}  // namespace sonnelo
