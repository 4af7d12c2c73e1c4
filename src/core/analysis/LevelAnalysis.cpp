/*
 * Measures the levels of audio files, either on their own samples or on the stream a CD conversion
 * delivers. measureFile opens the source and hands it to one of two read loops, which feed a
 * LoudnessMeter block by block. A single FileLevels travels by value through these steps, and
 * measured is set only once the stream has been read through. levelAnalysisJob does this for the
 * requested paths in turn; a file that fails is reported and the run goes on, while a cancelled
 * one ends it.
 */
#include "analysis/LevelAnalysis.h"

#include "audio/AudioConverter.h"
#include "audio/AudioSource.h"
#include "platform/CdAudioFormat.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <algorithm>
#include <vector>

namespace sonnelo {

namespace {

// About 0.37 seconds of audio at 44100 Hz, which is also how much is read between two progress
// calls.
constexpr std::size_t kBlockFrames = 16384;

// The last line of a message that names the file first ("file : PATH", then the reason).
std::string reasonOf(const std::string& message)
{
    // A message without a newline is taken whole; "file : PATH", newline, "The file ends early."
    // comes out as "the file ends early".
    const std::size_t newline = message.find_last_of('\n');
    std::string reason = newline == std::string::npos ? message : message.substr(newline + 1);
    // A sentence of the product's ("The file ends ...") becomes a clause.
    if (!reason.empty() && reason.back() == '.')
        reason.pop_back();
    // A capital followed by another capital is left alone, so a reason that opens with an
    // abbreviation such as "PCM" keeps its spelling.
    if (reason.size() > 1 && reason[0] >= 'A' && reason[0] <= 'Z' && !(reason[1] >= 'A' && reason[1] <= 'Z'))
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    return reason;
}

// Works on a copy of what was filled in so far, so a failed result still carries its path and any
// rate and channels already known, with measured left false.
FileLevels failed(FileLevels levels, const std::string& reason)
{
    levels.reason = reason;
    return levels;
}

// The reason stays empty: callers tell a cancelled file from a failed one by the flag.
FileLevels cancelledLevels(FileLevels levels)
{
    levels.cancelled = true;
    return levels;
}

// The file's own samples, as floats: 16- and 24-bit PCM stay exact.
FileLevels measureOwnSamples(AudioSource& source, FileLevels levels, LevelScope scope,
                             const std::atomic<bool>& cancel,
                             const std::function<void(std::uint64_t, std::uint64_t)>& progress)
{
    const AudioFormat& format = source.format();
    levels.rate = format.rate;
    levels.channels = format.channels;
    LoudnessMeter meter(format.channels, format.rate, scope);
    if (!meter.ok())
        return failed(levels, "the loudness meter does not take " + std::to_string(format.channels) +
                                  " channels at " + std::to_string(format.rate) + " Hz");
    // Samples are interleaved, so the buffer holds one float per channel for each frame.
    std::vector<float> block(kBlockFrames * format.channels);
    std::uint64_t done = 0;
    while (done < format.frames) {
        if (cancel.load())
            return cancelledLevels(levels);
        // The minimum is taken in 64 bits before narrowing, so a long remainder is not cut off. A
        // file of 40000 frames is read as 16384, 16384 and 7232.
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlockFrames, format.frames - done));
        const std::size_t got = source.read(block.data(), want);
        meter.add(block.data(), got);
        done += got;
        if (progress)
            progress(done, format.frames);
        // want never exceeds the declared remainder, so a short read means the data stopped early.
        // The source's own error is preferred as the reason, and levels.frames stays 0.
        if (got < want) {
            const std::string why = source.readError();
            return failed(levels, why.empty() ? "it ends before the length it declares" : why);
        }
    }
    levels.frames = done;
    levels.figures = meter.figures();
    levels.measured = true;
    return levels;
}

