/*
 * Drives the recorder import panel through its own widgets, over song folders written to disk, and
 * checks the lists, track boxes, alerts, summaries and output files that result. PanelFixture
 * holds a panel by itself, linked to indices and a volume list the test can change; WindowFixture
 * places one in a main window, so that mount and eject news reaches it that way. Choosing a volume
 * fills the song list and choosing a song sets the track boxes, so the order is volume, song,
 * import. The progress window and the destination are set before Import is clicked. The click
 * returns with the run over, so the report and the files can be read straight after it.
 */
#include "support/ImportFixture.h"

#include "gui/import/CSongView.h"
#include "gui/import/CVekToPc.h"
#include "gui/shell/CProgressWindow.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/CChooseFolderButton.h"
#include "gui/widgets/CPopupComboBox.h"
#include "support/FakeWorkspace.h"
#include "support/MidRunWindow.h"
#include "support/QtTestWait.h"
#include "support/RecordingPanel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// Character n of the result stands for button tag n, which is track n + 1. The "?" is mostly of
// use for a box that is enabled but switched off, as opposed to a track that is not offered at
// all.
std::string cellStates(const CVekToPc& panel)
{
    // Per cell: "1" enabled and on, "0" disabled and off, "?" anything else.
    std::string s;
    for (int tag = 0; tag < 16; ++tag) {
        QAbstractButton* cell = panel.trackMatrix()->button(tag);
        if (cell->isEnabled() && cell->isChecked())
            s += '1';
        else if (!cell->isEnabled() && !cell->isChecked())
            s += '0';
        else
            s += '?';
    }
    return s;
}

// Takes the rows in the order they are shown, so comparing the result with a list checks sorting
// and duplicates as well as which names are present.
std::vector<std::string> items(const QComboBox* box)
{
    std::vector<std::string> names;
    for (int i = 0; i < box->count(); ++i)
        names.push_back(box->itemText(i).toStdString());
    return names;
}

// An import panel linked as the application controller links it, on one volume.
struct PanelFixture : ImportFixture {
    PanelFixture()
        : panel(fs, workspace, alerts)
    {
        // Row 0 of the volume box and element 0 of this vector describe the same volume. The panel
        // finds a folder by row index, so a test that adds a volume has to extend both, in the
        // same order.
        volumes = {{"REC", volumeFolder}};
        // The panel gets the addresses of these two members and writes the user's choices through
        // them. A test can therefore read them to see what the panel shared, or set them to play
        // the part of another panel.
        panel.setLinkValue(&vekDriveIdx, &songNameIdx);
        panel.setLinkVolumes(&volumes);
        panel.vekDriveComboAddString("REC");
    }
    // The folder and its edit list carry the same name. create_directories accepts a folder that
    // is already there, so this can also give the fixture's own Song01 a new edit list.
    void song(const std::string& name, const AdlBuilder& adl)
    {
        std::filesystem::create_directories(volumeFolder + "/" + name);
        adl.write(volumeFolder + "/" + name + "/" + name + ".adl");
    }
    // -1 stands for no selection, the same value the combo boxes use.
    int vekDriveIdx = -1;
    int songNameIdx = -1;
    std::vector<Volume> volumes;
    // Declared last so that it is destroyed first: it holds pointers to the indices and the volume
    // list above, and these must outlive it.
    CVekToPc panel;
};

}  // namespace

// Puts one of each kind of entry on the volume. The hidden folder, the folder in parentheses and
// the plain file must be left out, while a symbolic link to a folder counts as a song folder.
TEST(CVekToPc, VolumeListsOnlySongFolders)
{
    PanelFixture f;
    const std::string v = f.volumeFolder;
    std::filesystem::create_directory(v + "/.hidden");
    std::filesystem::create_directory(v + "/(System)");
    std::filesystem::create_directory(v + "/Take2");
    writeFileBytes(v + "/notes.txt", Bytes{'x'});
    std::filesystem::create_directory_symlink(v + "/Take2", v + "/Linked");

    EXPECT_EQ(f.panel.vekDriveComboSetCurSel(0), 0);
    EXPECT_EQ(f.vekDriveIdx, 0);
    EXPECT_EQ(items(f.panel.songCombo()), (std::vector<std::string>{"Linked", "Song01", "Take2"}));
    // Choosing a volume by this call lists its songs but selects none of them, so Import stays
    // disabled. A pick made in the volume box itself goes on to select the first song.
    EXPECT_EQ(f.panel.songCombo()->currentIndex(), -1);
    EXPECT_FALSE(f.panel.importButton()->isEnabled());

    EXPECT_EQ(f.panel.vekDriveComboSetCurSel(-1), -1);
    EXPECT_EQ(f.vekDriveIdx, -1);
    EXPECT_TRUE(items(f.panel.songCombo()).empty());
    EXPECT_EQ(f.panel.vekDriveComboSetCurSel(5), -1);  // out of range: nothing changes
}

TEST(CVekToPc, SongShowsRateBitsAndOffersTracksThatHoldAudio)
{
    PanelFixture f;
    f.source(1);
    // Event 1 lies on track 1 and event 2 on track 3, so the characters at positions 0 and 2 of
    // the state string are "1" and the rest are "0".
    f.song("Song01",
           AdlBuilder().rate(48000).cut(1, 1, "src1.wav", 0, 0, 10).cut(2, 3, "src1.wav", 0, 0, 10));
    f.panel.vekDriveComboSetCurSel(0);
    EXPECT_EQ(f.panel.songNameComboSetCurSel(0), 0);
    EXPECT_EQ(f.songNameIdx, 0);
    EXPECT_EQ(f.panel.rateField()->text().toStdString(), "48000");
    EXPECT_EQ(f.panel.bitField()->text().toStdString(), "16");
    EXPECT_EQ(cellStates(f.panel), "1010000000000000");
    EXPECT_TRUE(f.panel.importButton()->isEnabled());

    // An index equal to the count changes nothing.
    EXPECT_EQ(f.panel.songNameComboSetCurSel(1), 0);
    // -1 is answered with -1, yet the song box keeps its row. The volume call differs: there -1
    // really clears the choice and empties the song list.
    EXPECT_EQ(f.panel.songNameComboSetCurSel(-1), -1);
    EXPECT_EQ(f.panel.songCombo()->currentIndex(), 0);
}

