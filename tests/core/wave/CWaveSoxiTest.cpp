// Files that CWave writes, read back by an independent reader: soxi and sox from
// Debian's sox package. Skipped, with a message, when they are not installed.
#include "wave/CWave.h"

#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

using sonnelo::CWave;
using sonnelo::test::Bytes;
using sonnelo::test::readFileBytes;
using sonnelo::test::TempDir;
using sonnelo::test::WavBuilder;

namespace {

// Asks the shell: "command -v" exits with 0 when it can find the name, and the redirection keeps
// its answer out of the test log. The name goes in unquoted, so pass plain literals.
bool haveTool(const char* name)
{
    const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

// Makes a path one shell word. Inside single quotes just the quote itself needs care: it closes
// the string, adds an escaped quote and opens the string again, so a'b becomes 'a'\''b'.
std::string quoted(const std::string& path)
{
    std::string out = "'";
    for (char c : path) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// The first line soxi prints for one option, or "" when it fails.
std::string soxi(const char* option, const std::string& path)
{
    const std::string command = std::string("soxi ") + option + " " + quoted(path) + " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "";
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    // The pipe is closed before either result is looked at, so the child is reaped on the failure
    // path too. A printed line with a failing exit status still counts as failure.
    const int status = ::pclose(pipe);
    if (!got || status != 0)
        return "";
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The three numbers are what soxi must report, which need not be what CreateFile was given: a case
// that uses CopyFile ends up with the format of its source.
struct SoxiCase {
    // Also becomes the test's name suffix, so it must be unique here and made of letters, digits
    // or underscores.
    const char* name;
    std::uint16_t channels;
    std::uint16_t bits;
    std::uint32_t rate;
    // Writes the file at the path with CWave; returns the sample bytes it holds.
    std::function<Bytes(const TempDir&, const std::string&)> write;
};

// GoogleTest finds this through the argument's namespace and shows the name in place of a dump of
// the struct's bytes.
void PrintTo(const SoxiCase& c, std::ostream* os)
{
    *os << c.name;
}

}  // namespace

class CWaveSoxi : public ::testing::TestWithParam<SoxiCase> { };

TEST_P(CWaveSoxi, AnIndependentReaderSeesTheFormatAndEverySample)
{
    if (!haveTool("soxi") || !haveTool("sox"))
        GTEST_SKIP() << "soxi/sox not found: install the Debian package sox to run this check";
    const SoxiCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("out.wav");
    const Bytes samples = c.write(dir, path);
    // One sample for each channel: 4 bytes for 16-bit stereo, 3 for 24-bit mono. The check below
    // it rules out a partial frame, which the division for "-s" would silently drop.
    const std::size_t frameBytes = std::size_t(c.channels) * (c.bits / 8);
    ASSERT_EQ(samples.size() % frameBytes, 0u);

    EXPECT_EQ(soxi("-c", path), std::to_string(c.channels));
    EXPECT_EQ(soxi("-r", path), std::to_string(c.rate));
    EXPECT_EQ(soxi("-b", path), std::to_string(c.bits));
    EXPECT_EQ(soxi("-s", path), std::to_string(samples.size() / frameBytes));

    // The decoded samples are exactly the bytes written from offset 32768.
    const std::string raw = dir.file("decoded.raw");
    // Raw output has no header, and with no format options sox keeps the input's sample size and
    // channels, so the result can be compared byte for byte.
    const std::string command = "sox " + quoted(path) + " -t raw " + quoted(raw) + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFileBytes(raw), samples);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CWaveSoxi,
    ::testing::Values(
        SoxiCase{"ImportedTrack", 1, 16, 48000,
                 [](const TempDir& dir, const std::string& path) {
                     const Bytes source = WavBuilder::pattern(96000);
                     const std::string src = dir.file("src.wav");
                     WavBuilder().fmt(1, 48000, 16).data(source).write(src);
                     CWave wave;
                     // EXPECT and not ASSERT in these lambdas: ASSERT returns without a value,
                     // which does not compile in a function that returns Bytes.
                     EXPECT_TRUE(wave.CreateFile(path, 1, 16, 48000));
                     // The three writes must meet without a gap: silence at 0 to 2000, the source
                     // at 2000 to 98000, silence at 98000 to 101000. That makes 101000 bytes, or
                     // 50500 frames.
                     EXPECT_TRUE(wave.WriteZeroData(2000, 0));
                     EXPECT_TRUE(wave.CopyData(src, 96000, 0, 2000));
                     EXPECT_TRUE(wave.WriteZeroData(3000, 98000));
                     EXPECT_TRUE(wave.CloseFile());
                     Bytes expected(2000 + source.size() + 3000, 0);
                     std::copy(source.begin(), source.end(), expected.begin() + 2000);
                     return expected;
                 }},
        SoxiCase{"ExportedStereoCopy", 2, 16, 44100,
                 [](const TempDir& dir, const std::string& path) {
                     const Bytes source = WavBuilder::pattern(4 * 44100);
                     const std::string src = dir.file("tr01.wav");
                     // The 26-byte LIST chunk moves the source's data away from offset 44, so a
                     // copy that assumed a 44-byte header would give other samples.
                     WavBuilder().fmt(2, 44100, 16).chunk("LIST", Bytes(26, 'L')).data(source).write(src);
                     CWave wave;
                     EXPECT_TRUE(wave.CreateFile(path, 2, 16, 44100));
                     EXPECT_TRUE(wave.CopyFile(src));
                     EXPECT_TRUE(wave.CloseFile());
                     return source;
                 }},
        SoxiCase{"MonoCopyOf18ByteFormat", 1, 16, 22050,
                 [](const TempDir& dir, const std::string& path) {
                     const Bytes source = WavBuilder::pattern(2 * 22050 + 2);
                     const std::string src = dir.file("tr02.wav");
                     WavBuilder().fmt(1, 22050, 16, 18).data(source).write(src);
                     CWave wave;
                     // Created as 44100 Hz stereo on purpose. The case expects 22050 Hz mono, so
                     // it passes when CopyFile replaces the header's format with that of the
                     // source.
                     EXPECT_TRUE(wave.CreateFile(path, 2, 16, 44100));
                     EXPECT_TRUE(wave.CopyFile(src));
                     EXPECT_TRUE(wave.CloseFile());
                     return source;
                 }},
        SoxiCase{"TwentyFourBitData", 1, 24, 96000,
                 [](const TempDir&, const std::string& path) {
                     // 9601 frames of 3 bytes are 28803 bytes, an odd data size that is also no
                     // multiple of a 2- or 4-byte sample.
                     const Bytes data = WavBuilder::pattern(3 * 9601);
                     CWave wave;
                     EXPECT_TRUE(wave.CreateFile(path, 1, 24, 96000));
                     EXPECT_TRUE(wave.WriteData(data.data(), static_cast<std::uint32_t>(data.size()), 0));
                     EXPECT_TRUE(wave.CloseFile());
                     return data;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });
