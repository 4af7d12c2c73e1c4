/*
 * Plays sounds from the import, export and CD panels through a fake audio output and compares the
 * bytes it receives with a second stream of the same kind, opened and read directly by the test. A
 * panel's controls hand a stream maker to CAudition, which has it run away from the UI thread and
 * then starts the output, so tests wait for the start or run the event loop before they check
 * results. The fake output takes sound when a test pulls it, which keeps byte counts and playhead
 * positions exact. The later tests replace the panels with bare controls and silent streams to
 * check who owns the output, what stops it and what happens to late messages.
 */
#include "audition/CdTrackStream.h"
#include "audition/ExportFileStream.h"
#include "audition/RecorderTrackStream.h"
#include "gui/audition/CAudition.h"
#include "gui/audition/CImportAuditionControls.h"
#include "gui/audition/QtAudioOutput.h"
#include "gui/cdwriter/CCdWriter.h"
#include "gui/export/CPcToVek.h"
#include "gui/import/CSongView.h"
#include "gui/import/CVekToPc.h"
#include "gui/shell/MainWindow.h"
#include "support/ExportFixture.h"
#include "support/FakeAudioOutput.h"
#include "support/FakeDiscRecording.h"
#include "support/ImportFixture.h"
#include "support/QtTestWait.h"
#include "support/RecordingPanel.h"

#include "../cdwriter/CdPanelFixture.h"

#include <QAbstractButton>
#include <QAudioDevice>
#include <QButtonGroup>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// Reads until a read returns 0, so a stream that needs opening must be open already, and it is
// used up afterwards. A caller that wants the same bytes twice has to make a new stream.
QByteArray drained(PcmStream& stream)
{
    QByteArray all;
    // The size is odd on purpose of no frame size: 7777 bytes end in the middle of a 16-bit
    // sample, so the stream has to carry on correctly from any byte.
    std::vector<std::uint8_t> buffer(7777);
    while (const std::size_t n = stream.read(buffer.data(), buffer.size()))
        all.append(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(n));
    // A short read is kept at its real length n, and the unused rest of the buffer is not
    // appended.
    return all;
}

// Builds the expected bytes for an import test without going through the audition. A failed open
// is reported with the stream's own reason but does not end the test, because EXPECT_TRUE carries
// on.
QByteArray recorderTrack(FileSystem& fs, const RecorderSong& song, int track, std::uint32_t from,
                         bool ab = false)
{
    RecorderTrackStream stream(fs, {song, track, ab, from});
    EXPECT_TRUE(stream.open()) << stream.failure();
    return drained(stream);
}

// The sample format is fixed at 16-bit integers for all callers, which is why sizes elsewhere are
// computed as 2 bytes per mono frame and 4 per stereo frame.
void expectFormat(const QAudioFormat& format, int rate, int channels)
{
    EXPECT_EQ(format.sampleRate(), rate);
    EXPECT_EQ(format.channelCount(), channels);
    EXPECT_EQ(format.sampleFormat(), QAudioFormat::Int16);
}

using Playhead = std::pair<int, std::optional<std::uint32_t>>;