// The song's format is text to read, nothing that looks typed into; the box that picks
// the files' format is named apart from it.
TEST(CVekToPc, SongFormatIsTextAndTheOutputBoxHasItsOwnName)
{
    PanelFixture f;
    f.source(1);
    f.song("Song01", AdlBuilder().rate(48000).cut(1, 1, "src1.wav", 0, 0, 10));
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);
    f.panel.show();
    // The label check further down relies on isVisible(), which is false for children of a window
    // that has not been shown, and the mouse and key events need a window on screen too.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.panel));
    EXPECT_TRUE(f.panel.findChildren<QLineEdit*>(QStringLiteral("fs")).isEmpty());
    EXPECT_TRUE(f.panel.findChildren<QLineEdit*>(QStringLiteral("bit")).isEmpty());
    EXPECT_EQ(f.panel.rateField()->text().toStdString(), "48000");
    EXPECT_EQ(f.panel.rateField()->frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(f.panel.rateField()->focusPolicy() & Qt::TabFocus);

    // A click selects the text, to copy; no cursor to type with.
    QTest::mouseDClick(f.panel.rateField(), Qt::LeftButton);
    EXPECT_EQ(f.panel.rateField()->selectedText().toStdString(), "48000");
    // The double click has left the whole number selected, so in an editable field this key would
    // replace "48000" with "1". The unchanged text shows that typing has no effect.
    QTest::keyClicks(f.panel.rateField(), "1");
    EXPECT_EQ(f.panel.rateField()->text().toStdString(), "48000");

    // One "Format" on the tab, and "Output format" says what its box is for.
    QStringList captions;
    for (const QLabel* label : f.panel.findChildren<QLabel*>())
        if (label->isVisible() && label->text().contains(QStringLiteral("ormat")))
            captions << label->text();
    // findChildren returns labels in object tree order, which depends on how the panel was built.
    // Sorting makes the comparison independent of that.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"Format:", "Output format"}));
    // The buddy link ties the caption to its box for keyboard mnemonics and for assistive tools,
    // beyond merely standing next to it.
    EXPECT_EQ(f.panel.outputFormatCaption()->buddy(), f.panel.formatCombo());
}

TEST(CVekToPc, BitDepthTexts)
{
    // The depth is shown two characters wide, so 8 appears with a leading space. Each depth gets a
    // fresh fixture, because the value is read from the source file written for it.
    for (auto [bits, text] : {std::pair<int, const char*>{24, "24"}, {8, " 8"}}) {
        PanelFixture f;
        f.source(1, 100, static_cast<std::uint16_t>(bits));
        f.song("Song01", AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 10));
        f.panel.vekDriveComboSetCurSel(0);
        f.panel.songNameComboSetCurSel(0);
        EXPECT_EQ(f.panel.bitField()->text().toStdString(), text);
    }
}

TEST(CVekToPc, SongWithoutAudioOrAdlOffersNothing)
{
    PanelFixture f;
    // Tracks 17 and 0 lie just outside either end of the valid range. The edit list itself can be
    // read, so the song still shows its rate although no track box is enabled.
    f.song("Song01", AdlBuilder().cut(1, 17, "src1.wav", 0, 0, 10).cut(2, 0, "src1.wav", 0, 0, 10));
    // "NoAdl" sorts before "Song01", which makes it row 0 and the song with an edit list row 1.
    std::filesystem::create_directory(f.volumeFolder + "/NoAdl");
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);  // NoAdl
    EXPECT_EQ(f.panel.rateField()->text().toStdString(), "");
    EXPECT_EQ(f.panel.bitField()->text().toStdString(), "");
    EXPECT_EQ(cellStates(f.panel), "0000000000000000");
    EXPECT_FALSE(f.panel.importButton()->isEnabled());
    f.panel.songNameComboSetCurSel(1);  // Song01, channels outside 1..16
    EXPECT_EQ(f.panel.rateField()->text().toStdString(), "44100");
    EXPECT_EQ(cellStates(f.panel), "0000000000000000");
    EXPECT_FALSE(f.panel.importButton()->isEnabled());
}

TEST(CVekToPc, UserChoicesWriteTheSharedIndices)
{
    PanelFixture f;
    f.song("A", AdlBuilder());
    f.song("B", AdlBuilder());
    // The fixture's own song would otherwise be a third row; without it, A is row 0 and B is row
    // 1.
    std::filesystem::remove_all(f.volumeFolder + "/Song01");
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songCombo()->setCurrentIndex(1);  // as the user's pick does
    EXPECT_EQ(f.songNameIdx, 1);

    // A volume picked by the user lists its songs and shows the first one.
    f.panel.volumeCombo()->setCurrentIndex(-1);
    // Clearing the box writes -1 to the shared index. It also prepares the next step: QComboBox
    // reports an index only when it changes, and the volume was already on row 0.
    EXPECT_EQ(f.vekDriveIdx, -1);
    f.panel.volumeCombo()->setCurrentIndex(0);
    EXPECT_EQ(f.vekDriveIdx, 0);
    // Here the first song is selected as well, and its index shared, because the change came
    // through the volume box and not through vekDriveComboSetCurSel.
    EXPECT_EQ(f.panel.songCombo()->currentIndex(), 0);
    EXPECT_EQ(f.songNameIdx, 0);
}

TEST(CVekToPc, DismissWithoutSelectionTakesSharedVolume)
{
    PanelFixture f;
    f.panel.vekDriveComboSetCurSel(-1);
    // Sets the shared index behind the panel's back, as another panel would. The panel does not
    // look at it until the popup is dismissed with nothing selected.
    f.vekDriveIdx = 0;
    emit f.panel.volumeCombo()->willDismiss();
    EXPECT_EQ(f.panel.volumeCombo()->currentIndex(), 0);
    EXPECT_EQ(f.panel.volumeCombo()->currentText().toStdString(), "REC");
}

