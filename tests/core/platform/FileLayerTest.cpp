// The formats reach their bytes only through the file layer they are given: on a file
// system held in memory they write and read whole files, and the disk never sees one.

#include "adl/CAdl.h"
#include "audio/AudioFileWriter.h"
#include "audio/AudioSource.h"
#include "recorder/WaveFormat.h"
#include "wave/CWave.h"

#include "support/AdlNewSong.h"
#include "support/MemoryFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using sonnelo::AudioFileKind;
using sonnelo::AudioFileWriter;
using sonnelo::AudioSource;
using sonnelo::CAdl;
using sonnelo::CWave;
using sonnelo::test::MemoryFileSystem;
using sonnelo::test::TempDir;

namespace {

// The folder the formats are pointed at: real, so that a byte that bypassed the layer
// would land in it.
bool Empty(const TempDir& dir)
{
    return std::filesystem::is_empty(dir.path());
}

}  // namespace

TEST(FileLayer, AWaveIsWrittenAndReadOnlyThroughTheGivenLayer)
{
    TempDir dir;
    MemoryFileSystem memory;
    // The same folder path exists in memory and on the disk, so a write that went round the given
    // layer would succeed there and be noticed, instead of failing for want of a folder.
    memory.makeFolder(dir.path().string()).ok();
    const std::string path = dir.file("tr01.wav");
    {
        CWave wave(&memory);
        ASSERT_TRUE(wave.CreateFile(path, 1, 16, 48000, CWave::CreateMode::Exclusive));
        // 4096 bytes, which is 2048 samples of 16-bit mono.
        const std::vector<std::uint8_t> samples(4096, 0x11);
        ASSERT_TRUE(wave.WriteData(samples.data(), static_cast<std::uint32_t>(samples.size()), 0));
        ASSERT_TRUE(wave.CloseFile(true));
    }
    ASSERT_TRUE(memory.has(path));
    // The samples start at a fixed offset, so the whole file is that offset plus the 4096 bytes
    // written.
    EXPECT_EQ(memory.bytes(path).size(), CWave::kDataBodyOffset + 4096u);
    // The readers take the layer as an argument too. The values they find come from the header as
    // it was stored, not from the writer, which is gone by now.
    const sonnelo::WaveFormat format = sonnelo::readWaveFormat(path, sonnelo::Links::Refuse, &memory);
    EXPECT_TRUE(format.read);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.rate, 48000u);
    EXPECT_EQ(format.dataBytes, 4096u);
    const CWave::CopySource source = CWave::ReadCopySource(path, &memory);
    EXPECT_EQ(source.fault, CWave::CopySource::Fault::None);
    EXPECT_TRUE(Empty(dir)) << "no byte went to the disk";
    EXPECT_FALSE(CWave(&memory).OpenFile(dir.file("missing.wav"), true));
}

TEST(FileLayer, AnAdlIsCreatedReplacedAndReadOnlyThroughTheGivenLayer)
{
    TempDir dir;
    MemoryFileSystem memory;
    memory.makeFolder(dir.path().string()).ok();
    const std::string path = dir.file("Song01.adl");
    {
        CAdl song(nullptr, &memory);
        ASSERT_TRUE(adltest::WriteNewSong(song, path, "Song01", "2024-05-06", CAdl::kRate44100, 2));
    }
    ASSERT_TRUE(memory.has(path));
    // The temporary name's random part can not be known here, so the recorded call is matched on
    // the text before it.
    EXPECT_TRUE(memory.called("createFile " + dir.file(".Song01.adl."))) << "built under a temporary name";
    EXPECT_TRUE(memory.called("rename ")) << "and put in place by the layer";
    {
        // A second object opens the finished song for editing and a third reads it back, so the
        // single event found at the end must have gone through the stored bytes.
        CAdl editor(nullptr, &memory);
        ASSERT_TRUE(editor.OpenFile(path.c_str(), false)) << editor.GetErrorReason();
        CAdl::_EVENT event;
        event.eventType = CAdl::kEventCut;
        event.srcType = CAdl::kSourceFile;
        std::strcpy(event.srcFileName, "vek80001.wav");
        event.destCh = 1;
        ASSERT_TRUE(editor.AddEvent(event));
    }
    CAdl reader(nullptr, &memory);
    ASSERT_TRUE(reader.OpenFile(path.c_str(), true)) << reader.GetErrorReason();
    EXPECT_EQ(reader.GetEventCount(), 1);
    EXPECT_EQ(memory.fileCount(), 1u) << "no temporary file is left";
    EXPECT_TRUE(Empty(dir)) << "no byte went to the disk";
}

TEST(FileLayer, LibsndfileReadsAndWritesThroughTheGivenLayer)
{
    TempDir dir;
    MemoryFileSystem memory;
    memory.makeFolder(dir.path().string()).ok();
    const std::string path = dir.file("take.flac");
    std::vector<std::int16_t> frames(2000);
    // A ramp from -5000 to 8993, which stays within 16 bits. Neighbouring samples differ, so lost
    // or shifted frames would show.
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<std::int16_t>(i * 7 - 5000);
    {
        AudioFileWriter writer(&memory);
        ASSERT_TRUE(writer.create(path, AudioFileKind::Flac, 44100, 1));
        ASSERT_TRUE(writer.write(frames.data(), frames.size()));
        // Closed before the file is read, since an encoder may hold back frames until the end.
        ASSERT_TRUE(writer.close());
    }
    AudioSource source(&memory);
    ASSERT_TRUE(source.open(path));
    EXPECT_EQ(source.format().container, "FLAC");
    EXPECT_EQ(source.format().frames, frames.size());
    // Room for 10 frames more than exist: the read must stop at the 2000 there are and report that
    // number. The surplus is then cut off for the comparison, which can be exact because FLAC is
    // lossless.
    std::vector<std::int16_t> back(frames.size() + 10);
    EXPECT_EQ(source.read(back.data(), back.size()), frames.size());
    back.resize(frames.size());
    EXPECT_EQ(back, frames);
    EXPECT_TRUE(Empty(dir)) << "no byte went to the disk";
    // A missing file must come back as a failed result through the layer as well.
    const sonnelo::Result missing = AudioSource(&memory).open(dir.file("none.wav"));
    EXPECT_FALSE(missing);
}