// What a CD track of the file holds: the CD engine's conversion to 16-bit 44100 Hz stereo.
FileLevels measureCdStream(AudioSource& source, FileLevels levels, LevelScope scope,
                           const std::atomic<bool>& cancel,
                           const std::function<void(std::uint64_t, std::uint64_t)>& progress)
{
    levels.rate = cdaudio::kSampleRate;
    levels.channels = cdaudio::kChannels;
    AudioConverter converter;
    ConversionOptions options;
    // The loop below does not test the flag between blocks; the converter gets its address and
    // reports a cancel through its state.
    options.cancel = &cancel;
    if (const Result started =
            converter.start(source, AudioTarget{cdaudio::kSampleRate, cdaudio::kChannels}, options);
        !started)
        return failed(levels, reasonOf(started.reason()));
    LoudnessMeter meter(cdaudio::kChannels, cdaudio::kSampleRate, scope);
    std::vector<std::int16_t> block(kBlockFrames * cdaudio::kChannels);
    for (;;) {
        const std::size_t got = converter.read(block.data(), kBlockFrames);
        meter.add(block.data(), got);
        if (progress)
            progress(converter.deliveredFrames(), converter.totalFrames());
        // A short block ends the loop, whatever the cause. A stream that is an exact multiple of
        // the block size takes one more read, which delivers 0 frames.
        if (got < kBlockFrames)
            break;
    }
    // Only the state tells a normal end from a cancel or a failure, so it is asked before the
    // figures are accepted.
    switch (converter.state()) {
    case ConversionState::Cancelled:
        return cancelledLevels(levels);
    case ConversionState::Failed:
        return failed(levels, reasonOf(converter.message()));
    case ConversionState::Running:
    case ConversionState::Finished:
        break;
    }
    // A cancel raised after the last block still counts: the file is reported as cancelled
    // although its stream was read through.
    if (cancel.load())
        return cancelledLevels(levels);
    levels.frames = converter.deliveredFrames();
    levels.figures = meter.figures();
    levels.measured = true;
    return levels;
}

}  // namespace

// Files after a cancelled one are missing from the list, so the entries alone do not vouch for the
// whole request. An uncancelled report with no files gives true.
bool LevelReport::allMeasured() const
{
    return !cancelled &&
           std::all_of(files.begin(), files.end(), [](const FileLevels& f) { return f.measured; });
}

FileLevels measureFile(FileSystem& fs, const std::string& path, LevelScope scope, LevelStream stream,
                       const std::atomic<bool>& cancel,
                       const std::function<void(std::uint64_t, std::uint64_t)>& progress)
{
    FileLevels levels;
    levels.path = path;
    // Tested before the open, so a cancel raised beforehand leaves the file untouched.
    if (cancel.load())
        return cancelledLevels(levels);
    AudioSource source(&fs);
    if (const Result opened = source.open(path); !opened)
        return failed(levels, source.refusal().empty() ? reasonOf(opened.reason()) : source.refusal());
    // Opened but holding nothing to measure (a header cut before its data reads so too).
    if (!source.refusal().empty())
        return failed(levels, source.refusal());
    return stream == LevelStream::CdAudio ? measureCdStream(source, levels, scope, cancel, progress)
                                          : measureOwnSamples(source, levels, scope, cancel, progress);
}

Job<LevelRequest, LevelReport> levelAnalysisJob(FileSystem& fs)
{
    // The job keeps a reference to fs, which must therefore outlive it; the request and context
    // arrive with each run.
    return [&fs](const LevelRequest& request, JobContext& context) {
        // Progress in the files' bytes, so that a long file weighs as it takes; a file
        // whose size cannot be told weighs one byte.
        std::vector<double> weights;
        double total = 0.0;
        for (const std::string& path : request.paths) {
            const ResultOf<FileInfo> info = fs.stat(path);
            // An empty file also weighs 1, so the total is above zero whenever the request names a
            // file.
            weights.push_back(info && info.value().size > 0 ? static_cast<double>(info.value().size) : 1.0);
            total += weights.back();
        }
        LevelReport report;
        context.progress.setProgressRange(0.0, total);
        double before = 0.0;
        for (std::size_t i = 0; i < request.paths.size(); ++i) {
            const std::string& path = request.paths[i];
            const std::string name = fileio::NameOf(path);
            context.progress.setProgressText("Measuring levels", &name);
            context.progress.setProgressValue(before);
            const double weight = weights[i];
            // before is captured by value, as the point where this file starts. With files of 3000
            // and 1000 bytes, half of the second shows 3000 + 1000 * 0.5 = 3500 of 4000. The test
            // on frames avoids a division by zero.
            const auto within = [&context, before, weight](std::uint64_t done, std::uint64_t frames) {
                if (frames > 0)
                    context.progress.setProgressValue(before + weight * static_cast<double>(done) /
                                                                   static_cast<double>(frames));
            };
            report.files.push_back(
                measureFile(fs, path, request.scope, request.stream, context.cancel, within));
            // The entry is already in the list, so the cancelled file is the report's last one.
            if (report.files.back().cancelled) {
                report.cancelled = true;
                return report;
            }
            // The full weight is added even when the file failed partway, so the next one starts
            // at its proper place.
            before += weight;
        }
        // Fills the bar when the last file failed before its end; a cancelled run has returned
        // earlier and leaves it where it stood.
        context.progress.setProgressValue(total);
        return report;
    };
}

}  // namespace sonnelo