TEST(CVekToPc, VolumesWithTheSameLabelKeepTheirOwnFolders)
{
    PanelFixture f;
    const std::string second = f.dir.file("REC-2");
    std::filesystem::create_directories(second + "/Other");
    // The panel keeps a pointer to this vector, so the new element is visible to it without
    // linking again. The matching row is added right after, to keep rows and elements in step.
    f.volumes.push_back({"REC", second});
    f.panel.vekDriveComboAddString("REC");
    f.panel.vekDriveComboSetCurSel(1);
    // Both rows read "REC", so a lookup by label could not tell them apart. Getting "Other" for
    // row 1 and "Song01" for row 0 shows that the row index decides the folder.
    EXPECT_EQ(items(f.panel.songCombo()), (std::vector<std::string>{"Other"}));
    f.panel.vekDriveComboSetCurSel(0);
    EXPECT_EQ(items(f.panel.songCombo()), (std::vector<std::string>{"Song01"}));
}

// Switches track 2 off and the range to A to B, then follows both choices through the request and
// into the written files.
TEST(CVekToPc, ImportButtonImportsCheckedTracksIntoChosenFolder)
{
    PanelFixture f;
    f.source(1);
    f.song("Song01",
           AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 100).cut(2, 2, "src1.wav", 0, 50, 80).locate(10, 60));
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    f.panel.setSelectedDirectory(f.destFolder);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);
    // Button tags count from 0 and tracks from 1, so tag 1 is track 2; in the request it is
    // tracks[1].
    f.panel.trackMatrix()->button(1)->setChecked(false);      // track 2 off
    f.panel.importModeMatrix()->button(1)->setChecked(true);  // A to B

    ImportRequest request = f.panel.currentRequest();
    EXPECT_TRUE(request.abMode);
    EXPECT_TRUE(request.tracks[0]);
    EXPECT_FALSE(request.tracks[1]);
    EXPECT_EQ(request.destFolder, f.destFolder);

    f.panel.importButton()->click();
    // The event on track 1 covers 0 to 100 and the locate points are 10 and 60, so the file holds
    // only the part from 10 up to, but not including, 60. Track 2 was switched off, hence no file.
    EXPECT_EQ(f.trackRuns(1), "X1[10,60)");
    EXPECT_EQ(f.trackRuns(2), "missing");
    EXPECT_EQ(window.windowTitle(), "Importing from the recorder");
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(f.panel.lastReport().allWritten());
}

TEST(CVekToPc, ImportUsesTheWidgetsAsTheyWereWhenItStarted)
{
    PanelFixture f;
    f.source(1);
    f.song("Song01", AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 100).cut(2, 2, "src1.wav", 0, 0, 100));
    // A second folder that stays empty unless the running job picks up the new destination.
    const std::string otherFolder = (f.dir.path() / "other").string();
    std::filesystem::create_directories(otherFolder);
    // Once the run has begun, before the worker starts and while the job runs, every
    // widget the request comes from is changed.
    MidRunWindow window(
        [&] {
            f.panel.trackMatrix()->button(1)->setChecked(false);
            f.panel.formatCombo()->setCurrentIndex(1);
        },
        [&] { f.panel.setSelectedDirectory(otherFolder); });
    f.panel.setProgressWindow(&window);
    f.panel.setSelectedDirectory(f.destFolder);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);

    f.panel.importButton()->click();

    // Without this check the test would pass even if neither callback had been called and no
    // widget had changed during the run.
    ASSERT_TRUE(window.stepsRan());
    // A request built now must differ from the one that ran in all three changed points. Only then
    // do the results below prove that the job kept its own copy.
    const ImportRequest changed = f.panel.currentRequest();
    ASSERT_FALSE(changed.tracks[1]);
    ASSERT_EQ(changed.format, ImportFormat::Flac);
    ASSERT_EQ(changed.destFolder, otherFolder);
    // The job went on with the request copied at the click.
    EXPECT_TRUE(f.panel.lastReport().allWritten());
    EXPECT_EQ(f.trackRuns(1), "X1[0,100)");
    EXPECT_EQ(f.trackRuns(2), "X1[0,100)");
    EXPECT_TRUE(std::filesystem::is_empty(otherFolder));
    // The format was switched to FLAC before the worker started, so a FLAC file here would mean
    // the job had read the box late.
    EXPECT_FALSE(std::filesystem::exists(f.destFolder + "/tr01.flac"));
}

TEST(CVekToPc, TracksWhoseEventsPlayNothingAreNotOffered)
{
    PanelFixture f;
    // Track 2 starts and ends at 300, and track 3 ends at 200 before its start at 500, so neither
    // has any length. On track 5 the silence from 100 to 400 cuts the audio from 0 to 200 down to
    // 0 to 100, which is still something to play. That leaves tracks 1 and 5.
    f.song("Song01", AdlBuilder()
                         .cut(1, 1, "src1.wav", 0, 0, 100)
                         .cut(2, 2, "src1.wav", 0, 300, 300)
                         .cut(3, 3, "src1.wav", 0, 500, 200)
                         // Covered whole by a later Silence: nothing plays.
                         .cut(4, 4, "src1.wav", 0, 100, 200)
                         .silence(5, 4, 0, 300)
                         // Audio, then a Silence past the last Cut: the audio plays.
                         .cut(6, 5, "src1.wav", 0, 0, 200)
                         .silence(7, 5, 100, 400));
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);
    EXPECT_EQ(cellStates(f.panel), "1000100000000000");
}

TEST(CVekToPc, FormatComboChoosesFlac)
{
    PanelFixture f;
    f.source(1);
    f.song("Song01", AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 100));
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    f.panel.setSelectedDirectory(f.destFolder);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);
    // Two formats are needed before row 1 is selected below: QComboBox would otherwise end up with
    // no valid row.
    ASSERT_EQ(f.panel.formatCombo()->count(), 2);
    EXPECT_EQ(f.panel.formatCombo()->currentText().toStdString(), "WAV 16-bit");
    EXPECT_EQ(f.panel.currentRequest().format, ImportFormat::Wav16);
    f.panel.formatCombo()->setCurrentIndex(1);
    EXPECT_EQ(f.panel.formatCombo()->currentText().toStdString(), "FLAC");
    EXPECT_EQ(f.panel.currentRequest().format, ImportFormat::Flac);

    f.panel.importButton()->click();
    EXPECT_TRUE(std::filesystem::is_regular_file(f.destFolder + "/tr01.flac"));
    // trackRuns does not look at the FLAC file, so "missing" means that no WAV file was written
    // next to it.
    EXPECT_EQ(f.trackRuns(1), "missing");
    // Stops the test unless there is exactly one entry, as the next two lines index into the
    // vector.
    ASSERT_EQ(f.panel.lastReport().tracks.size(), 1u);
    EXPECT_EQ(f.panel.lastReport().tracks[0].result, TrackResult::Written);
    EXPECT_EQ(f.panel.lastReport().tracks[0].path, f.destFolder + "/tr01.flac");
}

