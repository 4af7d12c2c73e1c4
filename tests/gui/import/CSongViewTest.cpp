/*
 * Drives an import panel and its song view with mouse, key, wheel and tooltip events, and checks
 * the layout, pixels, tooltips and signals that result. A test builds a ViewFixture, writes takes
 * and edit lists into a temporary volume folder, then chooses a song, which starts a scan that
 * opens the sources off the UI thread. The checks wait for that scan to end, except where a gate
 * in the file system holds it at a chosen file. Points are asked of the view itself, by song
 * position in samples and by track, so the tests do not depend on fixed pixel places.
 */
#include "gui/import/CSongView.h"
#include "gui/import/CSongScanner.h"
#include "gui/import/CVekToPc.h"
#include "gui/widgets/CPopupComboBox.h"
#include "linux/LocalFileSystem.h"
#include "support/AdlBuilder.h"
#include "support/FakeWorkspace.h"
#include "support/ForwardingFileSystem.h"
#include "support/QtTestWait.h"
#include "support/RecordingAlerts.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// Song positions in these tests are sample counts at this rate: 4800 is 0.1 s, 24000 is 0.5 s and
// 72000 is 1.5 s.
constexpr std::uint32_t kRate = 48000;

// The local file layer, but an open of a path ending in `held` from any thread other
// than the UI's waits until released: a scan caught in the middle of a song.
class GateFileSystem : public ForwardingFileSystem {
public:
    // Call this before the scan that is to be caught starts. It also resets the waiting flag, so
    // waiting() then speaks only of opens caught after this call. An empty ending holds nothing.
    void hold(const std::string& ending)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strHeld = ending;
        m_waiting = false;
    }
    void release()
    {
        {
            // The ending is cleared under the mutex so that a scan thread cannot miss the change
            // between testing its condition and going to sleep.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_strHeld.clear();
        }
        m_changed.notify_all();
    }
    // Tells that an open has been caught since the last hold(). It stays true after release(), so
    // it does not say that a thread is still blocked.
    bool waiting() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting;
    }
    ResultOf<std::unique_ptr<File>> openFile(const std::string& path, OpenMode mode, Links links) override
    {
        // The UI thread passes straight through: it is the one that calls release(), and would
        // wait for itself for ever if it were held. The thread id is set at construction and not
        // changed, so it is read without the mutex.
        if (std::this_thread::get_id() != m_uiThread) {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The length test comes first because the subtraction below would wrap for a path
            // shorter than the ending. With "Song01/b.wav" held, the last 12 characters of the
            // path are compared, so a b.wav in another song's folder is not caught.
            if (!m_strHeld.empty() && path.size() >= m_strHeld.size() &&
                path.compare(path.size() - m_strHeld.size(), m_strHeld.size(), m_strHeld) == 0) {
                m_waiting = true;
                // The wait gives up the mutex while it sleeps, which lets waiting() and release()
                // run. The condition is tested again at each wake, so a spurious wake does not let
                // the open through.
                m_changed.wait(lock, [this] { return m_strHeld.empty(); });
            }
        }
        // The lock ended with the block above, so the real open runs without the mutex and does
        // not hold up the other callers.
        return ForwardingFileSystem::openFile(path, mode, links);
    }

protected:
    FileSystem& target() const override { return LocalFileSystem::instance(); }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::string m_strHeld;
    mutable bool m_waiting = false;
    // The thread that builds this object counts as the UI's, so the fixture has to be built on the
    // thread that runs the panel.
    std::thread::id m_uiThread = std::this_thread::get_id();
};