// The import panel on one volume with song "Song01" of two tracks, playing on a fake
// output; the playhead's moves are recorded.
struct ImportPanel : ImportFixture {
    // The order matters: the song files are on disk and the linked indexes and volume list are set
    // before the volume and then the song are selected. The playhead connection comes last, so
    // moves during the setup are not recorded.
    ImportPanel()
        : panel(fs, workspace, alerts)
        , audition(output)
    {
        source(1, 60000);
        source(2, 30000);
        AdlBuilder adl;
        // Track 1 is silent up to frame 2000 and sounds to frame 50000; track 2 sounds from 0 to
        // 20000, starting 100 frames into its source. The tests' sizes and start positions depend
        // on these numbers.
        adl.rate(48000).cut(1, 1, "src1.wav", 0, 2000, 50000).cut(2, 2, "src2.wav", 100, 0, 20000);
        // Sets the A point to frame 10000, the position from which A-B mode is expected to play.
        adl.locate(10000, 30000);
        writeSong(adl);
        std::filesystem::create_directories(volumeFolder + "/Song02");
        // A second song to switch to. Its x.wav is not created here, so a test can select this
        // song but should not expect sound from it.
        AdlBuilder().rate(44100).cut(1, 1, "x.wav", 0, 0, 100).write(volumeFolder + "/Song02/Song02.adl");
        volumes = {{"REC", volumeFolder}};
        panel.setLinkValue(&vekDriveIdx, &songNameIdx);
        panel.setLinkVolumes(&volumes);
        panel.vekDriveComboAddString("REC");
        panel.vekDriveComboSetCurSel(0);
        panel.songNameComboSetCurSel(0);
        panel.setAudition(&audition);
        QObject::connect(
            panel.auditionControls(), &CImportAuditionControls::playheadMoved,
            [this](int track, std::optional<std::uint32_t> pos) { playheads.emplace_back(track, pos); });
    }
    CImportAuditionControls& controls() const { return *panel.auditionControls(); }
    // Names the first song whatever the combo box has selected, so after a change of song it no
    // longer describes what the panel shows.
    RecorderSong song() const { return RecorderSong(volumeFolder, songName); }

    // The panel is given the addresses of these two indexes and of the volume list. They are
    // declared before it so that they are destroyed after it.
    int vekDriveIdx = -1;
    int songNameIdx = -1;
    std::vector<Volume> volumes;
    CVekToPc panel;
    // Members are built in this order, whatever the initializer list says. The output must come
    // before the audition, which is constructed from it, and is destroyed after it.
    FakeAudioOutput output;
    CAudition audition;
    std::vector<Playhead> playheads;
};

}  // namespace

TEST(ImportAudition, PlayPullsTheTrackAsTheImportWritesItAndEndsWithTheStream)
{
    ImportPanel f;
    ASSERT_TRUE(f.controls().playButton()->isEnabled());
    EXPECT_FALSE(f.controls().stopButton()->isEnabled());
    QTest::mouseClick(f.controls().playButton(), Qt::LeftButton);
    // Play returns before the stream is open, so the format and the button states are checked once
    // the output has started.
    ASSERT_TRUE(f.output.waitForStart());
    expectFormat(f.output.format, 48000, 1);
    EXPECT_TRUE(f.controls().isPlaying());
    EXPECT_TRUE(f.controls().stopButton()->isEnabled());
    EXPECT_FALSE(f.controls().playButton()->isEnabled());

    // The first checked track, from the song's start.
    const QByteArray expected = recorderTrack(f.fs, f.song(), 1, 0);
    // The cut ends at frame 50000 and a mono 16-bit frame takes 2 bytes. Checking the size first
    // keeps the later comparison from passing on two empty arrays.
    ASSERT_EQ(expected.size(), 2 * 50000);
    // The count is in bytes: 48000 bytes are 24000 mono frames, the position expected of the
    // playhead below.
    const QByteArray first = f.output.pull(48000);
    // Playhead moves arrive through the event loop, so it has to run before there is anything to
    // look at.
    processUntil([&f] { return !f.playheads.empty(); });
    ASSERT_FALSE(f.playheads.empty());
    EXPECT_EQ(f.playheads.back(), Playhead(1, 24000u)) << "24000 frames played from position 0";
    const QByteArray played = first + f.output.pullToEnd();
    EXPECT_EQ(played, expected);

    // The end of the sound stops the output and frees the controls.
    EXPECT_FALSE(f.output.pulling());
    EXPECT_FALSE(f.controls().isPlaying());
    EXPECT_TRUE(f.controls().playButton()->isEnabled());
    EXPECT_EQ(f.controls().statusLabel()->text(), QString());
    // A move without a position means that the playhead is gone. It still carries the track
    // number, so a view knows which lane to clear.
    EXPECT_EQ(f.playheads.back(), Playhead(1, std::nullopt));
}