TEST(CVekToPc, SongListFollowsTheDiskAndKeepsTheChosenSong)
{
    PanelFixture f;
    f.source(1);
    // The only event is on track 2, so button tag 1 is the one box this song enables.
    f.song("Song05", AdlBuilder().rate(48000).cut(1, 2, "src1.wav", 0, 0, 10));
    f.panel.setLinkAlerts(&f.alerts);
    // Being on show matters: only then does a relisting write the shared song index and raise
    // alerts. PanelOffShowRelistsSilently covers the other state.
    f.panel.show();
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(1);
    ASSERT_EQ(f.panel.songCombo()->currentText(), "Song05");
    // Reading the song again would switch this box back on, so it serves as a marker that the
    // relisting left the chosen song alone.
    f.panel.trackMatrix()->button(1)->setChecked(false);  // the user's own choice

    // Sorts between the two songs already listed, which moves Song05 from row 1 to row 2. The
    // panel has to follow the name, not the row, and then share the new index.
    std::filesystem::create_directory(f.volumeFolder + "/Song02");
    f.panel.volumeFolderChanged();
    EXPECT_EQ(items(f.panel.songCombo()), (std::vector<std::string>{"Song01", "Song02", "Song05"}));
    EXPECT_EQ(f.panel.songCombo()->currentText(), "Song05");
    EXPECT_EQ(f.songNameIdx, 2);
    EXPECT_FALSE(f.panel.trackMatrix()->button(1)->isChecked());  // untouched
    EXPECT_TRUE(f.alerts.shown().empty());
}

TEST(CVekToPc, ChosenSongThatVanishesIsNamedAndTheFirstSongTakesItsPlace)
{
    PanelFixture f;
    f.source(1);
    f.song("Song05", AdlBuilder().rate(48000).cut(1, 2, "src1.wav", 0, 0, 10));
    f.panel.setLinkAlerts(&f.alerts);
    f.panel.show();
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(1);

    std::filesystem::remove_all(f.volumeFolder + "/Song05");
    // Called directly, so the test does not depend on when the file system reports the change.
    f.panel.volumeFolderChanged();
    EXPECT_EQ(f.alerts.titles(),
              (std::vector<std::string>{"The song Song05 is no longer on the recorder disk."}));
    EXPECT_EQ(f.alerts.shown()[0].kind, AlertKind::Warning);
    EXPECT_EQ(items(f.panel.songCombo()), (std::vector<std::string>{"Song01"}));
    // The selection falls back to row 0, and the shared index follows it so that both still name
    // the same song.
    EXPECT_EQ(f.panel.songCombo()->currentIndex(), 0);
    EXPECT_EQ(f.songNameIdx, 0);
}

TEST(CVekToPc, PanelOffShowRelistsSilently)
{
    PanelFixture f;
    f.song("Song05", AdlBuilder().rate(48000));
    f.panel.setLinkAlerts(&f.alerts);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(1);
    // No row of this short list has the number 7, so any write by the hidden panel would be
    // noticed.
    f.songNameIdx = 7;  // what the panel on show wrote

    std::filesystem::remove_all(f.volumeFolder + "/Song05");
    f.panel.volumeFolderChanged();
    EXPECT_TRUE(f.alerts.shown().empty());
    // Off show, the vanished song leaves the box without a selection. Moving to the first song, as
    // a visible panel does, would also mean a choice the user never saw.
    EXPECT_EQ(f.panel.songCombo()->currentIndex(), -1);
    EXPECT_EQ(f.songNameIdx, 7);
}

TEST(CVekToPc, TheVolumeFolderIsWatchedForNewSongs)
{
    PanelFixture f;
    f.panel.show();
    f.panel.vekDriveComboSetCurSel(0);
    std::filesystem::create_directory(f.volumeFolder + "/Song09");
    // Nothing calls volumeFolderChanged here. The new folder has to be noticed by the panel's own
    // watch, whose news arrives later, so the test waits for the second row before comparing
    // names.
    EXPECT_TRUE(processUntil([&] { return f.panel.songCombo()->count() == 2; }));
    EXPECT_EQ(items(f.panel.songCombo()), (std::vector<std::string>{"Song01", "Song09"}));
}