// An import panel on one volume whose songs the test writes, shown at a size where the
// lanes have room.
struct ViewFixture {
    ViewFixture()
        : panel(fs, workspace, alerts)
    {
        volumeFolder = dir.file("REC");
        std::filesystem::create_directories(volumeFolder);
        // The panel gets the address of this list, and the combo entry added below has the same
        // name and place, index 0, which is the one open() selects.
        volumes = {{"REC", volumeFolder}};
        panel.setLinkValue(&vekDriveIdx, &songNameIdx);
        panel.setLinkVolumes(&volumes);
        panel.vekDriveComboAddString("REC");
        panel.resize(1024, 700);
    }
    // A take of n samples, every sample value v.
    void take(const std::string& song, const std::string& name, std::uint32_t n, std::int16_t v = 8000)
    {
        // An existing folder is no error here, so several takes can be written to one song.
        std::filesystem::create_directories(volumeFolder + "/" + song);
        WavBuilder()
            .fmt(1, kRate, 16)
            .data(WavBuilder::pcm16(std::vector<std::int16_t>(n, v)))
            .write(volumeFolder + "/" + song + "/" + name);
    }
    void song(const std::string& name, AdlBuilder adl)
    {
        // The edit list carries its folder's name, as in Song01/Song01.adl.
        std::filesystem::create_directories(volumeFolder + "/" + name);
        adl.write(volumeFolder + "/" + name + "/" + name + ".adl");
    }
    // Lists the volume's songs and chooses song index; waits until its scan is done.
    void open(int index)
    {
        // The volume is chosen only if it is not the current one, so a second open() goes straight
        // to the song.
        if (panel.volumeCombo()->currentIndex() != 0)
            panel.vekDriveComboSetCurSel(0);
        panel.songNameComboSetCurSel(index);
        // A failed ASSERT_TRUE leaves only this helper. The test that called it goes on, with the
        // scan possibly still running.
        ASSERT_TRUE(processUntil([&] { return !panel.songScanner()->isBusy(); }));
    }
    void show()
    {
        panel.show();
        QApplication::setActiveWindow(&panel);
        // Keyboard focus needs an active window, so the tests that send Tab or check hasFocus()
        // depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    }
    CSongView& view() const { return *panel.songView(); }
    QWidget* viewport() const { return panel.songView()->viewport(); }
    // The middle of the lane at a song position.
    QPoint laneAt(int track, std::uint32_t songPos) const
    {
        // The x holds for the view's scale at the time of the call. After a zoom or a resize, ask
        // for the point again unless the old pixel is wanted.
        return QPoint(view().xOfPosition(songPos), view().laneRect(track).center().y());
    }
    // Renders the viewport at the time of the call, so a state set just before is in the picture
    // without waiting for a paint event.
    QImage picture() const { return viewport()->grab().toImage(); }
    // Tracks count from 1 and button ids from 0: track 2 is button 1. The lanes array of the
    // layout is shifted in the same way.
    QAbstractButton* box(int track) const { return panel.trackMatrix()->button(track - 1); }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // panel goes before the file system, workspace, alerts, volumes and indexes it was given, and
    // the folder goes last.
    TempDir dir;
    std::string volumeFolder;
    GateFileSystem fs;
    FakeWorkspace workspace;
    RecordingAlerts alerts;
    std::vector<Volume> volumes;
    int vekDriveIdx = -1;
    int songNameIdx = -1;
    CVekToPc panel;
};

// Song01: track 1 plays take1 over [0, 48000), track 2 take2 over [24000, 72000), track 3
// a Cut that a Silence covers whole; A at 12000, B at 60000.
void standardSong(ViewFixture& f)
{
    f.take("Song01", "take1.wav", 48000);
    f.take("Song01", "take2.wav", 96000);
    // A cut takes event, track, source file, source in, destination in and destination out. Event
    // 2 thus needs source samples 4800 to 52800, which take2's 96000 hold. Many tests use these
    // numbers: 65000 and 66000, for example, lie past track 1's block and past B but before the
    // song's end at 72000.
    f.song("Song01", AdlBuilder()
                         .rate(kRate)
                         .cut(1, 1, "take1.wav", 0, 0, 48000)
                         .cut(2, 2, "take2.wav", 4800, 24000, 72000)
                         .cut(3, 3, "take1.wav", 0, 0, 20000)
                         .silence(4, 3, 0, 20000)
                         .locate(12000, 60000));
}

int redPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    // QRect's bottom() and right() are the last pixels inside it, hence <= here and in the inner
    // loop. An empty rectangle runs no pass and gives 0.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 0 or 1. A colour of (200, 40, 40) counts as red, while (150, 0,
            // 0) does not, as the limits themselves are excluded.
            n += c.red() > 150 && c.green() < 80 && c.blue() < 80;
        }
    return n;
}

}  // namespace