TEST(ImportAudition, TheSongViewsTrackAndPositionChooseWhatPlays)
{
    ImportPanel f;
    f.controls().setTrack(2);
    f.controls().setStartPosition(12345);
    EXPECT_EQ(f.controls().trackToPlay(), 2);
    f.controls().play();
    ASSERT_TRUE(f.output.waitForStart());
    EXPECT_EQ(f.output.pullToEnd(), recorderTrack(f.fs, f.song(), 2, 12345));

    // A track not checked gives way to the first checked one; A-B plays from A.
    f.panel.trackMatrix()->button(1)->setChecked(false);
    EXPECT_EQ(f.controls().trackToPlay(), 1);
    f.panel.importModeMatrix()->button(1)->setChecked(true);
    // Drops the picked track and position 12345. Without this the next Play could start from the
    // old pick instead of from the start.
    f.controls().forgetPicks();
    f.controls().play();
    ASSERT_TRUE(f.output.waitForStart());
    EXPECT_EQ(f.output.pullToEnd(), recorderTrack(f.fs, f.song(), 1, 0, true));
    // In A-B mode a start before A moves up to A: with A at 10000, asking for 0 gives the same
    // bytes as asking for 10000.
    EXPECT_EQ(recorderTrack(f.fs, f.song(), 1, 0, true), recorderTrack(f.fs, f.song(), 1, 10000, true));
}

// In the panel: a position picked on a lane of the song view plays that lane from
// there, and the playhead is drawn on that lane while it plays and gone at the end.
TEST(ImportAudition, APositionPickedInTheSongViewPlaysThatLaneAndItsPlayheadMoves)
{
    ImportPanel f;
    CSongView& view = *f.panel.songView();
    // Emitting the view's signal stands in for a click on a lane, so the test does not depend on
    // how the lanes are laid out on the screen.
    emit view.positionPicked(2, 5000);
    EXPECT_EQ(f.controls().trackToPlay(), 2);
    f.controls().play();
    ASSERT_TRUE(f.output.waitForStart());
    // 4800 bytes are 2400 mono frames, leaving most of the lane unplayed, so the playhead is still
    // drawn while it is checked.
    const QByteArray first = f.output.pull(4800);
    processUntil([&view] { return view.playhead().has_value(); });
    ASSERT_TRUE(view.playhead().has_value());
    EXPECT_EQ(view.playhead()->first, 2);
    // Positions count from the song's start and not from where Play began, so even the first one
    // is at least 5000.
    EXPECT_GE(view.playhead()->second, 5000u);
    EXPECT_EQ(first + f.output.pullToEnd(), recorderTrack(f.fs, f.song(), 2, 5000));
    processUntil([&view] { return !view.playhead().has_value(); });
    EXPECT_FALSE(view.playhead().has_value());

    // Choosing a lane with the keys makes it the one Play plays.
    emit view.selectedTrackChanged(1);
    EXPECT_EQ(f.controls().trackToPlay(), 1);
}