namespace {

// A widget, so that it can stand as a page of the main window, and at the same time a recorder
// that writes to the log shared by the fixture.
class RecordingPage : public QWidget, public RecordingPanel {
public:
    RecordingPage(const std::string& name, std::vector<std::string>& log)
        : RecordingPanel(name, log)
    { }
};

// An import panel in a main window, on one volume with the song Song01 chosen; the
// other tabs only record.
struct WindowFixture : ImportFixture {
    WindowFixture()
        : panel(new CVekToPc(fs, workspace, alerts))
    {
        // The volume must be known before the window is built, since the window lists it and
        // chooses the song while starting up; the tests find Song01 selected without any further
        // call.
        workspace.setMedia({{"REC", volumeFolder}});
        auto* exportPage = new RecordingPage("export", log);
        auto* cdPage = new RecordingPage("cd", log);
        // MainPanels has two places for each tab, and the same object fills both of them.
        const MainPanels panels{panel, panel, exportPage, exportPage, cdPage, cdPage};
        window = std::make_unique<MainWindow>(workspace, panels);
        window->setAlerts(&alerts);
    }
    // The pages keep a reference to this log, so it is declared before the window and is destroyed
    // after it.
    std::vector<std::string> log;
    CVekToPc* panel;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST(CVekToPc, DiskPulledOutWithTheChosenSongNamesTheSong)
{
    WindowFixture f;
    ASSERT_EQ(f.panel->songCombo()->currentText(), "Song01");
    // Emptying the media list changes nothing on the panel by itself. The window compares the list
    // with what it shows when mountsChanged is called.
    f.workspace.setMedia({});
    f.window->mountsChanged();
    EXPECT_EQ(f.alerts.titles(),
              (std::vector<std::string>{"The song Song01 is no longer on the recorder disk."}));
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    // The title names the song and the message names the volume by its label, so the user learns
    // both what was lost and why.
    EXPECT_EQ(f.alerts.shown()[0].message, "REC has been unplugged or unmounted.");
    EXPECT_EQ(f.alerts.shown()[0].kind, AlertKind::Warning);
    EXPECT_EQ(f.panel->volumeCombo()->count(), 0);
}

TEST(CVekToPc, DiskEjectedOnPurposeIsNoSurprise)
{
    // The mount table may tell of the unmount before the eject has answered, or after.
    for (const bool mountsFirst : {true, false}) {
        // Adds the order being tried to the output of a failing check, which would otherwise look
        // the same for both rounds.
        SCOPED_TRACE(mountsFirst);
        WindowFixture f;
        ASSERT_EQ(f.panel->songCombo()->currentText(), "Song01");
        // The eject is announced while the volume is still listed. This is what lets the window
        // tell a disk sent away on purpose from one that was pulled out.
        f.window->ejectStarted(f.window->main().volumes().at(0));
        f.workspace.setMedia({});
        if (mountsFirst)
            f.window->mountsChanged();
        f.window->ejectEnded(true);
        // When the mount news came first, this is a second report with nothing new in it, and it
        // must not raise an alert either.
        f.window->mountsChanged();
        EXPECT_TRUE(f.alerts.shown().empty());
        EXPECT_EQ(f.panel->volumeCombo()->count(), 0);

        // Plugged in again and pulled out: that is news.
        f.workspace.setMedia({{"REC", f.volumeFolder}});
        // The eject excuses one departure only. Once the disk has come back, losing it again is
        // reported like any other loss.
        f.window->mountsChanged();
        ASSERT_EQ(f.panel->songCombo()->currentText(), "Song01");
        f.workspace.setMedia({});
        f.window->mountsChanged();
        EXPECT_EQ(f.alerts.titles(),
                  (std::vector<std::string>{"The song Song01 is no longer on the recorder disk."}));
    }
}

TEST(CVekToPc, AnEjectRefusedLeavesTheDisksGoingNews)
{
    WindowFixture f;
    f.window->ejectStarted(f.window->main().volumes().at(0));
    // A failed eject ends the grace period and leaves the volume listed, so the disk's later
    // departure raises the usual alert.
    f.window->ejectEnded(false);
    EXPECT_EQ(f.panel->volumeCombo()->count(), 1);
    f.workspace.setMedia({});
    f.window->mountsChanged();
    EXPECT_EQ(f.alerts.titles(),
              (std::vector<std::string>{"The song Song01 is no longer on the recorder disk."}));
}

TEST(CVekToPc, ADiskPulledOutDuringAnImportReachesThePanelWhenTheImportHasEnded)
{
    WindowFixture f;
    f.source(1);
    f.writeSong(AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 100));
    std::string midRun;
    // The first callback, which runs before the worker starts, has nothing to do here; the disk
    // disappears in the second one, while the job is at work.
    MidRunWindow window([] {},
                        [&] {
                            f.workspace.setMedia({});
                            f.window->mountsChanged();
                            // Told twice in one run, the change must still lead to a single alert
                            // at the end.
                            f.window->mountsChanged();
                            // The state is kept as text and compared after the run. "1 Song01 0"
                            // reads as one volume listed, Song01 chosen and no alerts.
                            midRun = std::to_string(f.panel->volumeCombo()->count()) + " " +
                                     f.panel->songCombo()->currentText().toStdString() + " " +
                                     std::to_string(f.alerts.shown().size());
                        });
    // Links the main window to this progress window, so that it knows when a run is in progress
    // and holds back changes to the volume list until the run is over.
    f.window->holdVolumesDuringRuns(&window);
    f.panel->setProgressWindow(&window);
    f.panel->setSelectedDirectory(f.destFolder);
    f.panel->vekDriveComboSetCurSel(0);
    f.panel->songNameComboSetCurSel(0);

    f.panel->importButton()->click();

    ASSERT_TRUE(window.stepsRan());
    EXPECT_EQ(midRun, "1 Song01 0") << "the lists stay while the job runs";
    EXPECT_TRUE(f.panel->lastReport().allWritten());
    EXPECT_EQ(f.panel->volumeCombo()->count(), 1) << "the panel has had its report first";
    // The held change is applied only after the click has returned, so the test waits for the
    // empty list. This order lets the panel finish its report before its song is taken away.
    ASSERT_TRUE(processUntil([&] { return f.panel->volumeCombo()->count() == 0; }));
    EXPECT_EQ(f.alerts.titles(),
              (std::vector<std::string>{"The song Song01 is no longer on the recorder disk."}));
    EXPECT_TRUE(f.panel->songCombo()->currentText().isEmpty());
}

TEST(CVekToPc, UnreadableAdlSaysWhyOnTheSongAndInTheImportAlert)
{
    PanelFixture f;
    f.source(1);
    f.song("Song01", AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 100));
    f.song("Song02", AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 100));
    const std::string adlPath = f.volumeFolder + "/Song01/Song01.adl";
    const auto breakAdl = [&] {
        std::ofstream(adlPath, std::ios::binary) << "<ADL>\r\n<VERSION>\r\n</ADL>\r\n";
    };
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    f.panel.setSelectedDirectory(f.destFolder);
    f.panel.vekDriveComboSetCurSel(0);

    f.panel.songNameComboSetCurSel(0);
    EXPECT_EQ(f.panel.songCombo()->toolTip().toStdString(), "");
    ASSERT_TRUE(f.panel.importButton()->isEnabled());
    // Broken after it was chosen: the import refuses it and says why.
    breakAdl();
    // The button is still enabled from the earlier, good reading. The import opens the edit list
    // again and does not rely on what was read when the song was chosen.
    f.panel.importButton()->click();
    ASSERT_EQ(f.alerts.titles(), (std::vector<std::string>{"Can not open ADL file !"}));
    EXPECT_EQ(f.alerts.shown()[0].message, "the <VERSION> section of line 2 has no </VERSION>");
    EXPECT_EQ(f.trackRuns(1), "missing");

    // Choosing it again offers nothing, without an alert; the song box tells why.
    f.panel.songNameComboSetCurSel(1);
    // Going to Song02 and back makes the panel read the damaged file anew, so the box states and
    // the tooltip now come from the broken contents.
    f.panel.songNameComboSetCurSel(0);
    EXPECT_FALSE(f.panel.importButton()->isEnabled());
    // Still the one alert from the import: choosing an unreadable song adds none.
    EXPECT_EQ(f.alerts.titles().size(), 1u);
    EXPECT_EQ(f.panel.songCombo()->toolTip().toStdString(),
              "Can't open adl file.\nthe <VERSION> section of line 2 has no </VERSION>");
    // A readable song must clear the tooltip, or it would go on blaming the song chosen before.
    f.panel.songNameComboSetCurSel(1);
    EXPECT_EQ(f.panel.songCombo()->toolTip().toStdString(), "");
}