TEST(CSongView, LanesComeFromTheEditListAndWaveformsFromTheScan)
{
    ViewFixture f;
    standardSong(f);
    f.open(0);
    const SongLayout& layout = f.view().songLayout();
    // An assertion rather than an expectation, so that the test stops here if the lane was not
    // filled as planned.
    ASSERT_EQ(layout.lanes[0].blocks.size(), 1u);
    EXPECT_EQ(layout.lanes[1].blocks[0].destIn, 24000u);
    EXPECT_EQ(layout.songEnd, 72000u);
    EXPECT_TRUE(f.view().hasPeaks("take1.wav"));
    EXPECT_TRUE(f.view().hasPeaks("take2.wav"));
    EXPECT_TRUE(f.panel.songScanner()->lastReport().complete());
    // take1.wav is used by tracks 1 and 3 but counts once: the report is about distinct sources,
    // not cuts.
    EXPECT_EQ(f.panel.songScanner()->lastReport().read, 2);

    // The block's waveform is drawn inside it: the constant take reaches well above the
    // lane's middle; the gap before track 2's block stays empty.
    f.show();
    const QImage image = f.picture();
    const QRect lane2 = f.view().laneRect(2);
    const QColor gap = image.pixelColor(f.view().xOfPosition(12000), lane2.top() + 3);
    // The takes hold the constant 8000, about a quarter of 16-bit full scale, so the wave leaves
    // the lane's top edge free. Position 50000 is inside track 2's block, which makes this the
    // block's own background.
    const QColor inBlockAbove = image.pixelColor(f.view().xOfPosition(50000), lane2.top() + 3);
    const QColor wave = image.pixelColor(f.view().xOfPosition(50000), lane2.center().y() - 2);
    EXPECT_NE(gap, wave);
    EXPECT_NE(inBlockAbove, wave);

    // Another look at the song: every waveform from the cache.
    f.panel.songNameComboSetCurSel(0);
    // Choosing the same song again starts a new scan, and its report can be compared only once
    // that scan is done.
    ASSERT_TRUE(processUntil([&] { return !f.panel.songScanner()->isBusy(); }));
    EXPECT_EQ(f.panel.songScanner()->lastReport().fromCache, 2);
    EXPECT_EQ(f.panel.songScanner()->lastReport().read, 0);
    EXPECT_TRUE(f.view().hasPeaks("take2.wav"));
}

TEST(CSongView, AClickOnALaneTogglesItsBoxAndTheBoxItsLane)
{
    ViewFixture f;
    standardSong(f);
    f.open(0);
    f.show();
    ASSERT_TRUE(f.box(1)->isChecked());
    ASSERT_TRUE(f.view().trackChecked(1));

    QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::NoModifier, f.laneAt(1, 30000));
    EXPECT_FALSE(f.box(1)->isChecked());
    EXPECT_FALSE(f.view().trackChecked(1));
    EXPECT_EQ(f.view().selectedTrack(), 1);
    // The import request follows the boxes too, so a click on a lane changes what would be
    // imported. Index 0 is track 1.
    EXPECT_FALSE(f.panel.currentRequest().tracks[0]);
    QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::NoModifier, f.laneAt(1, 70000));  // past its block
    EXPECT_TRUE(f.box(1)->isChecked());

    f.box(2)->click();
    EXPECT_FALSE(f.view().trackChecked(2));
    f.box(2)->click();
    EXPECT_TRUE(f.view().trackChecked(2));

    // A track that plays nothing has no box to toggle: its lane's click changes nothing.
    ASSERT_FALSE(f.box(3)->isEnabled());
    QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::NoModifier, f.laneAt(3, 1000));
    EXPECT_FALSE(f.box(3)->isChecked());
    EXPECT_FALSE(f.view().trackChecked(3));
}

TEST(CSongView, TheLaneOfATrackThatPlaysNothingIsGrey)
{
    ViewFixture f;
    standardSong(f);
    f.open(0);
    f.show();
    EXPECT_TRUE(f.view().songLayout().lanes[2].playsNothing);
    EXPECT_FALSE(f.view().songLayout().lanes[0].playsNothing);
    const QImage image = f.picture();
    // The expected grey is read from the view's own palette, so the test holds under other colour
    // themes.
    const QColor grey = f.view().palette().color(QPalette::Disabled, QPalette::Window);
    const int x = f.view().xOfPosition(65000);  // outside A-B, past track 1's block
    EXPECT_EQ(image.pixelColor(x, f.view().laneRect(3).top() + 3), grey);
    EXPECT_NE(image.pixelColor(x, f.view().laneRect(1).top() + 3), grey);
    EXPECT_EQ(image.pixelColor(x, f.view().laneRect(16).top() + 3), grey) << "no event at all";
}

