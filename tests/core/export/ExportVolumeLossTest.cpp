// The recorder's volume goes away in the middle of an export: unplugged, or unmounted
// under it. The export says so once, in the alerts and in its summary, instead of a
// "No such file or directory" for every file it can no longer write or remove.
#include "support/ExportFixture.h"

#include "transfer/TransferSummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace sonnelo;
using namespace sonnelo::test;
namespace fs = std::filesystem;

namespace {

constexpr int kOk = 1;
const char* const kCreate = "Create new song. Are you ok?";
const char* const kOverwrite = "Overwrite this song?";
const char* const kGone = "REC went away during the export: unplugged or unmounted";

bool contains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// A volume "REC" with the song, mounted as a removable medium; track files 1 to 3.
struct LossFixture : ExportFixture {
    explicit LossFixture(bool newSong)
    {
        if (!newSong)
            song("Song01");
        for (int t = 1; t <= 3; ++t)
            trackFile(t, 1000);
        workspace.setMedia({Volume{"REC", volumeFolder}});
        alerts.answerNext(kOk);
    }

    // When track 2's copy is announced, what happens to the volume.
    void onSecondTrack(std::function<void()> what)
    {
        progress.onTrack = [what](const std::string& track) {
            if (track.rfind("Track 2 ", 0) == 0)
                what();
        };
    }
    // The medium is gone from the machine's list.
    void dropMedium() { workspace.setMedia({}); }
    // What an unmount leaves: the mount folder, empty; the songs are out of reach.
    void unmountForReal()
    {
        fs::rename(volumeFolder, dir.file("unplugged"));
        fs::create_directories(volumeFolder);
    }
};

}  // namespace

// The volume is really unmounted under the export: the recorder file's own create
// fails, and so does every removal after it.
TEST(ExportVolumeLoss, AnUnmountedVolumeIsNamedOnceAndInTheSummary)
{
    for (const bool newSong : {false, true}) {
        SCOPED_TRACE(newSong ? "new song" : "existing song");
        LossFixture f(newSong);
        f.onSecondTrack([&f] {
            f.unmountForReal();
            f.dropMedium();
        });
        const ExportRequest request = f.request({1, 2, 3});
        const ExportReport report = f.run(request);

        EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{newSong ? kCreate : kOverwrite, kGone}));
        EXPECT_EQ(report.volumeLost, kGone);
        ASSERT_EQ(report.tracks.size(), 2u) << "the run ends at the track that could not be written";
        EXPECT_EQ(report.tracks[0].result, TrackExport::Copied);
        EXPECT_EQ(report.tracks[1].result, TrackExport::WriteFailed);
        EXPECT_FALSE(report.allCopied());
        EXPECT_EQ(report.songRemoveFailed, newSong) << "the new song could not be removed from a gone volume";

        const TransferSummary summary = exportSummary(request, report, "REC");
        EXPECT_TRUE(summary.problem);
        EXPECT_TRUE(contains(summary.lines, kGone)) << ::testing::PrintToString(summary.lines);
        EXPECT_TRUE(contains(summary.lines, "Not started: track 3"));
    }
}

// Where the file layer itself fails, its kind decides: Gone is the volume's loss
// wherever it is mounted; a file that is Missing (or an Io failure) is only while the
// medium is no longer among the mounted ones.
TEST(ExportVolumeLoss, TheFailuresKindAndTheMountsDecide)
{
    struct Case {
        const char* name;
        ErrorKind kind;
        bool dropMedium;
        bool lost;
    } cases[] = {
        {"GoneWhileListed", ErrorKind::Gone, false, true},
        {"MissingAfterUnmount", ErrorKind::Missing, true, true},
        {"IoAfterUnmount", ErrorKind::Io, true, true},
        {"MissingWhileMounted", ErrorKind::Missing, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LossFixture f(false);
        f.onSecondTrack([&f, &c] {
            f.fs.failEverythingUnder(f.volumeFolder, c.kind);
            if (c.dropMedium)
                f.dropMedium();
        });
        const ExportReport report = f.run(f.request({1, 2, 3}));
        ASSERT_EQ(report.tracks.size(), 2u);
        EXPECT_EQ(report.tracks[0].result, TrackExport::Copied);
        EXPECT_NE(report.tracks[1].result, TrackExport::Copied);
        if (c.lost) {
            EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kOverwrite, kGone}));
            EXPECT_EQ(report.volumeLost, kGone);
        } else {
            // Not the volume's loss: the failure is told as it is, with its own words.
            EXPECT_TRUE(report.volumeLost.empty());
            EXPECT_FALSE(contains(f.alerts.titles(), kGone));
            const std::vector<AlertSpec> shown = f.alerts.shown();
            const auto written = std::find_if(shown.begin(), shown.end(), [](const AlertSpec& a) {
                return a.title == "Can not write wave file !";
            });
            ASSERT_NE(written, shown.end()) << ::testing::PrintToString(f.alerts.titles());
            EXPECT_NE(written->message.find(errorKindText(c.kind)), std::string::npos) << written->message;
        }
    }
}

// A volume that is not a mounted removable medium (a folder the user chose) is never
// said to have gone for a missing file: the failure is told as it is.
TEST(ExportVolumeLoss, AFolderOnNoRemovableMediumIsNeverSaidToHaveGone)
{
    LossFixture f(false);
    f.workspace.setMedia({Volume{"OTHER", f.dir.file("elsewhere")}});
    f.onSecondTrack([&f] { f.unmountForReal(); });
    const ExportReport report = f.run(f.request({1, 2}));
    EXPECT_TRUE(report.volumeLost.empty());
    ASSERT_EQ(f.alerts.titles(), (std::vector<std::string>{kOverwrite, "Can not write wave file !"}));
    EXPECT_NE(f.alerts.shown()[1].message.find("No such file or directory"), std::string::npos);
}
