// Our figures beside those of ffmpeg's ebur128 filter on the same files: integrated
// loudness within 0.1 LU (ffmpeg prints one decimal, so its own rounding is allowed on
// top), loudness range within 0.2 LU (its short-term windows step by 100 ms, libebur128's
// by 1 s, both within Tech 3342; on a gliding level that alone moves the range by about
// 0.15 LU), true peak within 0.1 dB where the content lies well below
// a quarter of the rate.
#include "analysis/LevelAnalysis.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include "LevelSignals.h"
#include "linux/LocalFileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

struct FfmpegFigures {
    bool read = false;
    double integrated = 0;
    double range = 0;
    double truePeak = 0;
};

bool ffmpegInstalled()
{
    return std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") == 0;
}

// The summary ffmpeg prints at the end of the filter's run.
FfmpegFigures ffmpegFigures(const TempDir& dir, const std::string& path)
{
    const std::string err = dir.file("ffmpeg.err");
    const pid_t pid =
        spawnProgram("/usr/bin/ffmpeg",
                     {"-nostats", "-hide_banner", "-i", path, "-af", "ebur128=peak=true", "-f", "null", "-"},
                     "/dev/null", err);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const std::string text = readText(err);
    const std::size_t summary = text.rfind("Summary:");
    if (summary == std::string::npos)
        return {};
    const std::string tail = text.substr(summary);
    std::smatch i;
    std::smatch lra;
    std::smatch peak;
    const std::regex number(R"(-?[0-9]+\.[0-9]+)");
    if (!std::regex_search(tail, i, std::regex(R"(I:\s+(-?[0-9.]+) LUFS)")) ||
        !std::regex_search(tail, lra, std::regex(R"(LRA:\s+(-?[0-9.]+) LU)")) ||
        !std::regex_search(tail, peak, std::regex(R"(Peak:\s+(-?[0-9.]+) dBFS)")))
        return {};
    return FfmpegFigures{true, std::stod(i[1]), std::stod(lra[1]), std::stod(peak[1])};
}

// A program-like signal: two tones whose level glides up and down between -30 and -18 dB
// (a triangle of 13.7 s), so the gates and the range have something to do. The level
// glides rather than steps, and evenly: the range's percentiles then lie where the
// distribution is even, and the meters' different steps between short-term windows
// (libebur128 1 s, ffmpeg 100 ms; both allowed by Tech 3342) sample it alike.
std::vector<float> glidingProgram(int rate, int channels, double seconds)
{
    std::vector<float> samples;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    for (std::size_t f = 0; f < frames; ++f) {
        const double t = double(f) / rate;
        const double phase = std::fmod(t / 13.7, 1.0);
        const double db = -30.0 + 12.0 * (phase < 0.5 ? 2 * phase : 2 - 2 * phase);
        const double a = std::pow(10.0, db / 20.0);
        for (int c = 0; c < channels; ++c) {
            const double v =
                a * (0.6 * std::sin(2 * M_PI * 440 * t + c) + 0.4 * std::sin(2 * M_PI * 3150 * t));
            samples.push_back(static_cast<float>(v));
        }
    }
    return samples;
}

}  // namespace

TEST(LoudnessFfmpeg, AgreesWithFfmpegsEbur128Filter)
{
    if (!ffmpegInstalled())
        GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps.sh installs it)";
    TempDir dir;
    LocalFileSystem fs;
    const std::atomic<bool> noCancel{false};
    struct Case {
        const char* name;
        int format;
        int rate;
        int channels;
        std::vector<float> samples;
        bool comparePeak = true;
    } cases[] = {
        {"stereo -23 dBFS tone.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2,
         toneSegments({{20, -23.0}}, 48000, stereo())},
        {"gated case.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2,
         toneSegments({{10, -72.0}, {10, -36.0}, {60, -23.0}, {10, -36.0}, {10, -72.0}}, 48000, stereo())},
        {"program 16-bit.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, glidingProgram(44100, 2, 90)},
        {"program mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 1, glidingProgram(96000, 1, 90)},
        {"program.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 2, glidingProgram(22050, 2, 90)},
        {"fs-4 crest.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2,
         toneSegments({{5, -1.0}}, 48000, stereo(), 12000, M_PI / 4), false},
    };
    const double printed = 0.05;  // half of ffmpeg's last printed decimal
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(writeFloatFrames(path, c.format, c.rate, c.channels, c.samples)) << c.name;
        const FfmpegFigures theirs = ffmpegFigures(dir, path);
        ASSERT_TRUE(theirs.read) << c.name << ": no summary from ffmpeg";
        const FileLevels ours = measureFile(fs, path, LevelScope::Loudness, LevelStream::File, noCancel);
        ASSERT_TRUE(ours.measured) << c.name << ": " << ours.reason;
        EXPECT_NEAR(ours.figures.integratedLufs, theirs.integrated, 0.1 + printed) << c.name;
        EXPECT_NEAR(ours.figures.loudnessRangeLu, theirs.range, 0.2 + printed) << c.name;
        // ffmpeg's oversampler reads an fs/4 sine about 0.5 dB above its crest; how close
        // ours comes is the standard's case (LoudnessStandardTest), not a comparison.
        if (c.comparePeak) {
            EXPECT_NEAR(ours.figures.truePeakDb, theirs.truePeak, 0.1 + printed) << c.name;
        }
    }
}