TEST(CSongView, HoveringABlockNamesItsEntrySourceAndPlaces)
{
    ViewFixture f;
    standardSong(f);
    f.open(0);
    f.show();
    const QPoint inBlock = f.laneAt(2, 30000);
    // The times are samples divided by the rate: 4800 / 48000 = 0.100 s, 24000 / 48000 = 0.500 s
    // and 72000 / 48000 = 1.500 s.
    EXPECT_EQ(f.view().toolTipAt(inBlock).toStdString(),
              "Entry: 0002\nSource file: take2.wav\nSource in: 00:00:00.100\nDestination in: 00:00:00.500\n"
              "Destination out: 00:00:01.500");
    EXPECT_TRUE(f.view().toolTipAt(f.laneAt(2, 10000)).isEmpty()) << "the gap before the block";
    EXPECT_EQ(f.view().toolTipAt(QPoint(5, f.view().laneRect(3).center().y())).toStdString(),
              "Track 3\nPlays nothing.");

    // The tooltip event shows that text.
    QHelpEvent help(QEvent::ToolTip, inBlock, f.viewport()->mapToGlobal(inBlock));
    // Sending the event directly skips the hover delay of a real pointer.
    QApplication::sendEvent(f.viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Entry: 0002\n")));
    // The tooltip is shared by the whole application, so it is hidden before it can reach another
    // test.
    QToolTip::hideText();
}

// A source the scan cannot read: its block is hatched, and its tooltip says why.
TEST(CSongView, ABlockWhoseSourceCannotBeReadSaysWhy)
{
    ViewFixture f;
    f.take("Song01", "take1.wav", 48000);
    // gone.wav is named in the edit list but never written, so its open fails. Track 1 has a good
    // source and serves as the control.
    f.song("Song01",
           AdlBuilder().rate(kRate).cut(1, 1, "take1.wav", 0, 0, 48000).cut(2, 2, "gone.wav", 0, 0, 48000));
    f.open(0);
    f.show();
    const std::string tip = f.view().toolTipAt(f.laneAt(2, 24000)).toStdString();
    EXPECT_NE(tip.find("Source file: gone.wav"), std::string::npos) << tip;
    EXPECT_NE(tip.find("\nNo waveform: The source file can not be opened."), std::string::npos) << tip;
    EXPECT_EQ(f.view().toolTipAt(f.laneAt(1, 24000)).toStdString().find("No waveform"), std::string::npos);
}

TEST(CSongView, ZoomKeysAndCtrlWheelChangeTheScale)
{
    ViewFixture f;
    standardSong(f);
    f.open(0);
    f.show();
    f.view().setFocus();
    const double fit = f.view().samplesPerPixel();
    // The fitted scale is the song's length divided by the pixels to the right of position 0, as
    // the part left of it belongs to the gutter.
    EXPECT_NEAR(fit, 72000.0 / (f.viewport()->width() - (f.view().xOfPosition(0))), 0.5);

    QTest::keyClick(&f.view(), Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(f.view().samplesPerPixel(), fit / 2);
    EXPECT_GT(f.view().horizontalScrollBar()->maximum(), 0) << "the song is wider than the view now";
    QTest::keyClick(&f.view(), Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(f.view().samplesPerPixel(), fit / 4);
    QTest::keyClick(&f.view(), Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(f.view().samplesPerPixel(), fit / 2);
    QTest::keyClick(&f.view(), Qt::Key_Minus);
    // The scale is already back at the fit after the first of these two keys, so this one has to
    // change nothing.
    QTest::keyClick(&f.view(), Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(f.view().samplesPerPixel(), fit) << "never further out than the whole song";
    EXPECT_EQ(f.view().horizontalScrollBar()->maximum(), 0);

    // Ctrl+wheel zooms about the pointer: the position under it stays there.
    const QPoint at = f.laneAt(1, 36000);
    // One wheel notch is an angle delta of 120, so this is three notches away from the user, with
    // no pixel delta.
    QWheelEvent wheel(at, f.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * 3), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.viewport(), &wheel);
    EXPECT_LT(f.view().samplesPerPixel(), fit);
    // A pixel covers samplesPerPixel() samples, so the position can be off by that much, plus one
    // for rounding.
    EXPECT_NEAR(f.view().positionAtX(at.x()), 36000.0, f.view().samplesPerPixel() + 1);
}

// The whole song fits the view at any width: the rounding of the scale leaves no
// one-pixel scroll.
TEST(CSongView, AFittedSongNeverScrollsAtAnyWidth)
{
    ViewFixture f;
    standardSong(f);
    f.open(0);
    f.show();
    // Steps of 7 from 500 to 1900 give 201 widths with varied remainders in the division of 72000
    // samples by pixels.
    for (int width = 500; width <= 1900; width += 7) {
        f.panel.resize(width, 700);
        // The viewport gets its new width through the layout and resize events, which have to run
        // before it is measured.
        QApplication::processEvents();
        EXPECT_EQ(f.view().horizontalScrollBar()->maximum(), 0) << "panel width " << width;
        // 72000 is the end just past the last sample, so an x equal to the width still fits.
        EXPECT_LE(f.view().xOfPosition(72000), f.viewport()->width()) << "panel width " << width;
    }
}

TEST(CSongView, ShadingOfTheLocateRangeFollowsTheRadioButton)
{
    ViewFixture f;
    standardSong(f);
    f.open(0);
    f.show();
    EXPECT_FALSE(f.view().rangeShaded());
    // Lane 10 has no events, so no block or wave can hide the shading. A is at 12000 and B at
    // 60000: 36000 lies between them and 66000 beyond.
    const QPoint inside(f.view().xOfPosition(36000), f.view().laneRect(10).top() + 3);
    const QPoint outside(f.view().xOfPosition(66000), f.view().laneRect(10).top() + 3);
    const QImage whole = f.picture();
    EXPECT_EQ(whole.pixelColor(inside), whole.pixelColor(outside));

    f.panel.importModeMatrix()->button(1)->click();
    EXPECT_TRUE(f.view().rangeShaded());
    const QImage ab = f.picture();
    EXPECT_NE(ab.pixelColor(inside), ab.pixelColor(outside));
    // Only the inside of the range may change: outside it, the picture has to be the same as in
    // whole-song mode.
    EXPECT_EQ(ab.pixelColor(outside), whole.pixelColor(outside));

    f.panel.importModeMatrix()->button(0)->click();
    EXPECT_FALSE(f.view().rangeShaded());
    EXPECT_EQ(f.picture().pixelColor(inside), whole.pixelColor(inside));
}

TEST(CSongView, ASongChangeCancelsTheScanAndNoStalePeaksAreDrawn)
{
    ViewFixture f;
    // Song01's scan is held at its second source, its first one's peaks on their way to
    // the window; Song02 has a "take.wav" of its own, 300 samples long.
    f.take("Song01", "a.wav", 1000);
    f.take("Song01", "b.wav", 1000);
    f.take("Song01", "take.wav", 100000);
    f.song("Song01", AdlBuilder()
                         .rate(kRate)
                         .cut(1, 1, "a.wav", 0, 0, 1000)
                         .cut(2, 2, "b.wav", 0, 0, 1000)
                         .cut(3, 3, "take.wav", 0, 0, 100000));
    f.take("Song02", "take.wav", 300);
    f.song("Song02", AdlBuilder().rate(kRate).cut(1, 1, "take.wav", 0, 0, 300));
    // The gate is set before the song is chosen, because the choice starts the scan.
    f.fs.hold("Song01/b.wav");
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);
    ASSERT_TRUE(waitUntil([&] { return f.fs.waiting(); })) << "the scan of Song01 is under way";
    // The window goes on meanwhile: the lanes are there at once.
    EXPECT_EQ(f.view().songLayout().lanes[2].blocks.size(), 1u);

    // Song02 is chosen while Song01's scan is still blocked, and the gate opens only afterwards.
    // In the other order Song01's scan could finish first and nothing would be stale.
    f.panel.songNameComboSetCurSel(1);
    EXPECT_TRUE(f.panel.songScanner()->isBusy());
    f.fs.release();
    ASSERT_TRUE(processUntil([&] { return !f.panel.songScanner()->isBusy(); }));
    EXPECT_TRUE(f.panel.songScanner()->lastReport().complete());
    EXPECT_EQ(f.view().songLayout().songEnd, 300u);
    EXPECT_FALSE(f.view().hasPeaks("a.wav")) << "Song01's peaks arrived after Song02 was chosen";
    EXPECT_FALSE(f.view().hasPeaks("b.wav"));
    EXPECT_EQ(f.view().peakCount(), 1u);
    // Both songs have a take.wav, so the name alone does not tell whose peaks these are. The cache
    // is therefore asked below under a path that includes the song's folder.
    ASSERT_TRUE(f.view().hasPeaks("take.wav"));
    // Song01's own scan stopped at the source in hand: its take was never read.
    EXPECT_FALSE(
        std::filesystem::exists(PeakCache(LocalFileSystem::instance(), f.panel.songScanner()->cacheFolder())
                                    .entryPath("Song01/take.wav")));
}

TEST(CSongView, UnreadLinesAreMarkedOnTheirLane)
{
    ViewFixture f;
    f.take("Song01", "take1.wav", 48000);
    AdlBuilder adl;
    adl.rate(kRate).cut(1, 1, "take1.wav", 0, 0, 48000).cut(2, 2, "take1.wav", 0, 0, 48000);
    // The x stands where the timecode needs a digit, so the line cannot be parsed as an event. Its
    // event number and track are still readable, which is how it reaches track 2's lane beside
    // that track's good cut.
    adl.line(AdlBuilder::Section::EventList,
             AdlBuilder::entryLine(3, 2, "take1.wav", "00.0x.00.12/0960", adl.tcf(0), adl.tcf(100)));
    f.song("Song01", adl);
    f.open(0);
    f.show();
    ASSERT_EQ(f.view().songLayout().lanes[1].unreadLines.size(), 1u);
    // The gutter runs from the left edge to the x of position 0. Track 1's gutter, without an
    // unread line, is the control.
    const QRect gutter2(0, f.view().laneRect(2).top(), f.view().xOfPosition(0),
                        f.view().laneRect(2).height());
    const QRect gutter1(0, f.view().laneRect(1).top(), f.view().xOfPosition(0),
                        f.view().laneRect(1).height());
    const QImage image = f.picture();
    EXPECT_GT(redPixels(image, gutter2), 10);
    EXPECT_EQ(redPixels(image, gutter1), 0);
    const std::string tip = f.view().toolTipAt(gutter2.center()).toStdString();
    EXPECT_NE(tip.find("Could not be read:\nline "), std::string::npos) << tip;
    EXPECT_NE(tip.find("event 0003, track 2: bad timecode 00.0x.00.12/0960"), std::string::npos) << tip;
}

TEST(CSongView, KeyboardSelectsLanesAndReturnTogglesLeavingSpaceAlone)
{
    ViewFixture f;
    standardSong(f);
    f.open(0);
    f.show();
    // The spy is attached before the focus moves, so it also sees selections made on the way to
    // the lanes.
    QSignalSpy selected(&f.view(), &CSongView::selectedTrackChanged);
    f.box(2)->setFocus();  // the last box that can be chosen: 3 to 16 play nothing
    ASSERT_TRUE(processUntil([&] { return f.box(2)->hasFocus(); }));
    // The key goes to the widget that has the focus, box 2. Boxes 3 to 16 are disabled, so Tab
    // passes over them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &f.view()) << "Tab reaches the lanes";
    EXPECT_EQ(f.view().selectedTrack(), 1);
    QTest::keyClick(&f.view(), Qt::Key_Down);
    EXPECT_EQ(f.view().selectedTrack(), 2);
    ASSERT_GE(selected.count(), 2);
    EXPECT_EQ(selected.last().at(0).toInt(), 2);

    QTest::keyClick(&f.view(), Qt::Key_Return);
    EXPECT_FALSE(f.box(2)->isChecked());
    // Return and the keypad's Enter are separate key codes in Qt. Each toggles the box: off with
    // the first, on again with the second.
    QTest::keyClick(&f.view(), Qt::Key_Enter);
    EXPECT_TRUE(f.box(2)->isChecked());
    QTest::keyClick(&f.view(), Qt::Key_Space);
    EXPECT_TRUE(f.box(2)->isChecked()) << "Space is for playing";
    QTest::keyClick(&f.view(), Qt::Key_Up);
    // The first Up goes from track 2 to 1, and this one has to stay there: the selection does not
    // wrap round to the last lane.
    QTest::keyClick(&f.view(), Qt::Key_Up);
    EXPECT_EQ(f.view().selectedTrack(), 1);
}

TEST(CSongView, RulerClicksAndShiftClicksPickAPositionAndThePlayheadIsDrawn)
{
    ViewFixture f;
    standardSong(f);
    f.open(0);
    f.show();
    QSignalSpy picked(&f.view(), &CSongView::positionPicked);

    QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::ShiftModifier, f.laneAt(2, 30000));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked[0].at(0).toInt(), 2);
    // A click names a whole pixel, so the picked position may differ from 30000 by the samples in
    // one pixel, plus one.
    EXPECT_NEAR(picked[0].at(1).value<std::uint32_t>(), 30000.0, f.view().samplesPerPixel() + 1);
    EXPECT_TRUE(f.box(2)->isChecked()) << "a Shift+click picks, it does not toggle";
    EXPECT_EQ(f.view().selectedTrack(), 2);

    // The ruler belongs to no track, so the signal carries the selected one. That is 2 because of
    // the Shift+click above, so the order of the two clicks matters.
    const QPoint onRuler(f.view().xOfPosition(40000), f.view().rulerRect().center().y());
    QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::NoModifier, onRuler);
    ASSERT_EQ(picked.count(), 2);
    EXPECT_EQ(picked[1].at(0).toInt(), 2) << "the selected lane's track";
    EXPECT_NEAR(picked[1].at(1).value<std::uint32_t>(), 40000.0, f.view().samplesPerPixel() + 1);

    const QRect lane4 = f.view().laneRect(4);
    // Five pixels wide about position 66000 and two short of the lane's top and bottom, to keep
    // clear of its edges. Lane 4 has no events, so red here can come only from the playhead.
    const QRect column(f.view().xOfPosition(66000) - 2, lane4.top() + 2, 5, lane4.height() - 4);
    EXPECT_EQ(redPixels(f.picture(), column), 0);
    f.view().setPlayhead(4, 66000);
    EXPECT_GT(redPixels(f.picture(), column), 5);
    // An empty position takes the playhead away, and its column has to be clean again.
    f.view().setPlayhead(4, std::nullopt);
    EXPECT_EQ(redPixels(f.picture(), column), 0);
}