// The panel as the user reaches it with the keyboard: Tab visits the volume, the song,
// the range, every track box in order and Import, never the read-only format fields,
// and Space toggles the box that has the focus.
TEST(CVekToPc, TabReachesEveryTrackBoxAndSpaceTogglesIt)
{
    PanelFixture f;
    f.source(1);
    AdlBuilder song;
    // Gives all sixteen tracks audio so that every box is enabled; Tab skips disabled widgets, and
    // the walk below expects to stop at each box.
    for (int track = 1; track <= 16; ++track)
        song.cut(track, track, "src1.wav", 0, 0, 100);
    f.song("Song01", song);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);
    ASSERT_EQ(cellStates(f.panel), "1111111111111111");

    f.panel.show();
    // Qt gives keyboard focus only to widgets of the active window, so the window is activated and
    // waited for before any focus is set.
    QApplication::setActiveWindow(&f.panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.panel));
    f.panel.volumeCombo()->setFocus();
    ASSERT_TRUE(processUntil([&] { return f.panel.volumeCombo()->hasFocus(); }));

    std::vector<QWidget*> visited;
    // The 23 steps are the song, the range, 16 track boxes, the song view, the folder chooser, the
    // format, Import and the volume again: 2 + 16 + 5. The range buttons count as one stop.
    for (int i = 0; i < 23; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    std::vector<QWidget*> expected = {f.panel.songCombo(), f.panel.importModeMatrix()->button(0)};
    for (int tag = 0; tag < 16; ++tag)
        expected.push_back(f.panel.trackMatrix()->button(tag));
    expected.push_back(f.panel.songView());
    expected.push_back(f.panel.findChild<sonnelo::CChooseFolderButton*>());
    expected.push_back(f.panel.formatCombo());
    expected.push_back(f.panel.importButton());
    expected.push_back(f.panel.volumeCombo());  // and round again
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(std::count(visited.begin(), visited.end(), f.panel.rateField()), 0);
    EXPECT_EQ(std::count(visited.begin(), visited.end(), f.panel.bitField()), 0);

    // Back to track 7 and off with Space, on again with a second Space.
    QAbstractButton* seven = f.panel.trackMatrix()->button(6);
    // Four steps back reach the song view, the fifth reaches track 16, and nine more lead to track
    // 7, which makes 14.
    for (int i = 0; i < 14; ++i)  // Import, the format, the folder chooser, the lanes, tracks 16 down to 7
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), seven);
    QTest::keyClick(seven, Qt::Key_Space);
    // The seventh character turns to "?" because the box is off but still enabled, unlike a track
    // without audio, which would show "0".
    EXPECT_EQ(cellStates(f.panel), "111111?111111111");
    EXPECT_FALSE(f.panel.currentRequest().tracks[6]);
    QTest::keyClick(seven, Qt::Key_Space);
    EXPECT_TRUE(f.panel.currentRequest().tracks[6]);
    // Tab from there still goes on to track 8: the box that had the focus took Tab
    // from no other.
    QTest::keyClick(seven, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.panel.trackMatrix()->button(7));
}

TEST(CVekToPc, ShowsTheLocatePointsAndOffersAToBOnlyWhenABeforeB)
{
    // At 48000 samples a second, 3480000 samples are 72.5 seconds, shown as 00:01:12.500, and
    // 10560000 are 220 seconds, shown as 00:03:40.000. Equal points leave an empty range, so they
    // are refused just like reversed ones.
    const struct {
        std::uint32_t a, b;
        const char* text;
        bool offered;
    } cases[] = {
        {3480000, 10560000, "A 00:01:12.500  B 00:03:40.000", true},
        {480000, 480000, "A 00:00:10.000  B 00:00:10.000", false},
        {960000, 480000, "A 00:00:20.000  B 00:00:10.000", false},
    };
    for (const auto& c : cases) {
        PanelFixture f;
        f.source(1);
        f.song("Song01", AdlBuilder().rate(48000).cut(1, 1, "src1.wav", 0, 0, 100).locate(c.a, c.b));
        f.song("Song02", AdlBuilder().rate(48000).cut(1, 1, "src1.wav", 0, 0, 100).locate(0, 48000));
        f.panel.vekDriveComboSetCurSel(0);
        f.panel.songNameComboSetCurSel(1);  // Song02, A before B: A to B chosen there
        // A to B is switched on while a song allows it. Moving to the song under test then shows
        // whether the choice is kept, or dropped where that song's points do not allow it.
        f.panel.importModeMatrix()->button(1)->setChecked(true);
        f.panel.songNameComboSetCurSel(0);
        EXPECT_EQ(f.panel.locatePointsText()->text().toStdString(), c.text);
        QAbstractButton* locate = f.panel.importModeMatrix()->button(1);
        EXPECT_EQ(locate->isEnabled(), c.offered) << c.text;
        // Where A to B cannot be had, the whole song is what the Import button takes.
        EXPECT_EQ(f.panel.currentRequest().abMode, c.offered) << c.text;
    }

    PanelFixture none;  // no song chosen: no points
    none.panel.vekDriveComboSetCurSel(0);
    EXPECT_EQ(none.panel.locatePointsText()->text().toStdString(), "");
}

