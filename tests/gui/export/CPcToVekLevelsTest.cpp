// The export panel's Length and Peak columns: measured behind the window after a folder
// is listed, a file that clips flagged before the export, a new folder cancelling the
// measurement of the last one.
#include "support/ExportFixture.h"
#include "support/QtTestWait.h"

#include "gui/export/CPcToVek.h"
#include "gui/widgets/CLevelAnalyzer.h"
#include "gui/widgets/CWaveFileList.h"

#include <QBrush>
#include <QTableView>

#include "../../core/audio/SndFileFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

using Wave = CWaveFileList::Column;

// A 16-bit mono file of seconds at 48 kHz: a square of the given peak, with a run of
// full-scale samples when asked.
void writeTrack(const std::string& path, double seconds, std::int16_t peak, int fullScaleRun = 0)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 48000));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / 50) % 2 ? peak : static_cast<std::int16_t>(-peak);
    for (int i = 0; i < fullScaleRun; ++i)
        samples[48000 + static_cast<std::size_t>(i)] = 32767;
    ASSERT_TRUE(writeShortFrames(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, samples));
}

struct LevelsPanel : ExportFixture {
    LevelsPanel()
        : panel(fs, workspace, alerts)
    { }
    std::string cell(int row, Wave column) const
    {
        const CWaveFileList& list = *panel.waveFileList();
        return list.data(list.index(row, static_cast<int>(column))).toString().toStdString();
    }
    QVariant role(int row, Wave column, int role) const
    {
        const CWaveFileList& list = *panel.waveFileList();
        return list.data(list.index(row, static_cast<int>(column)), role);
    }
    bool measured()
    {
        return processUntil([this] { return !panel.levelAnalyzer()->isRunning(); });
    }
    std::string folder(const std::string& name)
    {
        const std::string path = dir.file(name);
        std::filesystem::create_directories(path);
        return path;
    }
    CPcToVek panel;
};

}  // namespace

TEST(CPcToVekLevels, ListedFilesShowLengthAndPeakAndAClippingFileIsFlagged)
{
    LevelsPanel f;
    const std::string pc = f.folder("pc");
    writeTrack(pc + "/tr01.wav", 65.5, 16384);  // 1:05, -6.0 dBFS
    writeTrack(pc + "/tr02.wav", 3, 20000, 3);  // clips: 3 at full scale
    writeTrack(pc + "/tr03.wav", 2, 20000, 2);  // a crest, no clipping
    f.panel.waveListEnumItem(pc);
    // The listing does not wait for the measurement.
    ASSERT_EQ(f.panel.waveFileList()->rowCount(), 3);
    ASSERT_TRUE(f.measured());

    EXPECT_EQ(f.cell(0, Wave::Length), "1:05");
    EXPECT_EQ(f.cell(0, Wave::Peak), "-6.0 dBFS");
    EXPECT_EQ(f.cell(1, Wave::Length), "0:03");
    EXPECT_EQ(f.cell(1, Wave::Peak), "0.0 dBFS");
    EXPECT_EQ(f.cell(2, Wave::Peak), "0.0 dBFS");
    EXPECT_FALSE(f.panel.waveFileList()->clips(0));
    EXPECT_TRUE(f.panel.waveFileList()->clips(1));
    EXPECT_FALSE(f.panel.waveFileList()->clips(2));
    // The flag: the warning icon by the name, the colour, and the tool tip saying where.
    EXPECT_TRUE(f.role(1, Wave::FileName, Qt::DecorationRole).isValid());
    EXPECT_FALSE(f.role(2, Wave::FileName, Qt::DecorationRole).isValid());
    EXPECT_EQ(f.role(1, Wave::Peak, Qt::ForegroundRole).value<QBrush>().color(),
              QColor(CWaveFileList::kClipColor));
    EXPECT_EQ(f.role(1, Wave::Peak, Qt::ToolTipRole).toString(),
              "Clips: 1 run of 3 or more full-scale samples in a row, the first at 0:01");
    EXPECT_FALSE(f.role(2, Wave::Peak, Qt::ToolTipRole).isValid());
    // The table shows the columns at the end.
    EXPECT_EQ(
        f.panel.waveFileTable()->model()->headerData(static_cast<int>(Wave::Peak), Qt::Horizontal).toString(),
        "Peak");
}

TEST(CPcToVekLevels, AnotherFolderCancelsTheMeasurementOfTheLast)
{
    LevelsPanel f;
    // The first folder takes a while: its files have the same names as the second's, at
    // another level, so a late figure of theirs would show in the wrong folder.
    const std::string slow = f.folder("slow");
    for (int t = 1; t <= 6; ++t)
        writeTrack(slow + "/tr0" + std::to_string(t) + ".wav", 120, 16384, 5);
    const std::string quick = f.folder("quick");
    writeTrack(quick + "/tr01.wav", 2, 8192);
    writeTrack(quick + "/tr02.wav", 2, 8192);

    f.panel.waveListEnumItem(slow);
    // Switched in the middle of the run: the first file has shown its figures.
    ASSERT_TRUE(processUntil([&f] { return f.panel.levelAnalyzer()->pending().size() < 6; }));
    ASSERT_TRUE(f.panel.levelAnalyzer()->isRunning());
    EXPECT_TRUE(f.panel.waveFileList()->clips(0));
    f.panel.waveListEnumItem(quick);
    ASSERT_TRUE(f.measured());
    // Whatever the first run still posts is dropped.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    processUntil([until] { return std::chrono::steady_clock::now() > until; });
    ASSERT_EQ(f.panel.waveFileList()->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(f.cell(row, Wave::Length), "0:02") << row;
        EXPECT_EQ(f.cell(row, Wave::Peak), "-12.0 dBFS") << row;
        EXPECT_FALSE(f.panel.waveFileList()->clips(row)) << row;
    }

    // An emptied folder leaves nothing to measure.
    f.panel.waveListEnumItem(f.folder("empty"));
    EXPECT_FALSE(f.panel.levelAnalyzer()->isRunning());
}