TEST(ImportAudition, StopSpaceAndEscStopAndSpaceOnATrackBoxTogglesTheBox)
{
    ImportPanel f;
    f.controls().play();
    ASSERT_TRUE(f.output.waitForStart());
    f.output.pull(1000);
    QTest::mouseClick(f.controls().stopButton(), Qt::LeftButton);
    EXPECT_FALSE(f.output.pulling());
    // The fake output counts its starts and stops over its whole life. The numbers below go on
    // from here: two more starts and two more stops make three of each.
    EXPECT_EQ(f.output.stops, 1);
    EXPECT_FALSE(f.controls().isPlaying());
    EXPECT_EQ(f.playheads.back(), Playhead(1, std::nullopt));

    // Space on the panel plays and stops; Esc stops.
    QTest::keyClick(&f.panel, Qt::Key_Space);
    ASSERT_TRUE(f.output.waitForStart());
    EXPECT_EQ(f.output.starts, 2);
    QTest::keyClick(&f.panel, Qt::Key_Space);
    EXPECT_FALSE(f.output.pulling());
    QTest::keyClick(&f.panel, Qt::Key_Space);
    ASSERT_TRUE(f.output.waitForStart());
    QTest::keyClick(&f.panel, Qt::Key_Escape);
    EXPECT_FALSE(f.output.pulling());
    EXPECT_EQ(f.output.stops, 3);

    // A track box with the focus keeps Space: it toggles, nothing plays.
    QAbstractButton* box = f.panel.trackMatrix()->button(0);
    ASSERT_TRUE(box->isChecked());
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(box->isChecked());
    // Gives a start that was wrongly queued the chance to arrive before the counter is read.
    QApplication::processEvents();
    EXPECT_EQ(f.output.starts, 3);
    EXPECT_FALSE(f.controls().isPlaying());
}

TEST(ImportAudition, ASongChangeStopsIt)
{
    ImportPanel f;
    f.controls().setStartPosition(40000);
    f.controls().play();
    ASSERT_TRUE(f.output.waitForStart());
    f.panel.songNameComboSetCurSel(1);
    // Checked without running the event loop: the change of song must have stopped the output by
    // the time the call returns.
    EXPECT_FALSE(f.output.pulling());
    EXPECT_FALSE(f.controls().isPlaying());
    EXPECT_EQ(f.playheads.back(), Playhead(1, std::nullopt));
}

TEST(ImportAudition, ATrackTheImportRefusesSaysWhyAndPlaysNothing)
{
    ImportPanel f;
    // Writes a source with other arguments than the fixture's usual ones, which makes the import
    // refuse the track. The song file is then replaced and the song selected again before Play.
    f.source(3, 2000, 16, 2);
    f.writeSong(AdlBuilder().rate(48000).cut(1, 1, "src3.wav", 0, 0, 1000));
    f.panel.songNameComboSetCurSel(0);
    // Opening the same track directly yields the refusal text, so the test compares the panel's
    // message with the stream's own reason and does not repeat its wording.
    RecorderTrackStream refused(f.fs, {f.song(), 1, false, 0});
    ASSERT_FALSE(refused.open());

    f.controls().play();
    // The refusal happens after play() has returned, and the controls learn of it through the
    // event loop.
    ASSERT_TRUE(processUntil([&f] { return !f.controls().isPlaying(); }));
    EXPECT_EQ(f.output.starts, 0);
    EXPECT_EQ(f.controls().statusLabel()->text(),
              QStringLiteral("Can not play: ") + QString::fromStdString(refused.failure()));
    EXPECT_TRUE(f.controls().playButton()->isEnabled());
}