namespace {

// The region the viewport's paint events asked for.
class PaintedRegion : public QObject {
public:
    QRegion region;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        // Returning false passes the event on, so the viewport still paints itself while it is
        // being watched.
        return false;
    }
};

}  // namespace

// The playhead moves many times a second while a track plays: only where it was and
// where it goes are painted again, and a part painted alone is what the whole shows there.
TEST(CSongView, AMovingPlayheadRepaintsOnlyItsStripsAndAPartDrawsAsTheWhole)
{
    ViewFixture f;
    standardSong(f);
    f.open(0);
    f.show();
    ASSERT_TRUE(f.view().hasPeaks("take2.wav"));
    f.view().setPlayhead(2, 30000);
    // The first playhead's own repaint has to be over before the filter goes in, or its region
    // would be counted with the move.
    QApplication::processEvents();

    PaintedRegion painted;
    f.viewport()->installEventFilter(&painted);
    f.view().setPlayhead(2, 40000);
    // A repaint is queued, not done at once, so events have to run until one arrives.
    ASSERT_TRUE(processUntil([&painted] { return !painted.region.isEmpty(); }));
    // The filter comes off before picture() is called, as that paints the whole viewport.
    f.viewport()->removeEventFilter(&painted);
    const QRect lane2 = f.view().laneRect(2);
    EXPECT_TRUE(painted.region.contains(QPoint(f.view().xOfPosition(30000), lane2.center().y())));
    EXPECT_TRUE(painted.region.contains(QPoint(f.view().xOfPosition(40000), lane2.center().y())));
    int area = 0;
    // The rectangles of a QRegion do not overlap, so their areas add up to the true painted area.
    for (const QRect& rect : painted.region)
        area += rect.width() * rect.height();
    EXPECT_LE(area, 2 * 5 * lane2.height()) << "two strips, not the view";

    // Both pictures are brought to one format, since images in different formats may compare as
    // unequal even when they look the same.
    const QImage whole = f.picture().convertToFormat(QImage::Format_ARGB32);
    for (const std::uint32_t at : {30000u, 40000u, 50000u}) {
        // Fifteen pixels, seven on each side of the position, so the part is wider than a playhead
        // strip. The three places are where the playhead was, where it is now and a stretch of
        // wave it has not touched.
        const QRect part(f.view().xOfPosition(at) - 7, lane2.top(), 15, lane2.height());
        EXPECT_EQ(f.viewport()->grab(part).toImage().convertToFormat(QImage::Format_ARGB32), whole.copy(part))
            << at;
    }
}