namespace {

// A progress window whose Cancel is pressed once the run's amount passes a value.
class CancellingWindow : public CProgressWindow {
public:
    // The limit is in the unit the run reports its progress in, and it must be exceeded: a value
    // equal to it does not cancel.
    explicit CancellingWindow(double past)
        : m_past(past)
    { }
    // Cancels from within the progress report, which ties the moment to the amount of work done
    // and not to the clock. The base class is called first so that the window shows the value that
    // set off the cancel.
    void setProgressValue(double value) override
    {
        CProgressWindow::setProgressValue(value);
        if (value > m_past)
            OnButtonCancel();
    }

private:
    double m_past;
};

}  // namespace

TEST(CVekToPc, ImportEndsWithASummaryThatOpensTheFolder)
{
    PanelFixture f;
    f.source(1);
    f.source(3, 100);
    // Track 3 plays its 100-sample source for 1000 samples: far past its end.
    f.song("Song01", AdlBuilder()
                         .cut(1, 1, "src1.wav", 0, 0, 100)
                         .cut(2, 2, "src1.wav", 0, 0, 100)
                         .cut(3, 3, "src3.wav", 0, 0, 1000));
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    std::vector<std::string> opened;
    // Replaces the opening of a real folder window with a record of what was asked for. Returning
    // true tells the panel that the folder was opened.
    f.panel.setFolderOpener([&](const std::string& folder) {
        opened.push_back(folder);
        return true;
    });
    f.panel.setSelectedDirectory(f.destFolder);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);

    f.panel.importButton()->click();
    CSummaryDialog* box = f.panel.summaryDialog();
    ASSERT_NE(box, nullptr);
    // The click has returned and the box is still open, so the summary does not block the caller
    // while it waits for the user.
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text().toStdString(), "3 tracks imported into " + f.destFolder);
    // The overrun on track 3 is told as a note, but all three tracks were written, so the icon
    // stays at Information.
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_NE(box->informativeText().toStdString().find(
                  "Track 3 (tr03.wav): an event runs far past the end of its source"),
              std::string::npos)
        << box->informativeText().toStdString();
    ASSERT_NE(box->openFolderButton(), nullptr);
    box->openFolderButton()->click();
    EXPECT_EQ(opened, std::vector<std::string>{f.destFolder});
    EXPECT_TRUE(f.alerts.shown().empty()) << "the summary is no alert of the run";
}

TEST(CVekToPc, EditListLinesThatCouldNotBeReadAreShownUnderTheSong)
{
    PanelFixture f;
    f.source(1);
    const std::string t0 = "00.00.00.00|0000";
    // The "x" in the second timecode makes this line unreadable, yet its track number can still be
    // read, so the problem can be put down to track 2.
    const std::string badTrack2 =
        "\t\t(Entry)\t0002\t(Cut)\tF\t\"src1.wav\"\t1\t2\t" + t0 + "\t00.0x.00.12|0960\t00.00.01.00|0000\t_";
    // Track 257 would turn into 1 if it were cut to eight bits. The expected message shows the
    // full number, and the line counts for no track.
    const std::string noTrack =
        "\t\t(Entry)\t0003\t(Cut)\tF\t\"src1.wav\"\t1\t257\t" + t0 + "\t" + t0 + "\t00.00.01.00|0000\t_";
    AdlBuilder damaged;
    damaged.cut(1, 1, "src1.wav", 0, 0, 100)
        .line(AdlBuilder::Section::EventList, badTrack2)
        .line(AdlBuilder::Section::EventList, noTrack);
    f.song("Song01", damaged);
    f.song("Song02", AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 100));
    const std::string text = damaged.text();
    // Counts the line breaks before the given text and adds one, as lines are numbered from 1. It
    // searches the same text the builder wrote to disk, so the numbers hold even if the builder's
    // header grows.
    auto lineOf = [&](const std::string& line) {
        return std::to_string(1 + std::count(text.begin(), text.begin() + text.find(line), '\n'));
    };
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    f.panel.setSelectedDirectory(f.destFolder);
    f.panel.vekDriveComboSetCurSel(0);

    QLabel* label = f.panel.editListProblemsText();
    EXPECT_TRUE(label->isHidden()) << "no song, nothing to tell";
    // The problems appear as soon as the song is chosen, before any import is tried.
    f.panel.songNameComboSetCurSel(0);
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text().toStdString(), "2 lines of the edit list could not be read:\n"
                                           "line " +
                                               lineOf(badTrack2) +
                                               ": event 0002, track 2: bad timecode 00.0x.00.12|0960\n"
                                               "line " +
                                               lineOf(noTrack) +
                                               ": event 0003: track 257 is outside 1 to 16");
    EXPECT_EQ(cellStates(f.panel), "1000000000000000") << "track 2 plays nothing it could read";

    // Its import writes track 1, yet the line of no known track may have held any
    // track's audio: the summary is a warning that names it.
    f.panel.importButton()->click();
    CSummaryDialog* box = f.panel.summaryDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_NE(box->informativeText().toStdString().find("Not imported: Song01.adl, line " + lineOf(noTrack) +
                                                        ": event 0003: track 257 is outside 1 to 16"),
              std::string::npos)
        << box->informativeText().toStdString();
    // Track 1 is written in full in spite of the unreadable lines; the warning comes in addition
    // to the result and does not replace it.
    EXPECT_EQ(f.trackRuns(1), "X1[0,100)");

    f.panel.songNameComboSetCurSel(1);
    EXPECT_TRUE(label->isHidden()) << "a sound song has nothing to tell";
    // The text is emptied as well as hidden, so no old message can show up if the label becomes
    // visible again.
    EXPECT_EQ(label->text().toStdString(), "");
}