TEST(ExportAudition, PlaysTheSelectedFileAsTheExportWritesIt)
{
    ExportFixture x;
    x.song("Song01", AdlBuilder().rate(48000));
    x.trackFile(1, 3000, 48000);
    // This file has one second at 44100 Hz while the song runs at 48000 Hz, so it can not be
    // played without conversion. The first file already has the song's rate.
    const std::string converted = x.trackFile(2, 44100, 44100);
    std::vector<Volume> volumes{{"REC", x.volumeFolder}};
    int vekDriveIdx = -1;
    int songNameIdx = -1;
    CPcToVek panel(x.fs, x.workspace, x.alerts);
    panel.setLinkValue(&vekDriveIdx, &songNameIdx);
    panel.setLinkVolumes(&volumes);
    panel.vekDriveComboAddString("REC");
    panel.vekDriveComboSetCurSel(0);
    panel.songNameComboSetCurSel(0);
    panel.waveListEnumItem(x.sourceFolder);
    FakeAudioOutput output;
    CAudition audition(output);
    panel.setAudition(&audition);

    // Nothing selected: the first chosen track's file.
    EXPECT_EQ(panel.fileToPlay(), x.sourceFolder + "/tr01.wav");
    // A click on the second row picks it, and Space on the table plays it.
    QTableView* table = panel.waveFileTable();
    // visualRect gives viewport coordinates, so the click is sent to the viewport and not to the
    // table itself.
    const QRect row = table->visualRect(table->model()->index(1, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(panel.fileToPlay(), converted);
    QTest::keyClick(table, Qt::Key_Space);
    ASSERT_TRUE(output.waitForStart());
    expectFormat(output.format, 48000, 1);
    ExportFileStream stream(x.fs, converted, 48000);
    ASSERT_TRUE(stream.open()) << stream.failure();
    // Guards the purpose of the test: if the file needed no conversion, the comparison below would
    // pass without checking the converted sound.
    ASSERT_TRUE(stream.converts());
    EXPECT_EQ(output.pullToEnd(), drained(stream));
    EXPECT_FALSE(panel.auditionControls()->isPlaying());
}

TEST(CdAudition, PlaysTheSelectedTrackAsTheDiscWillHaveIt)
{
    CdPanelFixture f;
    // A mono 22050 Hz file, measured from the disk: it converts.
    const std::string mono = f.pcFolder() + "/a.wav";
    // 90000 mono frames of 2 bytes each. The disc needs 44100 Hz stereo, so both the rate and the
    // channel count have to change.
    WavBuilder().fmt(1, 22050, 16).data(WavBuilder::pattern(2 * 90000)).write(mono);
    f.disc.m_measureFilesFlg = true;
    f.disc.addDrive("ACME", "Writer", blankCdr(360000));
    f.open();
    f.listPc();
    f.add({0});
    ASSERT_EQ(f.trackNames().size(), 1u);
    FakeAudioOutput output;
    CAudition audition(output);
    f.panel->setAudition(&audition);
    CAuditionControls& controls = *f.panel->auditionControls();

    // With no row selected, Play has to explain itself at once and leave the output alone; the
    // start count is read without waiting.
    f.selectTracks({});
    controls.play();
    EXPECT_EQ(output.starts, 0);
    EXPECT_EQ(controls.statusLabel()->text(), QStringLiteral("Select a track to play."));

    f.selectTracks({0});
    QTest::keyClick(f.panel->trackTable(), Qt::Key_Space);
    ASSERT_TRUE(output.waitForStart());
    expectFormat(output.format, 44100, 2);
    std::string why;
    std::unique_ptr<CdTrackStream> stream = CdTrackStream::forFile(mono, why);
    ASSERT_TRUE(stream && stream->open()) << why;
    const QByteArray expected = drained(*stream);
    // An audio CD sector holds 2352 bytes, which is 588 stereo frames of 4 bytes. The stream has
    // to end on a whole sector even when the converted sound does not.
    EXPECT_EQ(expected.size() % 2352, 0);
    EXPECT_EQ(output.pullToEnd(), expected);
}

namespace {

// A sound of n silent CD frames.
class SilentStream : public PcmStream {
public:
    // A CD frame here is one 16-bit sample for each of two channels, so 10 frames become 40 bytes.
    explicit SilentStream(std::size_t frames)
        : m_nLeft(frames * 4)
    { }
    PcmFormat format() const override { return PcmFormat{44100, 2}; }
    // Hands out what is left, at most size bytes, and then returns 0 on each further call, which
    // readers take as the end. With 40 bytes left and a buffer of 7777, it returns 40 and then 0.
    std::size_t read(std::uint8_t* buffer, std::size_t size) override
    {
        const std::size_t n = std::min(size, m_nLeft);
        std::fill_n(buffer, n, std::uint8_t{0});
        m_nLeft -= n;
        return n;
    }
    const std::string& failure() const override { return m_strFailure; }

private:
    std::size_t m_nLeft;
    std::string m_strFailure;
};

// One object is both the widget shown in a tab and the panel the window talks to, which is why
// each pointer is passed twice to MainPanels below.
class RecordingPage : public QWidget, public RecordingPanel {
public:
    RecordingPage(const std::string& name, std::vector<std::string>& log)
        : RecordingPanel(name, log)
    { }
};

}  // namespace

TEST(Audition, ATabSwitchAndAChangeOfTheVolumesStopIt)
{
    FakeWorkspace workspace;
    std::vector<std::string> log;
    auto* import = new RecordingPage("import", log);
    auto* exportPanel = new RecordingPage("export", log);
    auto* cd = new RecordingPage("cd", log);
    MainWindow window(workspace, MainPanels{import, import, exportPanel, exportPanel, cd, cd});
    FakeAudioOutput output;
    CAudition audition(output);
    window.setAudition(&audition);
    CAuditionControls controls;
    controls.setAudition(&audition);
    // The source works in two steps: the outer function is asked when Play is pressed and returns
    // a maker, and the maker later creates the stream. A fresh stream is made for each Play, since
    // a stream can be read once.
    controls.setSource([](QString&) -> CAuditionFeed::StreamMaker {
        // 441000 frames are ten seconds, and no data is pulled before the interruptions below, so
        // the sound can not simply have run out.
        return [](std::string&) { return std::make_unique<SilentStream>(441000); };
    });

    controls.play();
    ASSERT_TRUE(output.waitForStart());
    window.tabs()->setCurrentIndex(1);
    EXPECT_FALSE(audition.isActive());
    EXPECT_FALSE(controls.isPlaying());
    EXPECT_EQ(output.stops, 1);

    controls.play();
    ASSERT_TRUE(output.waitForStart());
    // The new media must be in place before mountsChanged(), which makes the window look at the
    // workspace again.
    workspace.setMedia({{"REC", "/media/REC"}});
    window.mountsChanged();
    EXPECT_FALSE(audition.isActive());
    EXPECT_EQ(output.stops, 2);

    // Another panel's Play takes the output over; the first panel's controls let go.
    CAuditionControls other;
    other.setAudition(&audition);
    other.setSource([](QString&) -> CAuditionFeed::StreamMaker {
        return [](std::string&) { return std::make_unique<SilentStream>(10); };
    });
    controls.play();
    ASSERT_TRUE(output.waitForStart());
    // Both sets of controls share one audition, which plays for one owner at a time. The first set
    // must notice the loss and offer Play again, although its own Stop was not used.
    other.play();
    EXPECT_FALSE(controls.isPlaying());
    EXPECT_TRUE(other.isPlaying());
    EXPECT_TRUE(controls.playButton()->isEnabled());
    ASSERT_TRUE(output.waitForStart());
    // 10 frames of 4 bytes: the size proves that the second panel's sound is heard and not the
    // rest of the long one.
    EXPECT_EQ(output.pullToEnd().size(), 40);
}

TEST(Audition, WithoutAnAudioOutputPlayIsOffAndSaysWhy)
{
    FakeAudioOutput none;
    // For the fake output a reason that is not empty means that it can not play; clearing it makes
    // the output available.
    none.reason = QStringLiteral("No audio output: the system offers no sound device.");
    CAudition audition(none);
    CAuditionControls controls;
    controls.setAudition(&audition);
    EXPECT_FALSE(controls.playButton()->isEnabled());
    EXPECT_EQ(controls.playButton()->toolTip(), none.reason);
    // Calls play() directly, past the disabled button, because a shortcut could reach it the same
    // way. It must not start anything either.
    controls.play();
    EXPECT_EQ(none.starts, 0);

    // An output that comes later turns Play on.
    none.reason.clear();
    // The reason is cleared before the signal, so whoever reads it in response already finds the
    // output available.
    emit none.availabilityChanged();
    EXPECT_TRUE(controls.playButton()->isEnabled());

    // The system's own output, offscreen and without a sound server, has none.
    if (!QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine has an audio output";
    QtAudioOutput system;
    CAudition real(system);
    CAuditionControls panel;
    panel.setAudition(&real);
    EXPECT_FALSE(panel.playButton()->isEnabled());
    EXPECT_TRUE(panel.playButton()->toolTip().startsWith(QStringLiteral("No audio output: ")))
        << panel.playButton()->toolTip().toStdString();

    // Panels made without a player say so too.
    CAuditionControls unwired;
    EXPECT_FALSE(unwired.playButton()->isEnabled());
    EXPECT_TRUE(unwired.playButton()->toolTip().startsWith(QStringLiteral("No audio output: ")));
}

namespace {

// A sound that says when it is gone: its feeder has posted all it will post by then.
class ClosingStream : public SilentStream {
public:
    // Keeps a reference to the caller's flag, so the flag must outlive the stream, which may be
    // destroyed on another thread. That is also why it is atomic.
    ClosingStream(std::size_t frames, std::atomic<bool>& closed)
        : SilentStream(frames)
        , m_closed(closed)
    { }
    ~ClosingStream() override { m_closed = true; }

private:
    std::atomic<bool>& m_closed;
};

}  // namespace

// Messages from a sound that was replaced can still be waiting in the UI thread's queue. The test
// puts one there, starts a second sound and then lets the queue run, once with a ready message and
// once with a failure.
TEST(Audition, WhatASoundGivenUpStillPostedNeitherStartsNorStopsTheNextOne)
{
    for (const bool firstFails : {false, true}) {
        SCOPED_TRACE(firstFails ? "the first sound fails to open" : "the first sound is ready");
        FakeAudioOutput output;
        CAudition audition(output);
        QObject first;
        QObject second;
        std::atomic<bool> firstDone{false};
        audition.play(&first, [&firstDone, firstFails](std::string& failure) -> std::unique_ptr<PcmStream> {
            if (firstFails) {
                failure = "gone";
                // The flag is set before the maker returns, so at that moment the failure has not
                // been posted yet; the pause further down covers the gap.
                firstDone = true;
                return nullptr;
            }
            return std::make_unique<ClosingStream>(10, firstDone);
        });
        // The first feeder has posted its ready (or failed); the UI thread has not heard it.
        ASSERT_TRUE(waitUntil([&firstDone] { return firstDone.load(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

        std::atomic<bool> release{false};
        // This maker blocks until the test releases it, which holds the second sound in its
        // opening phase. Any start seen in that time must come from the first sound's message.
        audition.play(&second, [&release](std::string&) -> std::unique_ptr<PcmStream> {
            waitUntil([&release] { return release.load(); });
            return std::make_unique<SilentStream>(441);
        });
        // Created after the second play(), so a stop caused by giving up the first sound is not
        // counted.
        QSignalSpy stopped(&audition, &CAudition::stopped);
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        // A stale ready message would raise this count, and a stale failure would show up as a
        // stop or a lost owner in the next two checks.
        EXPECT_EQ(output.starts, 0) << "the second sound is not open yet";
        EXPECT_EQ(stopped.count(), 0);
        EXPECT_EQ(audition.owner(), &second);

        release = true;
        ASSERT_TRUE(output.waitForStart());
        expectFormat(output.format, 44100, 2);
        EXPECT_EQ(output.pullToEnd().size(), 441 * 4);
    }
}

TEST(ImportAudition, WithNoTrackCheckedPlaySaysSoAndPlaysNothing)
{
    ImportPanel f;
    for (QAbstractButton* box : f.panel.trackMatrix()->buttons())
        box->setChecked(false);
    // Tracks count from 1, so 0 is free to mean that there is none to play.
    EXPECT_EQ(f.controls().trackToPlay(), 0);
    QTest::mouseClick(f.controls().playButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(f.output.starts, 0);
    EXPECT_FALSE(f.controls().isPlaying());
    EXPECT_EQ(f.controls().statusLabel()->text(), QStringLiteral("Check a track to play."));
    EXPECT_TRUE(f.controls().playButton()->isEnabled());
}

TEST(ExportAudition, WithoutARowTheTrackBoxesChooseAndWithoutEitherPlaySaysSo)
{
    ExportFixture x;
    x.song("Song01", AdlBuilder().rate(48000));
    x.trackFile(1, 3000, 48000);
    x.trackFile(2, 2000, 48000);
    std::vector<Volume> volumes{{"REC", x.volumeFolder}};
    int vekDriveIdx = -1;
    int songNameIdx = -1;
    CPcToVek panel(x.fs, x.workspace, x.alerts);
    panel.setLinkValue(&vekDriveIdx, &songNameIdx);
    panel.setLinkVolumes(&volumes);
    panel.vekDriveComboAddString("REC");
    panel.vekDriveComboSetCurSel(0);
    panel.songNameComboSetCurSel(0);
    FakeAudioOutput output;
    CAudition audition(output);
    panel.setAudition(&audition);

    // No folder yet.
    panel.auditionControls()->play();
    EXPECT_EQ(panel.auditionControls()->statusLabel()->text(), QStringLiteral("Select a file to play."));

    panel.waveListEnumItem(x.sourceFolder);
    // The boxes start checked, so a click clears the first one and the choice moves on to the file
    // of track 2.
    panel.trackMatrix()->button(0)->click();
    ASSERT_FALSE(panel.trackMatrix()->button(0)->isChecked());
    EXPECT_EQ(panel.fileToPlay(), x.sourceFolder + "/tr02.wav");
    QTest::mouseClick(panel.auditionControls()->playButton(), Qt::LeftButton);
    ASSERT_TRUE(output.waitForStart());
    // The file has 2000 mono frames at the song's own rate, so 4000 bytes come out without
    // conversion. The size also tells it from the first file, which has 3000.
    EXPECT_EQ(output.pullToEnd().size(), 2 * 2000);

    panel.trackMatrix()->button(1)->click();
    EXPECT_EQ(panel.fileToPlay(), std::string());
    QTest::mouseClick(panel.auditionControls()->playButton(), Qt::LeftButton);
    QApplication::processEvents();
    // Still the one start from before: the refused Play did not reach the output.
    EXPECT_EQ(output.starts, 1);
    EXPECT_EQ(panel.auditionControls()->statusLabel()->text(), QStringLiteral("Select a file to play."));
}

TEST(Audition, AnOutputThatStopsByItselfStopsTheSoundAndSaysSo)
{
    FakeAudioOutput output;
    CAudition audition(output);
    CAuditionControls controls;
    controls.setAudition(&audition);
    controls.setSource([](QString&) -> CAuditionFeed::StreamMaker {
        return [](std::string&) { return std::make_unique<SilentStream>(441000); };
    });
    controls.play();
    ASSERT_TRUE(output.waitForStart());
    // 4000 bytes are 1000 of the 441000 frames, so the stop that follows comes in the middle of
    // the sound and can not be taken for its normal end.
    output.pull(4000);
    // Reports a stop that the audition did not ask for, as an audio device might. The controls
    // must show a reason here, while a sound that plays to its end leaves the status empty.
    emit output.stateChanged(QAudio::StoppedState);
    EXPECT_FALSE(audition.isActive());
    EXPECT_FALSE(controls.isPlaying());
    EXPECT_EQ(controls.statusLabel()->text(), QStringLiteral("Can not play: The audio output stopped."));
    EXPECT_TRUE(controls.playButton()->isEnabled());
}
