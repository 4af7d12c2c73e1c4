// Pictures of the import panel with a song in its song view, for looking at the layout:
// OUTPUT_FOLDER/songview-1024x700.png, -1920x1080.png and -inwindow.png (the panel's
// share of a 1024x700 main window), the last with Locate A to B chosen. Not a test: a
// development step, run by hand.
#include "gui/import/CSongScanner.h"
#include "gui/import/CSongView.h"
#include "gui/import/CVekToPc.h"
#include "linux/LocalFileSystem.h"
#include "support/AdlBuilder.h"
#include "support/FakeWorkspace.h"
#include "support/RecordingAlerts.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <filesystem>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

constexpr std::uint32_t kRate = 44100;

// A take: notes of a few seconds each, rising and dying away, some rests between.
void writeTake(const std::string& path, int seed, std::uint32_t seconds)
{
    std::vector<std::int16_t> samples(std::size_t(seconds) * kRate);
    const double freq = 110.0 * (1 + seed % 5);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / kRate;
        const double note = std::fmod(t, 2.0 + seed % 3);
        const bool rest = int(t / 7.0 + seed) % 4 == 3;
        const double env = rest ? 0.0 : std::exp(-note * (1.0 + seed % 2)) * (1.0 - std::exp(-note * 40));
        samples[i] = static_cast<std::int16_t>(26000 * env * std::sin(2 * M_PI * freq * t) *
                                               (0.6 + 0.4 * std::sin(t * 0.3 + seed)));
    }
    WavBuilder().fmt(1, kRate, 16).data(WavBuilder::pcm16(samples)).write(path);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gui_song_view_shots OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    std::filesystem::create_directories(out);

    TempDir dir;
    const std::string volume = dir.file("REC");
    const std::string folder = volume + "/Song01";
    std::filesystem::create_directories(folder);
    AdlBuilder adl;
    adl.rate(kRate).title("Song01");
    int entry = 1;
    for (int take = 1; take <= 6; ++take)
        writeTake(folder + "/vek8000" + std::to_string(take) + ".wav", take, 100);
    const std::uint32_t s = kRate;
    // Track 1: one long take; 2: two takes with a gap; 3: a later punch-in over the middle;
    // 4: a take with a Silence event inside; 5: a take a Silence covers whole (plays nothing);
    // 6: short phrases; 7: an unread line; 8..16: empty.
    adl.cut(entry++, 1, "vek80001.wav", 0, 0, 95 * s);
    adl.cut(entry++, 2, "vek80002.wav", 0, 5 * s, 40 * s);
    adl.cut(entry++, 2, "vek80002.wav", 50 * s, 55 * s, 90 * s);
    adl.cut(entry++, 3, "vek80003.wav", 0, 0, 80 * s);
    adl.cut(entry++, 3, "vek80006.wav", 10 * s, 30 * s, 45 * s);
    adl.cut(entry++, 4, "vek80004.wav", 0, 10 * s, 85 * s);
    adl.silence(entry++, 4, 40 * s, 52 * s);
    adl.cut(entry++, 5, "vek80005.wav", 0, 0, 30 * s);
    adl.silence(entry++, 5, 0, 30 * s);
    for (int phrase = 0; phrase < 8; ++phrase)
        adl.cut(entry++, 6, "vek80006.wav", phrase * 4 * s, (5 + phrase * 11) * s, (9 + phrase * 11) * s);
    adl.cut(entry++, 7, "vek80005.wav", 0, 20 * s, 60 * s);
    adl.line(AdlBuilder::Section::EventList,
             AdlBuilder::entryLine(99, 7, "vek80005.wav", "00.0x.00.12/0960", adl.tcf(0), adl.tcf(10 * s)));
    adl.locate(25 * s, 70 * s);
    adl.write(folder + "/Song01.adl");

    FakeWorkspace workspace;
    RecordingAlerts alerts;
    std::vector<Volume> volumes = {{"REC", volume}};
    int volumeIdx = -1;
    int songIdx = -1;
    CVekToPc panel(LocalFileSystem::instance(), workspace, alerts);
    panel.setLinkValue(&volumeIdx, &songIdx);
    panel.setLinkVolumes(&volumes);
    panel.vekDriveComboAddString("REC");
    panel.vekDriveComboSetCurSel(0);
    panel.songNameComboSetCurSel(0);
    panel.setSelectedDirectory("/home/user/Music/Song01");
    while (panel.songScanner()->isBusy())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    panel.trackMatrix()->button(1)->setChecked(false);
    panel.songView()->setSelectedTrack(3);
    panel.songView()->setPlayhead(3, 38 * s);

    const struct {
        const char* name;
        int w, h;
        bool ab;
    } shots[] = {{"songview-1024x700.png", 1024, 700, false},
                 {"songview-1920x1080.png", 1920, 1080, false},
                 {"songview-inwindow.png", 760, 640, true}};
    for (const auto& shot : shots) {
        panel.importModeMatrix()->button(shot.ab ? 1 : 0)->setChecked(true);
        panel.resize(shot.w, shot.h);
        panel.show();
        QApplication::processEvents();
        panel.grab().save(QString::fromStdString(out + "/" + shot.name));
    }
    return 0;
}