TEST(CVekToPc, ManyUnreadLinesShowTheFirstFiveAndAllInTheTooltip)
{
    PanelFixture f;
    AdlBuilder song;
    // Each line breaks off after "(Cut)", so the source type is the first thing found missing, and
    // the seven lines give seven problems of the same kind.
    for (int i = 1; i <= 7; ++i)
        song.line(AdlBuilder::Section::EventList, "\t\t(Entry)\t" + std::to_string(i) + "\t(Cut)");
    f.song("Song01", song);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);
    const QStringList shown = f.panel.editListProblemsText()->text().split(QLatin1Char('\n'));
    // Seven rows: the heading, the first five problems, and a closing row for the other two. The
    // problems start at row 1, so row 5 holds event 5.
    ASSERT_EQ(shown.size(), 7);
    EXPECT_EQ(shown[0].toStdString(), "7 lines of the edit list could not be read:");
    EXPECT_TRUE(shown[5].endsWith(QStringLiteral(": event 5: missing source type")))
        << shown[5].toStdString();
    EXPECT_EQ(shown[6].toStdString(), "\u2026 and 2 more");
    // Also seven, but made up differently: the tooltip has one row for each unread line.
    EXPECT_EQ(f.panel.editListProblemsText()->toolTip().split(QLatin1Char('\n')).size(), 7);
}

TEST(CVekToPc, CancelledImportSummaryNamesCompleteAndNotStartedTracks)
{
    PanelFixture f;
    f.source(1);
    f.source(2);
    // Track 3 in two pieces; Cancel comes after its first.
    f.song("Song01", AdlBuilder()
                         .cut(1, 1, "src1.wav", 0, 0, 300)
                         .cut(2, 2, "src1.wav", 0, 0, 300)
                         .cut(3, 3, "src2.wav", 0, 0, 100)
                         .cut(4, 3, "src2.wav", 0, 400, 500)
                         .cut(5, 4, "src1.wav", 0, 0, 100)
                         .cut(6, 5, "src1.wav", 0, 0, 100));
    // Tracks 1 and 2 account for 600, and the first piece of track 3 would bring the amount to
    // 700. The limit of 650 is therefore passed inside track 3, with two tracks complete and
    // tracks 4 and 5 not yet begun.
    CancellingWindow window(300 + 300 + 50);
    f.panel.setProgressWindow(&window);
    f.panel.setFolderOpener([](const std::string&) { return true; });
    f.panel.setSelectedDirectory(f.destFolder);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);

    f.panel.importButton()->click();
    // Makes sure the cancel really took effect before the texts of the summary are compared.
    ASSERT_TRUE(f.panel.lastReport().cancelled);
    CSummaryDialog* box = f.panel.summaryDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->text().toStdString(), "2 tracks imported into " + f.destFolder);
    EXPECT_EQ(box->informativeText().toStdString(), "The import was cancelled.\n"
                                                    "Complete: tr01.wav, tr02.wav\n"
                                                    "tr03.wav: cancelled, its unfinished file was removed\n"
                                                    "Not started: tracks 4\u20135");
    // The piece of track 3 already written must not stay behind as a file that looks complete.
    EXPECT_EQ(f.trackRuns(3), "missing");
}

TEST(CVekToPc, RefusedImportShowsNoSummary)
{
    PanelFixture f;
    f.source(1);
    f.song("Song01", AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 100));
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    f.panel.setSelectedDirectory(f.destFolder);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);
    // Any file at the track's path is enough to make the import ask before it overwrites; the
    // contents do not matter.
    std::ofstream(f.trackPath(1), std::ios::binary) << "old";

    // The answer is queued before the click, because the question is asked and answered while the
    // click is being handled.
    f.alerts.answerNext(2);  // Cancel to the overwrite question
    f.panel.importButton()->click();
    EXPECT_EQ(f.alerts.titles().size(), 1u);
    // Nothing was imported, so there is no result to sum up, and the overwrite question stays the
    // only message.
    EXPECT_EQ(f.panel.summaryDialog(), nullptr);
}

// A FIFO with no writer would hold a blocking open for ever: picking such a song
// returns at once and the song box says why it offers nothing.
TEST(CVekToPc, SongWhoseFilesAreFifosIsRefusedWithoutHanging)
{
    PanelFixture f;
    f.source(1);
    f.song("Song01", AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 100));
    f.song("Song02", AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 100));
    f.song("Song03", AdlBuilder().cut(1, 1, "fifo.wav", 0, 0, 100));
    const std::string adl = f.volumeFolder + "/Song02/Song02.adl";
    // mkfifo fails if the path already exists, so the regular edit list has to go first. The FIFO
    // for Song03 needs no such step, as no file of that name was written.
    std::filesystem::remove(adl);
    ASSERT_EQ(::mkfifo(adl.c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((f.volumeFolder + "/Song03/fifo.wav").c_str(), 0644), 0);
    f.panel.vekDriveComboSetCurSel(0);

    f.panel.songNameComboSetCurSel(1);
    EXPECT_FALSE(f.panel.importButton()->isEnabled());
    const std::string tip = f.panel.songCombo()->toolTip().toStdString();
    // rfind with position 0 can match only at the very start, so this checks that the tooltip
    // begins with the given line.
    EXPECT_EQ(tip.rfind("Can't open adl file.\n", 0), 0u) << tip;
    EXPECT_NE(tip.find("not a regular file"), std::string::npos) << tip;

    // A FIFO as the first WAV file: its bit depth is unknown, and importing it returns.
    f.panel.songNameComboSetCurSel(2);
    // The edit list of Song03 is an ordinary file and reads well, so the song box has nothing to
    // complain of. Only the source is a FIFO, and that shows as "?" in the bit depth field.
    EXPECT_EQ(f.panel.songCombo()->toolTip().toStdString(), "");
    EXPECT_EQ(f.panel.bitField()->text().toStdString(), "?");
    EXPECT_TRUE(f.alerts.shown().empty());
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    f.panel.setFolderOpener([](const std::string&) { return true; });
    f.panel.setSelectedDirectory(f.destFolder);
    f.panel.importButton()->click();
    // The failure is said once, with its reason, in the summary.
    EXPECT_TRUE(f.alerts.shown().empty());
    // Here the run did start and failed on its track, so a summary is shown, unlike for an import
    // refused before it begins.
    ASSERT_NE(f.panel.summaryDialog(), nullptr);
    EXPECT_EQ(f.panel.summaryDialog()->icon(), QMessageBox::Warning);
    EXPECT_NE(f.panel.summaryDialog()->informativeText().toStdString().find("not a regular file"),
              std::string::npos)
        << f.panel.summaryDialog()->informativeText().toStdString();
    EXPECT_EQ(f.trackRuns(1), "missing");
}
