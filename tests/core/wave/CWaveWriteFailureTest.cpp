// Writes that fail, as on a full disk: each case runs in a child process whose files
// cannot grow past a limit (RLIMIT_FSIZE), and the parent inspects what was left.
#include "wave/CWave.h"

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using sonnelo::CWave;
using sonnelo::test::Bytes;
using sonnelo::test::le32At;
using sonnelo::test::readFileBytes;
using sonnelo::test::runWithFileSizeLimit;
using sonnelo::test::TempDir;
using sonnelo::test::WavBuilder;
namespace fs = std::filesystem;

namespace {

// Child results: small codes so that a crash (200+) or a failed setup (126) shows.
constexpr int kFalse = 1;
constexpr int kTrue = 2;
constexpr int kFalseWithWriteError = 3;
constexpr int kThrewWriteError = 4;
constexpr int kSetupFailed = 5;

}  // namespace

class CWaveCreateFailure : public ::testing::TestWithParam<rlim_t> { };

TEST_P(CWaveCreateFailure, AHeaderCutShortIsRemovedAndReported)
{
    TempDir dir;
    const std::string path = dir.file("new.wav");
    const int code = runWithFileSizeLimit(GetParam(), [&] {
        CWave wave;
        return wave.CreateFile(path, 1, 16, 48000) ? kTrue : kFalse;
    });
    EXPECT_EQ(code, kFalse);
    EXPECT_FALSE(fs::exists(path)) << "no file without a findable data chunk is left";
}

// Inside the RIFF header, the format chunk, the pad header, the pad, the data header.
INSTANTIATE_TEST_SUITE_P(Limits, CWaveCreateFailure, ::testing::Values(0, 6, 30, 44, 2048, 20000, 32767));

TEST(CWaveCreateFailure, ExactlyTheHeaderFits)
{
    TempDir dir;
    const std::string path = dir.file("new.wav");
    const int code = runWithFileSizeLimit(32768, [&] {
        CWave wave;
        return wave.CreateFile(path, 1, 16, 48000) && wave.CloseFile() ? kTrue : kFalse;
    });
    EXPECT_EQ(code, kTrue);
    EXPECT_EQ(fs::file_size(path), 32768u);
}

struct DataFailureCase {
    const char* name;
    int operation;  // 0 CopyData, 1 WriteZeroData, 2 WriteData
    int expected;
};

void PrintTo(const DataFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class CWaveDataWriteFailure : public ::testing::TestWithParam<DataFailureCase> { };

TEST_P(CWaveDataWriteFailure, ReportsFalseAndKeepsAConsistentDataSize)
{
    const DataFailureCase& c = GetParam();
    TempDir dir;
    const Bytes samples = WavBuilder::pattern(3u << 20);
    const std::string source = dir.file("src.wav");
    WavBuilder().fmt(1, 48000, 16).data(samples).write(source);
    const std::string path = dir.file("out.wav");
    constexpr rlim_t kLimit = 32768 + 1500001;  // mid-block, past one buffer's worth

    const int code = runWithFileSizeLimit(kLimit, [&] {
        CWave wave;
        if (!wave.CreateFile(path, 1, 16, 48000))
            return kSetupFailed;
        const auto n = static_cast<std::uint32_t>(samples.size());
        bool ok = false;
        switch (c.operation) {
        case 0:
            ok = wave.CopyData(source, n, 0, 0);
            break;
        case 1:
            ok = wave.WriteZeroData(n, 0);
            break;
        default:
            ok = wave.WriteData(samples.data(), n, 0);
            break;
        }
        const CWave::WAVE_ERROR error = wave.GetError();
        wave.CloseFile();
        if (ok)
            return kTrue;
        return error == CWave::WAVE_ERR_WRITE ? kFalseWithWriteError : kFalse;
    });
    EXPECT_EQ(code, c.expected);

    // What reached the disk stays, with sizes that describe it.
    const Bytes file = readFileBytes(path);
    ASSERT_EQ(file.size(), kLimit);
    EXPECT_EQ(le32At(file, 4), file.size() - 8);
    EXPECT_EQ(le32At(file, 32764), file.size() - 32768);
    if (c.operation == 1) {
        EXPECT_TRUE(std::all_of(file.begin() + 32768, file.end(), [](std::uint8_t b) { return b == 0; }));
    } else {
        EXPECT_TRUE(std::equal(file.begin() + 32768, file.end(), samples.begin()));
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, CWaveDataWriteFailure,
                         ::testing::Values(DataFailureCase{"CopyData", 0, kFalseWithWriteError},
                                           DataFailureCase{"WriteZeroData", 1, kFalseWithWriteError},
                                           // WriteData records no error code.
                                           DataFailureCase{"WriteData", 2, kFalse}),
                         [](const auto& info) { return std::string(info.param.name); });

class CWaveCopyFileFailure : public ::testing::TestWithParam<rlim_t> { };

TEST_P(CWaveCopyFileFailure, ThrowsWaveErrWrite)
{
    TempDir dir;
    const std::string source = dir.file("src.wav");
    WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(3u << 20)).write(source);
    // Created before the limit applies; CopyFile writes it anew.
    const std::string path = dir.file("out.wav");
    {
        CWave wave;
        ASSERT_TRUE(wave.CreateFile(path, 2, 16, 44100));
    }
    fs::resize_file(path, 0);
    const int code = runWithFileSizeLimit(GetParam(), [&] {
        CWave wave;
        if (!wave.OpenFile(path, false))
            return kSetupFailed;
        try {
            return wave.CopyFile(source) ? kTrue : kFalse;
        } catch (CWave::WAVE_ERROR e) {
            return e == CWave::WAVE_ERR_WRITE ? kThrewWriteError : kFalse;
        }
    });
    EXPECT_EQ(code, kThrewWriteError);
}

// In the header, in the pad, in the data.
INSTANTIATE_TEST_SUITE_P(Limits, CWaveCopyFileFailure, ::testing::Values(10, 5000, 32768 + 100000));
