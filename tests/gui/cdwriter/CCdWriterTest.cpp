/*
 * Exercises the CD writer panel from the outside: the tests press its widgets or call its
 * handlers, then read its lists, the alerts and the requests that reached the disc service. WAV
 * files written to a test folder go from the source list, by an Add, a double-click or a drop,
 * into the track list, and from there into a BurnRequest for a fake drive or the real image drive.
 * Drives must be registered before open(), and source files written before the folder is listed.
 * Tests that construct CCdWriter themselves wait for drivesListed(), because the drive scan runs
 * in the background.
 */
#include "CdPanelFixture.h"

#include "cd/CdTrackFeeds.h"
#include "cd/CueBinDiscRecording.h"
#include "gui/cdwriter/CDiscProgressDialog.h"
#include "gui/cdwriter/CMenu.h"
#include "gui/export/CPcToVek.h"
#include "gui/import/CVekToPc.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/CChooseFolderButton.h"
#include "gui/widgets/CDirectoryTree.h"
#include "gui/widgets/CPopupComboBox.h"
#include "linux/CompositeDiscRecording.h"
#include "support/FakeWorkspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace sonnelo;
using namespace sonnelo::test;
using Strings = std::vector<std::string>;

namespace {

// 44100 frames of 2 channels with 2 bytes each. The same second is 75 blocks of 2352 bytes, so the
// block counts used below turn into seconds when divided by 75: 359775 blocks are 4797 s, or
// 79:57.
constexpr std::uint64_t kSecond = 176400;          // bytes of one second of CD audio
// 705600 bytes, exactly 300 blocks. Files meant to burn without the padding question are therefore
// written with 300 blocks or more.
constexpr std::size_t kFourSeconds = 4 * kSecond;  // the shortest CD track

// Takes the texts in display order, so one comparison covers the entries, their order and their
// number.
std::vector<std::string> items(const QComboBox* box)
{
    std::vector<std::string> names;
    for (int i = 0; i < box->count(); ++i)
        names.push_back(box->itemText(i).toStdString());
    return names;
}

// The user typing text into a field, as one key event (as an input method or a paste
// delivers several characters at once).
void type(QLineEdit* field, const QString& text)
{
    // The key code is 0 and the characters travel in the event's text, which is what QLineEdit
    // inserts. The text goes in at the cursor or replaces the selection, so a test calls
    // selectAll() first when it wants a new value rather than a longer one. sendEvent() returns
    // after delivery, so the field's handlers have run by then.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
}

// A recorder volume "REC" with songs, in the fixture's folder.
struct RecorderFixture : CdPanelFixture {
    // The base fixture is complete here, so its folder can be filled. The volumes and the drive
    // are set before open() creates the panel; the volume's name can go into the combo box only
    // afterwards.
    RecorderFixture()
    {
        volume = dir.file("REC");
        // Song01 has a mix folder and Song02 has none, which gives one song with a source file and
        // one without. The dot folder and the one in parentheses must not show up as songs, while
        // the symbolic link must: the tests expect exactly Linked, Song01, Song02, so Song01 has
        // index 1.
        std::filesystem::create_directories(volume + "/Song01/2mix");
        std::filesystem::create_directories(volume + "/Song02");
        std::filesystem::create_directories(volume + "/.Trashes");
        std::filesystem::create_directories(volume + "/(backup)");
        std::filesystem::create_directory_symlink(volume + "/Song01", volume + "/Linked");
        wav(volume + "/Song01/2mix", "mix.wav", 10 * kSecond);
        // Six channels: no CD track, so never listed.
        WavBuilder().fmt(6, 44100, 16).data(WavBuilder::pattern(1200)).write(volume + "/Song01/2mix/six.wav");
        wav(pcFolder(), "pc.wav", 10 * kSecond);
        // An entry here supplies the folder behind the combo box row with the same index, so a
        // test that pushes another volume also calls vekDriveComboAddString().
        volumes = {{"REC", volume}};
        disc.addDrive("ACME", "Writer", blankCdr(360000));
        open();
        panel->vekDriveComboAddString("REC");
    }
    std::string volume;
};

}  // namespace

// ---- start and sources ----------------------------------------------------------------

TEST(CCdWriter, StartsOnTheComputerFolderWithTheFirstDrive)
{
    // Two drives, so that starting on the first one is a real choice. open() returns with the
    // drives already listed, which lets the combo box be checked without a wait.
    CdPanelFixture f;
    f.disc.addDrive("ACME", "Writer", blankCdr(1000));
    f.disc.addDrive("Other", "Burner", blankCdr(1000));
    f.open();
    EXPECT_TRUE(f.panel->locatePcButton()->isChecked());
    EXPECT_EQ(f.panel->driveLocate(), 0);
    EXPECT_FALSE(f.panel->vekDriveCaption()->isEnabled());
    EXPECT_FALSE(f.panel->songNameCaption()->isEnabled());
    EXPECT_FALSE(f.panel->volumeCombo()->isEnabled());
    EXPECT_FALSE(f.panel->songCombo()->isEnabled());
    // Nothing is listed and nothing is on the track list, so there is nothing to add, burn or
    // remove.
    EXPECT_FALSE(f.panel->addButton()->isEnabled());
    EXPECT_FALSE(f.panel->burnButton()->isEnabled());
    EXPECT_FALSE(f.panel->removeButton()->isEnabled());
    EXPECT_EQ(items(f.panel->cdDriveCombo()), (Strings{"ACME Writer", "Other Burner"}));
    EXPECT_EQ(f.panel->cdDriveCombo()->currentIndex(), 0);
    EXPECT_EQ(f.panel->driveIdx(), 0);
    ASSERT_NE(f.panel->currentDrive().drive(), nullptr);
    EXPECT_EQ(f.panel->currentDrive().drive()->name(), "ACME Writer");
    EXPECT_FALSE(f.panel->driveProblemLabel()->isVisibleTo(f.panel.get()));

    // Changing the combo box's index emits the same signal as a pick with the mouse. The row,
    // driveIdx() and currentDrive() have to change together, since burning and the drive panel go
    // by the current drive.
    f.panel->cdDriveCombo()->setCurrentIndex(1);  // the user's choice
    EXPECT_EQ(f.panel->driveIdx(), 1);
    EXPECT_EQ(f.panel->currentDrive().index(), 1);
    EXPECT_EQ(f.panel->currentDrive().drive()->name(), "Other Burner");
}

// The choice outlives the panel through the stored settings and is matched by the drive itself,
// not by its row. With "Other Burner" gone, row 1 holds "Third Drive", yet the panel falls back to
// the first drive.
TEST(CCdWriter, StartsOnTheDriveChosenLastTimeWhileItIsThere)
{
    {
        CdPanelFixture f;
        f.disc.addDrive("ACME", "Writer", blankCdr(1000));
        f.disc.addDrive("Other", "Burner", blankCdr(1000));
        f.open();
        f.panel->cdDriveCombo()->setCurrentIndex(1);
    }
    // The next run: no fixture here, it would forget.
    LocalFileSystem fs;
    // These stand in for the parts a fixture would bring. The settings written in the block above
    // are the one thing carried over.
    RecordingAlerts alerts;
    // Builds a panel for one run and destroys it on return, before the disc service it refers to.
    // Without a current drive the result is an empty string, so the comparison fails with a
    // readable text instead of a null access.
    const auto startsOn = [&](FakeDiscRecording& disc) {
        CCdWriter panel(fs, alerts, disc);
        EXPECT_TRUE(processUntil([&] { return panel.drivesListed(); }));
        return panel.currentDrive().drive() ? panel.currentDrive().drive()->name() : std::string();
    };
    // The same two drives in the same order: the remembered one is found again in row 1.
    FakeDiscRecording same;
    same.addDrive("ACME", "Writer", blankCdr(1000));
    same.addDrive("Other", "Burner", blankCdr(1000));
    EXPECT_EQ(startsOn(same), "Other Burner");
    // The remembered drive is missing and another one has taken its row, which tells a match by
    // row from a match by drive.
    FakeDiscRecording unplugged;
    unplugged.addDrive("ACME", "Writer", blankCdr(1000));
    unplugged.addDrive("Third", "Drive", blankCdr(1000));
    EXPECT_EQ(startsOn(unplugged), "ACME Writer");
}

// The drive panel is handed the writer panel's current drive once, when it is constructed. A later
// choice in the combo box reaches it at the next refresh, without a new CMenu.
TEST(CCdWriter, DrivePanelShowsTheDriveChosenHere)
{
    CdPanelFixture f;
    f.disc.addDrive("ACME", "Writer", blankCdr(1000));
    // A medium that differs from the first drive's in type and state, so that the texts show which
    // drive was asked. It is erasable because the test goes on to erase it.
    MediaInfo rewritable;
    rewritable.type = "CDRW";
    rewritable.appendable = true;
    rewritable.erasable = true;
    f.disc.addDrive("Other", "Burner", rewritable);
    f.open();
    CMenu driveMedium(f.disc, f.alerts, f.panel->currentDrive());
    driveMedium.OnToolButtonRefresh();
    EXPECT_EQ(driveMedium.currentDriveText()->text(), "ACME Writer");
    EXPECT_EQ(driveMedium.mediumTypeText()->text(), "CDR");
    f.panel->cdDriveCombo()->setCurrentIndex(1);
    driveMedium.OnToolButtonRefresh();
    EXPECT_EQ(driveMedium.currentDriveText()->text(), "Other Burner");
    EXPECT_EQ(driveMedium.mediumStateText()->text(), "Appendable");
    // The queued answer is the index of the button to press in the question that erasing brings
    // up. The 1 expected in m_erases is something else: the index of the drive that was erased.
    f.alerts.answerNext(1);
    driveMedium.eraseButton()->click();
    EXPECT_EQ(f.disc.m_erases, (std::vector<int>{1}));
}

TEST(CCdWriter, SystemServiceListsTheImageDriveLast)
{
    // The drive scan of the real service runs off the UI thread; with no burner the
    // image drive is the current one.
    CdPanelFixture f;
    // The real composite service around an image drive. How many burners come before it depends on
    // the machine, so the test checks the last name and not the number of entries.
    const std::unique_ptr<DiscRecording> system = CompositeDiscRecording::makeSystem(
        sonnelo::CdTrackFeeds::instance(), std::make_unique<sonnelo::CueBinDiscRecording>());
    f.open(system.get());
    const Strings names = items(f.panel->cdDriveCombo());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "Disc image (CUE/BIN)");
    EXPECT_EQ(f.panel->driveIdx(), 0);
    // The service was declared after the fixture and is destroyed before it. Resetting the panel
    // here ends its use of the service while that still exists.
    f.panel.reset();
}

// With no drive the panel shows the service's own explanation word for word, and the current drive
// is unset rather than a stale or default one: index -1, an empty and disabled combo box.
TEST(CCdWriter, NoDriveLeavesNoCurrentDriveAndSaysWhy)
{
    CdPanelFixture f;
    // Set before open(), because the scan that open() waits for is what picks the text up.
    f.disc.m_strDrivesProblem = "/dev/sr0 cannot be opened: join the group cdrom.";
    f.open();
    EXPECT_EQ(f.panel->driveIdx(), -1);
    EXPECT_FALSE(f.panel->currentDrive().isSet());
    EXPECT_EQ(f.panel->cdDriveCombo()->count(), 0);
    EXPECT_FALSE(f.panel->cdDriveCombo()->isEnabled());
    EXPECT_TRUE(f.panel->driveProblemLabel()->isVisibleTo(f.panel.get()));
    EXPECT_EQ(f.panel->driveProblemLabel()->text().toStdString(), f.disc.m_strDrivesProblem);
}

TEST(CCdWriter, ComputerFolderListsEveryAudioFileWithItsFormat)
{
    // The fixture has no drive at all. The Add button follows the listed files alone, so it is
    // enabled further down all the same.
    CdPanelFixture f;
    f.wav(f.pcFolder(), "a.wav", kSecond);
    f.wav(f.pcFolder(), "b.WAV", kSecond);
    f.wav(f.pcFolder(), "c.Wav", kSecond);
    // Mono and 48 kHz files are not in the CD's own format, yet they are listed with the format
    // they have. Compare the six-channel file of the recorder fixture, which is left out.
    WavBuilder().fmt(1, 44100, 16).data(WavBuilder::pattern(64)).write(f.pcFolder() + "/mono.wav");
    WavBuilder().fmt(2, 48000, 16).data(WavBuilder::pattern(64)).write(f.pcFolder() + "/rate.wav");
    std::filesystem::create_directories(f.dir.file("empty"));
    f.open();
    f.listPc();
    EXPECT_EQ(f.sources(), (Strings{"a.wav", "b.WAV", "c.Wav", "mono.wav", "rate.wav"}));
    using Wave = CCdWriterWaveFileList::Column;
    const Strings formats = {"44100 Hz 16-bit stereo", "44100 Hz 16-bit stereo", "44100 Hz 16-bit stereo",
                             "44100 Hz 16-bit mono", "48000 Hz 16-bit stereo"};
    // The formats stand in the order of the names expected above, so row n is compared with entry
    // n of both lists.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(f.panel->waveFileList()->getItemText(row, Wave::Format),
                  formats[static_cast<std::size_t>(row)]);
    EXPECT_EQ(f.panel->waveFileList()->headerData(1, Qt::Horizontal).toString(), "Format");
    EXPECT_TRUE(f.panel->addButton()->isEnabled());
    EXPECT_EQ(f.panel->pcDirectoryPath(), f.pcFolder());

    // An empty folder and one that does not exist end the same way: the earlier rows go, and the
    // Add button goes off with them. Nothing of the folder before may stay addable.
    f.panel->waveListEnumItem(f.dir.file("empty"));
    EXPECT_TRUE(f.sources().empty());
    EXPECT_FALSE(f.panel->addButton()->isEnabled());
    f.panel->waveListEnumItem(f.dir.file("missing"));
    EXPECT_TRUE(f.sources().empty());
}

// Listing and adding both read the file, so the check on its bytes and its time stamp comes after
// the Add and covers both.
TEST(CCdWriter, ListingLeavesTheUsersFilesUntouched)
{
    CdPanelFixture f;
    const std::string path = f.pcFolder() + "/mix.wav";
    // A RIFF size that does not match the file: a writable open would rewrite it.
    WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(4000)).riffSize(99).write(path);
    f.disc.m_measureFilesFlg = true;  // measured from the disk, as the real service does
    // Both are taken before the panel exists, so that any write by the scan, the listing or the
    // measurement would show as a difference.
    const Bytes before = readFileBytes(path);
    const auto stamp = std::filesystem::last_write_time(path);
    f.disc.addDrive("ACME", "Writer", blankCdr(360000));
    f.open();
    f.listPc();
    ASSERT_EQ(f.sources(), (Strings{"mix.wav"}));
    f.add({0});
    EXPECT_EQ(f.trackNames(), (Strings{"mix.wav"}));
    EXPECT_EQ(readFileBytes(path), before);
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
}

// Walks through the recorder source from no song, to a song with mixes, to one without, and back
// to the computer folder. The indexes in the fixture follow the panel's selection, as they are
// what other tabs share.
TEST(CCdWriter, RecorderSourceListsTheSongsMixFolder)
{
    RecorderFixture f;
    // The SetCurSel calls are the program's way of selecting, and their result is the index
    // selected. Choosing a volume this way fills the song list but picks no song; a pick in the
    // combo box itself takes the volume's first song.
    EXPECT_EQ(f.panel->vekDriveComboSetCurSel(0), 0);
    EXPECT_EQ(f.vekDriveIdx, 0);
    EXPECT_EQ(items(f.panel->songCombo()), (Strings{"Linked", "Song01", "Song02"}));
    f.panel->locateVekButton()->click();
    EXPECT_EQ(f.panel->driveLocate(), 1);
    EXPECT_TRUE(f.panel->vekDriveCaption()->isEnabled());
    EXPECT_TRUE(f.panel->songNameCaption()->isEnabled());
    EXPECT_TRUE(f.panel->volumeCombo()->isEnabled());
    EXPECT_TRUE(f.panel->songCombo()->isEnabled());
    EXPECT_TRUE(f.sources().empty());  // no song chosen yet: nothing listed
    EXPECT_EQ(f.panel->vekDirectoryPath(), "");

    // Index 1 is Song01. The reported path is the song's folder, while the files come from the
    // 2mix folder inside it; six.wav lies there too and is left out.
    EXPECT_EQ(f.panel->songNameComboSetCurSel(1), 1);
    EXPECT_EQ(f.songNameIdx, 1);
    EXPECT_EQ(f.panel->vekDirectoryPath(), f.volume + "/Song01");
    EXPECT_EQ(f.sources(), (Strings{"mix.wav"}));
    EXPECT_TRUE(f.panel->addButton()->isEnabled());

    f.panel->songCombo()->setCurrentIndex(2);  // the user picks Song02: no 2mix folder
    EXPECT_EQ(f.songNameIdx, 2);
    EXPECT_TRUE(f.sources().empty());
    EXPECT_FALSE(f.panel->addButton()->isEnabled());

    f.panel->locatePcButton()->click();
    // Switching the source brings back the folder handed over earlier, not some default one. Here
    // none has been, so the list stays empty until listPc().
    EXPECT_TRUE(f.sources().empty());  // no computer folder handed over yet
    f.listPc();
    EXPECT_EQ(f.sources(), (Strings{"pc.wav"}));
    EXPECT_FALSE(f.panel->vekDriveCaption()->isEnabled());
    EXPECT_FALSE(f.panel->volumeCombo()->isEnabled());
}

// The recorder source follows the shared selection at every change: another volume, no
// song, or a rescan that empties the lists leave nothing of the song before listed or
// addable.
TEST(CCdWriter, RecorderSourceFollowsEveryChangeOfVolumeAndSong)
{
    // The second volume has one song whose 2mix folder is empty. Whatever still shows up after a
    // change to it can therefore come only from Song01 of the first volume.
    RecorderFixture f;
    const std::string other = f.dir.file("OTHER");
    std::filesystem::create_directories(other + "/Take1/2mix");
    f.volumes.push_back({"OTHER", other});
    f.panel->vekDriveComboAddString("OTHER");
    f.panel->OnRadioDriveVEK();
    // The common starting point of each case: volume 0, Song01, one file listed and Add enabled.
    // Without it a case could pass because nothing had been listed in the first place.
    const auto chooseSong01 = [&] {
        f.panel->vekDriveComboSetCurSel(0);
        f.panel->songNameComboSetCurSel(1);
        ASSERT_EQ(f.sources(), (Strings{"mix.wav"}));
        ASSERT_TRUE(f.panel->addButton()->isEnabled());
    };
    // The first four change the selection, the last one empties the lists. The user's volume pick
    // is the one case that ends with a song selected, so it takes the other branch below.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"another volume", [&] { f.panel->vekDriveComboSetCurSel(1); }},
        {"no volume", [&] { f.panel->vekDriveComboSetCurSel(-1); }},
        {"no song", [&] { f.panel->songNameComboSetCurSel(-1); }},
        {"the user's volume pick", [&] { f.panel->volumeCombo()->setCurrentIndex(1); }},
        {"a rescan that finds nothing", [&] { f.panel->vekDriveComboResetContent(); }},
    };
    for (const auto& [name, change] : changes) {
        // Refills the combo box after a case that emptied it, so a case may stand at any place in
        // the table.
        if (f.panel->volumeCombo()->count() == 0) {
            f.panel->vekDriveComboAddString("REC");
            f.panel->vekDriveComboAddString("OTHER");
        }
        chooseSong01();
        change();
        if (f.panel->songCombo()->currentIndex() < 0) {
            EXPECT_EQ(f.panel->vekDirectoryPath(), "") << name;
            EXPECT_TRUE(f.sources().empty()) << name;
            EXPECT_FALSE(f.panel->addButton()->isEnabled()) << name;
        } else {
            // The user's pick shows the volume's first song, with its own 2mix folder.
            EXPECT_EQ(f.panel->vekDirectoryPath(), other + "/Take1") << name;
            EXPECT_TRUE(f.sources().empty()) << name;
        }
        // Calls the handler directly, past the disabled button: even then no file of the earlier
        // song may reach the track list.
        f.selectSources({0});
        f.panel->OnButtonTrackAdd();
        EXPECT_TRUE(f.trackNames().empty()) << name;
    }
}

// Without a volume the recorder source stays empty, although a computer folder with a file has
// already been listed. Selecting index 0 in the empty volume or song list gives -1 back.
TEST(CCdWriter, RecorderSourceWithoutVolumeListsNothing)
{
    CdPanelFixture f;
    f.wav(f.pcFolder(), "pc.wav", kSecond);
    f.open();
    f.listPc();
    f.panel->OnRadioDriveVEK();
    EXPECT_EQ(f.panel->vekDirectoryPath(), "");
    EXPECT_TRUE(f.sources().empty());
    EXPECT_FALSE(f.panel->addButton()->isEnabled());
    EXPECT_EQ(f.panel->vekDriveComboSetCurSel(0), -1);  // an empty list changes nothing
    EXPECT_EQ(f.panel->songNameComboSetCurSel(0), -1);
    // The folder is taken in for later, but the source is the recorder, so its file must not
    // appear in the list.
    f.panel->waveListEnumItem(f.pcFolder());  // a tab switch hands over the folder
    EXPECT_TRUE(f.sources().empty());
}

// The order of the calls matters: the song index is meaningful only in the list that the volume
// fills. The volume's call must also leave the shared song index at 1, because the next line reads
// it and expects Song01.
TEST(CCdWriter, TabSwitchHandsFolderVolumeAndSong)
{
    RecorderFixture f;
    f.vekDriveIdx = 0;
    f.songNameIdx = 1;
    // The source is chosen before the folder arrives, so the folder may be remembered but not
    // listed. That is checked by the last two expectations together.
    f.panel->OnRadioDriveVEK();
    // As the application controller does on a tab switch, in this order.
    f.panel->waveListEnumItem(f.pcFolder());
    f.panel->vekDriveComboSetCurSel(f.vekDriveIdx);
    f.panel->songNameComboSetCurSel(f.songNameIdx);
    EXPECT_EQ(f.panel->songCombo()->currentText(), "Song01");
    EXPECT_EQ(f.sources(), (Strings{"mix.wav"}));
    EXPECT_EQ(f.panel->pcDirectoryPath(), f.pcFolder());
}

// Two volumes both called REC are told apart by their index. A lookup by name would give both
// entries the folder of the first.
TEST(CCdWriter, VolumesWithTheSameNameKeepTheirOwnFolders)
{
    RecorderFixture f;
    const std::string second = f.dir.file("REC-2");
    std::filesystem::create_directories(second + "/Other/2mix");
    f.wav(second + "/Other/2mix", "other.wav", kSecond);
    f.volumes.push_back({"REC", second});
    f.panel->vekDriveComboAddString("REC");
    f.panel->OnRadioDriveVEK();
    // A change through the combo box also selects the first song, so other.wav is listed without a
    // call for the song.
    f.panel->volumeCombo()->setCurrentIndex(1);  // the user's choice selects the first song
    EXPECT_EQ(f.vekDriveIdx, 1);
    EXPECT_EQ(items(f.panel->songCombo()), (Strings{"Other"}));
    EXPECT_EQ(f.sources(), (Strings{"other.wav"}));
    f.panel->vekDriveComboSetCurSel(0);
    EXPECT_EQ(items(f.panel->songCombo()), (Strings{"Linked", "Song01", "Song02"}));
}

// With nothing selected in the combo box, the shared index is looked at when the popup is about to
// close. The test changes that index behind the panel's back from -1 to 0 and emits the signal
// itself, as no popup is opened.
TEST(CCdWriter, DismissWithoutVolumeTakesTheSharedOne)
{
    RecorderFixture f;
    f.panel->vekDriveComboSetCurSel(-1);
    EXPECT_EQ(f.vekDriveIdx, -1);
    f.vekDriveIdx = 0;
    emit f.panel->volumeCombo()->willDismiss();
    EXPECT_EQ(f.panel->volumeCombo()->currentIndex(), 0);
}

// Tracks carry their full paths, so they stay valid when the source list they came from is
// replaced. One file comes from each source and neither switch may touch them.
TEST(CCdWriter, TrackListSurvivesAChangeOfSource)
{
    RecorderFixture f;
    f.listPc();
    f.add({0});
    f.panel->vekDriveComboSetCurSel(0);
    f.panel->songNameComboSetCurSel(1);
    f.panel->OnRadioDriveVEK();
    f.add({0});
    EXPECT_EQ(f.trackNames(), (Strings{"pc.wav", "mix.wav"}));
    EXPECT_EQ(f.panel->trackList()->getItemText(0, Track::FilePath), f.pcFolder() + "/pc.wav");
    EXPECT_EQ(f.panel->trackList()->getItemText(1, Track::FilePath), f.volume + "/Song01/2mix/mix.wav");
    f.panel->OnRadioDrivePC();
    EXPECT_EQ(f.trackNames(), (Strings{"pc.wav", "mix.wav"}));
}

// ---- adding tracks -------------------------------------------------------------------

TEST(CCdWriter, AddCountsCapacityWithTheRunningTotal)
{
    // Each Add counts a new file's whole seconds plus one, and 2 seconds of pre-gap. a.wav has 750
    // blocks, or 10 s, and counts (11 + 2) * 75 = 975; b.wav counts (2 + 2) * 75 = 300; c.wav
    // counts (13 + 2) * 75 = 1125. A track already on the list counts the seconds it shows, so
    // a.wav then takes (10 + 2) * 75 = 900.
    struct Case {
        const char* what;
        std::uint32_t freeBlocks;
        std::vector<std::vector<int>> adds;  // the rows selected for each Add
        Strings tracks;
        Strings alerts;
    };
    // Files: 0 = 750 blocks, 1 = 75 blocks, 2 = 900 blocks.
    const Case cases[] = {
        {"750 fits (975), 75 more does not (1275)",
         1000,
         {{0, 1}},
         {"a.wav"},
         {"Total write size are too large."}},
        {"the listed track counts 900 at the next Add",
         1000,
         {{0}, {1}},
         {"a.wav"},
         {"Total write size are too large."}},
        {"equal to the free blocks fits", 975, {{0}}, {"a.wav"}, {}},
        {"one block short", 974, {{0}}, {}, {"Total write size are too large."}},
        {"whole seconds count one more", 1125, {{2}}, {"c.wav"}, {}},  // 150 + 975
        {"no medium: no free blocks", 0, {{1}}, {}, {"Total write size are too large."}},
        // Offered from the lowest selected row up: 975, 1275, then 2400 > 2200.
        {"the earlier files stay",
         2200,
         {{2, 0, 1}},
         {"a.wav", "b.wav"},
         {"Total write size are too large."}},
    };
    // A new fixture for each case, because tracks and alerts would otherwise add up from one case
    // to the next.
    for (const Case& c : cases) {
        CdPanelFixture f;
        f.wavBlocks("a.wav", 750);
        f.wavBlocks("b.wav", 75);
        f.wavBlocks("c.wav", 900);
        f.disc.addDrive("ACME", "Writer", blankCdr(c.freeBlocks));
        f.open();
        f.listPc();
        for (const std::vector<int>& rows : c.adds)
            f.add(rows);
        EXPECT_EQ(f.trackNames(), c.tracks) << c.what;
        EXPECT_EQ(f.alerts.titles(), c.alerts) << c.what;
        // The message holds the figures of the case, so only its beginning is compared here.
        for (const AlertSpec& alert : f.alerts.shown())
            EXPECT_EQ(alert.message.rfind("The tracks take ", 0), 0u) << c.what << ": " << alert.message;
        EXPECT_EQ(f.panel->burnButton()->isEnabled(), !c.tracks.empty()) << c.what;
        EXPECT_EQ(f.panel->removeButton()->isEnabled(), !c.tracks.empty()) << c.what;
    }
}

// The time text cuts off fractions: 59.9 s shows as 0:59 and 100 bytes as 0:00. Minutes run on
// past 60 without hours, so 3725 s is 62:05. The capacity check rounds the other way.
TEST(CCdWriter, TimeTextsFromTheSampleBytes)
{
    struct Case {
        std::uint64_t bytes;
        const char* time;
    };
    const Case cases[] = {{65 * kSecond, "1:05"},
                          {(3600 + 2 * 60 + 5) * kSecond, "62:05"},
                          {59 * kSecond + kSecond * 9 / 10, "0:59"},
                          {100, "0:00"}};
    CdPanelFixture f;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        f.wav(f.pcFolder(), "t" + std::to_string(i) + ".wav", cases[i].bytes);
    // Large enough for the hour-long file, so the expectation of no alerts is about the times
    // alone.
    f.disc.addDrive("ACME", "Writer", blankCdr(4000000));
    f.open();
    f.listPc();
    f.add({0, 1, 2, 3});
    ASSERT_EQ(f.panel->trackList()->getItemCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.panel->trackList()->getItemText(i, Track::Time), cases[i].time);
    // tracks() gives number, file name, time and pre-gap in seconds for each row. The other tests
    // rely on this form.
    EXPECT_EQ(f.tracks()[0], "1 t0.wav 1:05 2");
    EXPECT_TRUE(f.alerts.titles().empty());
}

// 99 is the limit of an audio CD. The 100 files need far less than the 360000 free blocks, so the
// track limit and not the capacity stops the Add.
TEST(CCdWriter, AtMostNinetyNineTracks)
{
    CdPanelFixture f;
    std::vector<int> all;
    for (int i = 0; i < 100; ++i) {
        char name[16];
        // Three digits keep the order of the names equal to the order of the numbers. Row 98 is
        // then t098.wav and the refused one is t099.wav.
        std::snprintf(name, sizeof name, "t%03d.wav", i);
        f.wavBlocks(name, 75);
        all.push_back(i);
    }
    f.disc.addDrive("ACME", "Writer", blankCdr(360000));
    f.open();
    f.listPc();
    f.add(all);
    EXPECT_EQ(f.panel->trackList()->getItemCount(), 99);
    EXPECT_EQ(f.alerts.titles(), (Strings{"Track over flow."}));
    EXPECT_EQ(f.panel->trackList()->getItemText(98, Track::Track), "99");
    EXPECT_EQ(f.panel->trackList()->getItemText(98, Track::FileName), "t098.wav");
    EXPECT_TRUE(f.panel->burnButton()->isEnabled());
    EXPECT_TRUE(f.panel->removeButton()->isEnabled());

    // A further Add to the full list is refused with the same alert and leaves the 99 tracks
    // alone.
    f.alerts.clear();
    f.add({99});
    EXPECT_EQ(f.panel->trackList()->getItemCount(), 99);
    EXPECT_EQ(f.alerts.titles(), (Strings{"Track over flow."}));
}

// An empty selection and a missing drive bring the same alert. In the second case the file must
// not even be measured, so the drive is checked before the files are opened.
TEST(CCdWriter, AddNeedsASelectionAndADrive)
{
    {
        CdPanelFixture f;
        f.wavBlocks("a.wav", 75);
        f.disc.addDrive("ACME", "Writer", blankCdr(1000));
        f.open();
        f.listPc();
        f.add({});
        EXPECT_EQ(f.alerts.titles(), (Strings{"Please select wave files first."}));
    }
    {
        CdPanelFixture f;
        f.wavBlocks("a.wav", 75);
        f.open();  // no drive at all
        f.listPc();
        f.add({0});
        EXPECT_EQ(f.alerts.titles(), (Strings{"Please select wave files first."}));
        EXPECT_TRUE(f.disc.m_measured.empty());
    }
}

// The number in the alert is the one the file would have received. Since b.wav is skipped and not
// counted, c.wav becomes track 2 as well, and the files after a bad one are still added.
TEST(CCdWriter, AddSkipsAFileTheServiceCannotUse)
{
    CdPanelFixture f;
    f.wavBlocks("a.wav", 75);
    const std::string gone = f.wavBlocks("b.wav", 75);
    f.wavBlocks("c.wav", 75);
    f.disc.addDrive("ACME", "Writer", blankCdr(360000));
    f.open();
    f.listPc();
    f.disc.removeAudioFile(gone);  // changed on the disk since it was listed
    f.add({0, 1, 2});
    EXPECT_EQ(f.trackNames(), (Strings{"a.wav", "c.wav"}));
    EXPECT_EQ(f.panel->trackList()->getItemText(1, Track::Track), "2");
    EXPECT_EQ(
        f.alerts.titles(),
        (Strings{"Source file for track 2 was not found, or could not be imported. Filename was " + gone}));
}

// When the medium cannot be read, the drive's own explanation is the alert's title. The capacity
// alert would mislead here, as nothing is known about the free blocks.
TEST(CCdWriter, AddTellsWhyTheDriveCannotBeAsked)
{
    CdPanelFixture f;
    f.wavBlocks("a.wav", 75);
    const std::string problem = "The drive /dev/sr0 is already in use by another program.";
    f.disc.addDrive("ACME", "Writer", MediaInfo{});
    f.disc.m_arrayDrive[0].mediaProblem = problem;
    f.open();
    f.listPc();
    f.add({0});
    EXPECT_TRUE(f.trackNames().empty());
    EXPECT_EQ(f.alerts.titles(), (Strings{problem}));
}

// ---- removing, moving, pre-gaps ---------------------------------------------------------

namespace {

// Five tracks w0 .. w4 in the list.
struct FiveTracks : CdPanelFixture {
    // Needs no preparation by a test: the tracks are already on the list, each with the 2 s
    // pre-gap. They last one second each, which is too short to burn without a question, so this
    // fixture serves editing tests.
    FiveTracks()
    {
        for (int i = 0; i < 5; ++i)
            wavBlocks("w" + std::to_string(i) + ".wav", 75);
        disc.addDrive("ACME", "Writer", blankCdr(360000));
        open();
        listPc();
        add({0, 1, 2, 3, 4});
    }
    // Cuts each row off at ".wav" and joins the rest: "2 w1.wav 0:01 2" becomes "2 w1". The text
    // shows both the numbering and the order of the files.
    std::string order() const
    {
        std::string s;
        for (const std::string& row : tracks())
            s += (s.empty() ? "" : ", ") + row.substr(0, row.find(".wav"));
        return s;
    }
};

}  // namespace

// Rows 1 and 3 are taken out together. Removing one must not shift the other's index before it is
// used, or w4 would go instead of w3. The selection is empty afterwards, so a second click cannot
// remove the tracks that moved up.
TEST(CCdWriter, RemoveDeletesTheSelectedTracksAndRenumbers)
{
    FiveTracks f;
    f.selectTracks({1, 3});
    f.panel->removeButton()->click();
    EXPECT_EQ(f.order(), "1 w0, 2 w2, 3 w4");
    EXPECT_TRUE(f.panel->trackList()->selectedRows(*f.panel->trackTable()->selectionModel()).empty());
    EXPECT_TRUE(f.panel->burnButton()->isEnabled());
    f.selectTracks({0, 1, 2});
    f.panel->removeButton()->click();
    EXPECT_EQ(f.panel->trackList()->getItemCount(), 0);
    EXPECT_FALSE(f.panel->burnButton()->isEnabled());
    EXPECT_FALSE(f.panel->removeButton()->isEnabled());
}

// The move buttons follow the number of tracks, not the selection: they go on at two tracks and
// off again when one is left.
TEST(CCdWriter, MoveButtonsNeedTwoTracksAndTheChooserAComputerSource)
{
    CdPanelFixture f;
    f.wavBlocks("a.wav", 75);
    f.wavBlocks("b.wav", 75);
    f.disc.addDrive("ACME", "Writer", blankCdr(360000));
    f.open();
    f.listPc();
    const auto moves = [&] {
        return std::make_pair(f.panel->upButton()->isEnabled(), f.panel->downButton()->isEnabled());
    };
    EXPECT_EQ(moves(), std::make_pair(false, false)) << "an empty list";
    f.add({0});
    EXPECT_EQ(moves(), std::make_pair(false, false)) << "one track has nowhere to move";
    f.add({1});
    EXPECT_EQ(moves(), std::make_pair(true, true));
    f.selectTracks({0});
    f.panel->removeButton()->click();
    EXPECT_EQ(moves(), std::make_pair(false, false));

    // The folder button is found by its type. It is tied to the source, as choosing a computer
    // folder has no effect on the recorder's 2mix folder.
    auto* chooser = f.panel->findChild<sonnelo::CChooseFolderButton*>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isEnabled());
    f.panel->OnRadioDriveVEK();
    EXPECT_FALSE(chooser->isEnabled()) << "the 2mix folder is the source";
    f.panel->OnRadioDrivePC();
    EXPECT_TRUE(chooser->isEnabled());
}

// A move shifts each selected track by one place and takes the selection along. Scattered rows
// keep their distances: {1, 3} moved up swaps w1 with w0 and w3 with w2, giving rows {0, 2}. If
// one selected track is at the end already, none of them moves, so w2 stays put when w0 blocks.
TEST(CCdWriter, MovesCarryTheSelectedBlock)
{
    struct Case {
        const char* what;
        std::vector<int> selected;
        bool up;
        const char* order;
        std::vector<int> selectedAfter;
        Strings alerts;
    };
    const Case cases[] = {
        {"block up", {1, 2}, true, "1 w1, 2 w2, 3 w0, 4 w3, 5 w4", {0, 1}, {}},
        {"block down", {1, 2}, false, "1 w0, 2 w3, 3 w1, 4 w2, 5 w4", {2, 3}, {}},
        {"scattered up", {1, 3}, true, "1 w1, 2 w0, 3 w3, 4 w2, 5 w4", {0, 2}, {}},
        {"scattered down", {0, 2}, false, "1 w1, 2 w0, 3 w3, 4 w2, 5 w4", {1, 3}, {}},
        {"first cannot go up",
         {0, 2},
         true,
         "1 w0, 2 w1, 3 w2, 4 w3, 5 w4",
         {0, 2},
         {"Cannot move the track up further."}},
        {"last cannot go down",
         {2, 4},
         false,
         "1 w0, 2 w1, 3 w2, 4 w3, 5 w4",
         {2, 4},
         {"Cannot move the track down further."}},
        {"nothing selected, up", {}, true, "1 w0, 2 w1, 3 w2, 4 w3, 5 w4", {}, {}},
        {"nothing selected, down", {}, false, "1 w0, 2 w1, 3 w2, 4 w3, 5 w4", {}, {}},
    };
    for (const Case& c : cases) {
        FiveTracks f;
        f.selectTracks(c.selected);
        (c.up ? f.panel->upButton() : f.panel->downButton())->click();
        EXPECT_EQ(f.order(), c.order) << c.what;
        EXPECT_EQ(f.panel->trackList()->selectedRows(*f.panel->trackTable()->selectionModel()),
                  c.selectedAfter)
            << c.what;
        EXPECT_EQ(f.alerts.titles(), c.alerts) << c.what;
    }
}

// The two directions differ on an empty list: down reports the end, up stays silent. With tracks
// on the list but none selected, neither reports anything.
TEST(CCdWriter, MoveDownOnAnEmptyListSaysSo)
{
    CdPanelFixture f;
    f.open();
    f.panel->OnButtonTrackMoveDown();
    EXPECT_EQ(f.alerts.titles(), (Strings{"Cannot move the track down further."}));
    f.alerts.clear();
    f.panel->OnButtonTrackMoveUp();
    EXPECT_TRUE(f.alerts.titles().empty());
}

// One entry in the field goes to each selected track and to no other. Of "12a4", inserted at once,
// the leading digits are kept and everything from the letter on is dropped, so the 4 is lost too.
TEST(CCdWriter, PreGapFieldSetsTheSelectedTracks)
{
    FiveTracks f;
    f.selectTracks({0, 2});
    EXPECT_EQ(f.panel->preGapField()->text(), "2");  // the first selected track's
    f.panel->preGapField()->selectAll();
    type(f.panel->preGapField(), "12a4");
    EXPECT_EQ(f.panel->preGapField()->text(), "12");
    EXPECT_EQ(f.order(), "1 w0, 2 w1, 3 w2, 4 w3, 5 w4");
    Strings gaps;
    // The pre-gap is the last word of the row, so the text after the last space is taken.
    for (const std::string& row : f.tracks())
        gaps.push_back(row.substr(row.rfind(' ') + 1));
    EXPECT_EQ(gaps, (Strings{"12", "2", "12", "2", "2"}));
    // The table shows it too.
    EXPECT_EQ(f.panel->trackList()->data(f.panel->trackList()->index(2, 3)).toString(), "12");

    // Key by key: each keystroke goes to every selected track.
    f.panel->preGapField()->selectAll();
    type(f.panel->preGapField(), "3");
    type(f.panel->preGapField(), "0");
    EXPECT_EQ(f.panel->trackList()->getPreGapValue(0), 30);
    EXPECT_EQ(f.panel->trackList()->getPreGapValue(2), 30);

    // Emptied: pre-gap 0.
    f.panel->preGapField()->selectAll();
    // Everything in the field is selected, so a single Backspace empties it. An empty field counts
    // as 0 and is not ignored; track 1, which is not selected, keeps its 2.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(f.panel->preGapField(), &del);
    EXPECT_EQ(f.panel->trackList()->getPreGapValue(0), 0);
    EXPECT_EQ(f.panel->trackList()->getPreGapValue(1), 2);
}

// With no track to receive it, the typed digit must not stay in the field as if it had been
// applied.
TEST(CCdWriter, PreGapFieldWithoutSelectionEmptiesItself)
{
    FiveTracks f;
    f.selectTracks({});
    type(f.panel->preGapField(), "7");
    EXPECT_EQ(f.panel->preGapField()->text(), "");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.panel->trackList()->getPreGapValue(i), 2);
}

// Filling the field from the selection must not count as typing. If it did, selecting tracks 0 to
// 2 would write the 12 of the first into the other two.
TEST(CCdWriter, SelectingTracksDoesNotCopyAPreGap)
{
    FiveTracks f;
    // The value comes first and the row second: 12 seconds for row 0.
    f.panel->trackList()->setPreGapValue(12, 0);
    f.selectTracks({0});
    EXPECT_EQ(f.panel->preGapField()->text(), "12");
    f.selectTracks({1});
    EXPECT_EQ(f.panel->preGapField()->text(), "2");
    f.selectTracks({0, 1, 2});
    EXPECT_EQ(f.panel->preGapField()->text(), "12");
    f.selectTracks({3, 0});
    f.selectTracks({});
    EXPECT_EQ(f.panel->preGapField()->text(), "");
    // Rows 1 and 2 moved up give w1, w2, w0. The selection changes during the move, and the 12
    // must travel with w0 to row 2.
    f.selectTracks({1, 2});
    f.panel->upButton()->click();                            // the program's own moves and selections
    EXPECT_EQ(f.panel->trackList()->getPreGapValue(0), 2);   // w1
    EXPECT_EQ(f.panel->trackList()->getPreGapValue(2), 12);  // w0
    EXPECT_EQ(f.panel->trackList()->getPreGapValue(1), 2);
}

// ---- burning -------------------------------------------------------------------------

TEST(CCdWriter, BurnWithAnEmptyListDoesNothing)
{
    // There is a drive with a blank disc, so the empty list alone is the reason that nothing
    // happens. The handler is called directly because the button is disabled.
    CdPanelFixture f;
    f.disc.addDrive("ACME", "Writer", blankCdr(1000));
    f.open();
    f.panel->OnButtonBurn();
    EXPECT_TRUE(f.disc.m_burns.empty());
    EXPECT_TRUE(f.alerts.titles().empty());
}

// Pre-gaps are kept in seconds and handed over in blocks of 1/75 s: 0 stays 0, the untouched 2
// becomes 150, and 65535 becomes 4915125. The medium is made large enough for that last one.
TEST(CCdWriter, BurnHandsTheTracksWithTheirPreGapsAndShowsTheResult)
{
    CdPanelFixture f;
    const std::string a = f.wavBlocks("a.wav", 300);
    const std::string b = f.wavBlocks("b.wav", 400);
    const std::string c = f.wavBlocks("c.wav", 310);
    f.disc.addDrive("ACME", "Writer", blankCdr(10000000));
    f.open();
    f.listPc();
    f.add({0, 1, 2});
    f.panel->trackList()->setPreGapValue(0, 0);
    f.panel->trackList()->setPreGapValue(65535, 2);

    // The fake returns this result for the burns that follow. The request is recorded in either
    // case, so it can be checked after a failure too.
    f.disc.m_burnResult = Result::failure("There is no disc in the drive.");
    f.panel->burnButton()->click();
    ASSERT_EQ(f.disc.m_burns.size(), 1u);
    // Each recorded burn is a pair of the drive's index and the request.
    EXPECT_EQ(f.disc.m_burns[0].first, 0);
    const BurnRequest& request = f.disc.m_burns[0].second;
    ASSERT_EQ(request.tracks.size(), 3u);
    const std::string paths[] = {a, b, c};
    const std::uint32_t gaps[] = {0, 150, 4915125};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(request.tracks[i].audio.filePath, paths[i]);
        EXPECT_EQ(request.tracks[i].preGapBlocks, gaps[i]);
    }
    EXPECT_EQ(request.imageCuePath, "");
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    EXPECT_EQ(f.alerts.shown()[0].title, "The disc could not be written.");
    EXPECT_EQ(f.alerts.shown()[0].message, "There is no disc in the drive.");
    // The same list can be burned again, the same way.
    EXPECT_EQ(f.trackNames(), (Strings{"a.wav", "b.wav", "c.wav"}));
    EXPECT_TRUE(f.panel->burnButton()->isEnabled());

    // The second request is compared with the same values, which shows that the failed burn
    // changed neither the tracks nor their pre-gaps.
    f.disc.m_burnResult = Result::success();
    f.panel->burnButton()->click();
    ASSERT_EQ(f.disc.m_burns.size(), 2u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.disc.m_burns[1].second.tracks[i].audio.filePath, paths[i]);
        EXPECT_EQ(f.disc.m_burns[1].second.tracks[i].preGapBlocks, gaps[i]);
    }
    EXPECT_EQ(f.alerts.titles().back(), "The disc was written.");
}

// The track titles start as the file names without their extension. One is left as it is and one
// is edited, so the request must take each from the list at the time of the burn.
TEST(CCdWriter, BurnCarriesTheCdTextAndTheSimulation)
{
    CdPanelFixture f;
    f.wavBlocks("01 Intro.wav", 300);
    f.wavBlocks("02 Song.wav", 300);
    f.disc.addDrive("ACME", "Writer", blankCdr(360000));
    f.open();
    f.listPc();
    f.add({0, 1});
    using Track = CCdWriterTrackList::Column;
    ASSERT_EQ(f.panel->trackList()->getItemText(0, Track::Title), "01 Intro");
    // The title column is edited in place, as the user would.
    EXPECT_TRUE(f.panel->trackTable()->editTriggers() & QAbstractItemView::DoubleClicked);
    // Writes through the model, which is where an editor in the cell would put its text.
    f.panel->trackList()->setData(f.panel->trackList()->index(1, static_cast<int>(Track::Title)),
                                  QStringLiteral("A Song"));
    f.panel->discTitleField()->setText(QStringLiteral("Album"));
    f.panel->discPerformerField()->setText(QStringLiteral("Band"));
    EXPECT_FALSE(f.panel->simulateBox()->isChecked());
    f.panel->simulateBox()->setChecked(true);

    // The fake receives a simulated burn like any other; the flag in the request tells them apart.
    // Clearing the box afterwards must bring back the normal burn and its normal message.
    f.panel->burnButton()->click();
    ASSERT_EQ(f.disc.m_burns.size(), 1u);
    const BurnRequest& request = f.disc.m_burns[0].second;
    EXPECT_TRUE(request.simulate);
    EXPECT_EQ(request.title, "Album");
    EXPECT_EQ(request.performer, "Band");
    ASSERT_EQ(request.tracks.size(), 2u);
    EXPECT_EQ(request.tracks[0].title, "01 Intro");
    EXPECT_EQ(request.tracks[1].title, "A Song");
    // A simulation says that it wrote nothing.
    EXPECT_EQ(f.alerts.titles().back(),
              "The simulated burn finished; the laser was off and nothing was written to the disc.");

    f.panel->simulateBox()->setChecked(false);
    f.panel->burnButton()->click();
    ASSERT_EQ(f.disc.m_burns.size(), 2u);
    EXPECT_FALSE(f.disc.m_burns[1].second.simulate);
    EXPECT_EQ(f.alerts.titles().back(), "The disc was written.");
}

// The files last one second, so they would also bring up the question about short tracks. The
// single alert shows that a missing file ends the burn before that question is asked. The first
// two tracks are not burned on their own, and the list is kept.
TEST(CCdWriter, BurnStopsAtAFileThatIsGone)
{
    CdPanelFixture f;
    f.wavBlocks("a.wav", 75);
    f.wavBlocks("b.wav", 75);
    const std::string third = f.wavBlocks("c.wav", 75);
    f.disc.addDrive("ACME", "Writer", blankCdr(360000));
    f.open();
    f.listPc();
    f.add({0, 1, 2});
    f.disc.removeAudioFile(third);
    f.panel->OnButtonBurn();
    EXPECT_TRUE(f.disc.m_burns.empty());
    EXPECT_EQ(
        f.alerts.titles(),
        (Strings{"Source file for track 3 was not found, or could not be imported. Filename was " + third}));
    EXPECT_EQ(f.trackNames(), (Strings{"a.wav", "b.wav", "c.wav"}));
}

// The Add counted a pre-gap of 2 s, and it has been changed since. The burn counts again with 20
// s: 750 + 20 * 75 = 2250 blocks, or 0:30, against 1000 blocks, or 13.3 s, shown as 0:13.
TEST(CCdWriter, BurnMeasuresAgainWithTheRealPreGaps)
{
    CdPanelFixture f;
    f.wavBlocks("a.wav", 750);
    f.disc.addDrive("ACME", "Writer", blankCdr(1000));
    f.open();
    f.listPc();
    f.add({0});  // 975 of 1000
    ASSERT_EQ(f.trackNames(), (Strings{"a.wav"}));
    f.selectTracks({0});
    // The field shows "2" after the selection and nothing in it is marked, so the digit is
    // appended.
    type(f.panel->preGapField(), "0");  // "20" now: 750 + 1500 blocks
    ASSERT_EQ(f.panel->trackList()->getPreGapValue(0), 20);
    f.panel->OnButtonBurn();
    EXPECT_TRUE(f.disc.m_burns.empty());
    EXPECT_EQ(f.alerts.titles(), (Strings{"Total write size are too large."}));
    EXPECT_EQ(f.alerts.shown()[0].message, "The tracks take 0:30, the disc holds 0:13.");
}

// The track was added while drive 0 was chosen. The burn goes by the drive chosen at the time of
// the click.
TEST(CCdWriter, BurnGoesToTheChosenDrive)
{
    CdPanelFixture f;
    f.wavBlocks("a.wav", 300);
    f.disc.addDrive("ACME", "Writer", blankCdr(360000));
    f.disc.addDrive("Other", "Burner", blankCdr(360000));
    f.open();
    f.listPc();
    f.add({0});
    f.panel->cdDriveCombo()->setCurrentIndex(1);
    f.panel->OnButtonBurn();
    ASSERT_EQ(f.disc.m_burns.size(), 1u);
    EXPECT_EQ(f.disc.m_burns[0].first, 1);
}

TEST(CCdWriter, BurnRunsUnderAProgressDialogThatCancels)
{
    CdPanelFixture f;
    f.wavBlocks("a.wav", 300);
    f.wavBlocks("b.wav", 300);
    f.disc.addDrive("ACME", "Writer", blankCdr(360000));
    f.open();
    f.listPc();
    f.add({0, 1});
    bool sawCancel = false;
    // Takes the place of the burn and runs away from the UI thread. It reports 40 percent and then
    // blocks until the cancel flag is set; on the UI thread it would keep the timer that presses
    // Cancel from firing.
    f.disc.m_duringOperation = [&](const std::atomic<bool>& cancel) -> std::optional<Result> {
        DiscProgress p;
        p.phase = DiscProgress::Phase::Writing;
        p.track = 1;
        p.trackCount = 2;
        p.percent = 40;
        p.canCancel = true;
        f.disc.setProgress(p);
        sawCancel = waitUntil([&] { return cancel.load(); });
        return Result::cancelled();
    };
    // These are written by the timer's handler and read after click() returns.
    int ticks = 0;  // the UI thread's own timer keeps running during the burn
    QString phase;
    int percent = -1;
    bool modal = false;
    QTimer timer;
    timer.setInterval(20);
    // Runs inside the burn button's click(), which does not return until the burn is over. Polling
    // is needed because the dialog and its text appear at a moment the test cannot know.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        CDiscProgressDialog* dialog = f.panel->progressDialog();
        // Waits for the reported progress to reach the dialog. Pressing Cancel any earlier could
        // end the burn before the phase and the percentage were seen.
        if (!dialog->isVisible() || dialog->phaseLabel()->text() != "Writing track 1 of 2")
            return;
        // Copied before Cancel is pressed, since the dialog is expected to be hidden by the time
        // they are checked.
        phase = dialog->phaseLabel()->text();
        percent = dialog->progressBar()->value();
        modal = dialog->isModal() && QApplication::activeModalWidget() == dialog;
        if (dialog->cancelButton()->isEnabled())
            dialog->cancelButton()->click();
    });
    timer.start();
    f.panel->burnButton()->click();
    timer.stop();
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(phase, "Writing track 1 of 2");
    EXPECT_EQ(percent, 40);
    EXPECT_TRUE(modal);
    // More than one tick means that events were handled while the burn ran, so the window was not
    // frozen.
    EXPECT_GE(ticks, 2);
    EXPECT_FALSE(f.panel->progressDialog()->isVisible());
    EXPECT_EQ(f.alerts.titles(), (Strings{"The burn was cancelled."}));
    EXPECT_EQ(f.trackNames(), (Strings{"a.wav", "b.wav"}));
}

// A track is short when it has fewer than 300 blocks, a last partial one counted as full. The mark
// belongs to the track: it has to follow a move, disappear with a removal, and show in the row and
// on the capacity bar alike.
TEST(CCdWriter, AShortTrackIsMarkedInItsRowAndOnTheBar)
{
    CdPanelFixture f;
    f.wav(f.pcFolder(), "a.wav", 10 * kSecond);
    f.wav(f.pcFolder(), "intro.wav", 299 * AudioTrack::kBlockBytes);  // 3.99 s: one block short
    f.wav(f.pcFolder(), "y.wav", kFourSeconds - 1);  // 300 blocks once its last is padded: a track
    f.wav(f.pcFolder(), "z.wav", kFourSeconds);      // exactly 4 s: a track
    f.disc.addDrive("ACME", "Writer", blankCdr(359775));
    f.open();
    f.listPc();
    // Listed by name, the rows are a, intro, y and z. y.wav is held back and added at the end of
    // the test.
    f.add({0, 1, 3});
    const CCdWriterTrackList* list = f.panel->trackList();
    ASSERT_EQ(f.trackNames(), (Strings{"a.wav", "intro.wav", "z.wav"}));
    EXPECT_EQ(f.tracks()[1], "2 intro.wav 0:03 2");
    const auto cell = [&](int row, Track column, int role) {
        return list->data(list->index(row, static_cast<int>(column)), role);
    };
    // row == 1 is the short track, and the icon and the colour are null in the rows without a
    // mark. Both sides of each comparison turn around together for that row.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list->isShortTrack(row), row == 1) << row;
        EXPECT_EQ(cell(row, Track::Track, Qt::DecorationRole).isNull(), row != 1) << row;
        EXPECT_EQ(cell(row, Track::Time, Qt::ForegroundRole).isNull(), row != 1) << row;
    }
    EXPECT_EQ(cell(1, Track::Time, Qt::ToolTipRole).toString(), "shorter than 4 seconds, the CD's minimum");
    EXPECT_EQ(cell(1, Track::FileName, Qt::ToolTipRole).toString().toStdString(),
              f.pcFolder() + "/intro.wav\nshorter than 4 seconds, the CD's minimum");
    EXPECT_EQ(cell(1, Track::Time, Qt::ForegroundRole).value<QBrush>().color(),
              QColor(CCdWriterTrackList::kShortTrackColor));

    QProgressBar* bar = f.panel->capacityBar();
    // 10 + 2, 4 + 2 and 4 + 2 seconds make 24. The bar rounds the 3.99 s up to 4, while the row
    // shows 0:03.
    EXPECT_EQ(bar->format(), "0:24 of 79:57, 1 track shorter than 4 seconds");
    EXPECT_EQ(bar->property("shortTracks").toInt(), 1);
    EXPECT_EQ(bar->toolTip(), "1 track shorter than 4 seconds, the CD's minimum.");
    EXPECT_EQ(bar->palette().color(QPalette::Text), QColor(CCdWriterTrackList::kShortTrackColor));
    // The mark moves with its track, and goes with it.
    f.selectTracks({1});
    f.panel->upButton()->click();
    EXPECT_TRUE(list->isShortTrack(0));
    EXPECT_FALSE(list->isShortTrack(1));
    f.selectTracks({0});
    f.panel->removeButton()->click();
    // y.wav lasts one byte less than 4 seconds and takes the place of intro.wav. The total stays
    // 0:24, so only the mark and its text change on the bar.
    f.add({2});
    EXPECT_FALSE(list->isShortTrack(2));
    EXPECT_EQ(bar->format(), "0:24 of 79:57");
    EXPECT_EQ(bar->property("shortTracks").toInt(), 0);
    EXPECT_EQ(bar->toolTip(), "");
}

// Padding is a choice made for one burn. The request carries the amount of silence beside the
// untouched file, and the track on the list stays as it was, so the next burn asks again.
TEST(CCdWriter, BurnOfAShortTrackAsksToPadItWithSilence)
{
    CdPanelFixture f;
    f.wav(f.pcFolder(), "a.wav", 10 * kSecond);
    // 705600 * 5 / 8 = 441000 bytes, or 2.5 s. The missing 3 / 8 are 264600 bytes, or 1.5 s.
    const std::string intro = f.wav(f.pcFolder(), "intro.wav", kFourSeconds * 5 / 8);  // 2.5 s
    f.disc.addDrive("ACME", "Writer", blankCdr(359775));
    f.open();
    f.listPc();
    f.add({0, 1});

    // Cancel, the default: nothing is burned.
    f.panel->burnButton()->click();
    EXPECT_TRUE(f.disc.m_burns.empty());
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    const AlertSpec question = f.alerts.shown()[0];
    EXPECT_EQ(question.title,
              "Track 2 (intro.wav) lasts 2.5 seconds; a CD track must last at least 4 seconds.");
    EXPECT_EQ(question.message, "Pad the track with silence at its end to last 4 seconds?");
    EXPECT_EQ(question.buttons, (Strings{"Cancel", "Pad with silence to 4 seconds"}));
    EXPECT_EQ(question.defaultButton, 0);
    EXPECT_EQ(question.kind, AlertKind::Question);

    // Padded: the track's sound, then silence to exactly 4 seconds; the result says so.
    f.alerts.clear();
    // Button 1 is the padding; without a queued answer the question above ended with its default,
    // Cancel.
    f.alerts.answerNext(1);
    f.panel->burnButton()->click();
    ASSERT_EQ(f.disc.m_burns.size(), 1u);
    const AudioTrack& padded = f.disc.m_burns[0].second.tracks[1].audio;
    EXPECT_EQ(padded.filePath, intro);
    EXPECT_EQ(padded.dataBytes, kFourSeconds * 5 / 8);
    EXPECT_EQ(padded.silenceBytes, kFourSeconds * 3 / 8);
    // The first track is long enough and must come through without any silence.
    EXPECT_EQ(f.disc.m_burns[0].second.tracks[0].audio.silenceBytes, 0u);
    ASSERT_EQ(f.alerts.shown().size(), 2u);
    EXPECT_EQ(f.alerts.shown()[1].title, "The disc was written.");
    EXPECT_EQ(f.alerts.shown()[1].message, "Track 2 (intro.wav) was padded with silence to 4 seconds.");
    // The list keeps the file as it is, still marked.
    EXPECT_TRUE(f.panel->trackList()->isShortTrack(1));
}

// ---- the image drive -----------------------------------------------------------------

namespace {

// The panel on the real image drive, with two files of known samples.
struct ImageFixture : CdPanelFixture {
    // Burning here writes real files. The folder "out" is created apart from the sources, so a
    // test can check that it stayed empty.
    ImageFixture()
    {
        // 302 and 303 sectors, the last of each partly sound.
        first = WavBuilder::pattern(kFourSeconds + 3000, 3);
        // The two patterns start from different values, so sound from one track found in the place
        // of the other would not compare equal. 705600 + 5000 bytes are 302.1 sectors, which makes
        // 303.
        second = WavBuilder::pattern(kFourSeconds + 5000, 7);
        WavBuilder().fmt(2, 44100, 16).data(first).write(pcFolder() + "/one.wav");
        WavBuilder().fmt(2, 44100, 16).data(second).write(pcFolder() + "/two.wav");
        std::filesystem::create_directories(dir.file("out"));
        open(&image);
        listPc();
        add({0, 1});
    }
    // The panel is a member of the base class, which would be destroyed after the members declared
    // here. Without the reset it would outlive the image drive.
    ~ImageFixture() { panel.reset(); }  // before the drive it uses
    CueBinDiscRecording image;
    Bytes first;
    Bytes second;
};

}  // namespace

// Follows the samples into the file: they are stored as they are, the last sector of a track is
// filled up with zeros, and the silence of the second pre-gap lies between the tracks. The pre-gap
// of the first track is not stored.
TEST(CCdWriter, ImageDriveWritesCueAndBinWhereTheUserChose)
{
    ImageFixture f;
    EXPECT_EQ(items(f.panel->cdDriveCombo()), (Strings{"Disc image (CUE/BIN)"}));
    ASSERT_EQ(f.trackNames(), (Strings{"one.wav", "two.wav"}));
    // chosenCue is what the save dialog returns, and suggestedCue records the name that the panel
    // offered in it.
    f.chosenCue = f.dir.file("out/disc");  // ".cue" is added
    f.panel->burnButton()->click();
    EXPECT_EQ(f.suggestedCue, f.pcFolder() + "/disc.cue");
    EXPECT_EQ(f.alerts.titles(), (Strings{"The disc image was written."}));

    const Bytes bin = readFileBytes(f.dir.file("out/disc.bin"));
    // Track 1: 302 sectors; the 2-second pre-gap of track 2 stored before it; track 2: 303.
    ASSERT_EQ(bin.size(), (302u + 150u + 303u) * 2352u);
    EXPECT_TRUE(std::equal(f.first.begin(), f.first.end(), bin.begin()));
    // Track 1 has 708600 bytes and its 302 sectors hold 710304, so the byte after its sound
    // belongs to the filling.
    EXPECT_EQ(bin[f.first.size()], 0);
    const std::size_t secondAt = (302 + 150) * 2352;
    EXPECT_TRUE(
        std::equal(f.second.begin(), f.second.end(), bin.begin() + static_cast<std::ptrdiff_t>(secondAt)));
    const Bytes cue = readFileBytes(f.dir.file("out/disc.cue"));
    const std::string text(cue.begin(), cue.end());
    EXPECT_NE(text.find("FILE \"disc.bin\" BINARY"), std::string::npos) << text;
    EXPECT_NE(text.find("TRACK 02 AUDIO"), std::string::npos) << text;
}

// The user names the CUE file, but here only the BIN file beside it exists. It has to be asked
// about as well, and Cancel must leave it untouched and write no CUE file either.
TEST(CCdWriter, ImageDriveAsksBeforeReplacingAnImage)
{
    ImageFixture f;
    f.chosenCue = f.dir.file("out/disc.cue");
    writeFileBytes(f.dir.file("out/disc.bin"), Bytes{'o', 'l', 'd'});
    f.panel->OnButtonBurn();  // the question's default: Cancel
    EXPECT_EQ(f.alerts.titles(),
              (Strings{"The disc image file " + f.dir.file("out/disc.bin") + " already exists."}));
    EXPECT_EQ(readFileBytes(f.dir.file("out/disc.bin")), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("out/disc.cue")));

    f.alerts.clear();
    // The answer is for the question about the existing file. After it the old three bytes are
    // replaced by a whole image, not added to.
    f.alerts.answerNext(1);  // OK
    f.panel->OnButtonBurn();
    EXPECT_EQ(f.alerts.titles().back(), "The disc image was written.");
    EXPECT_EQ(readFileBytes(f.dir.file("out/disc.bin")).size(), (302u + 150u + 303u) * 2352u);
}

TEST(CCdWriter, ASimulatedImageAsksForNoFileAndWritesNone)
{
    ImageFixture f;
    f.chosenCue = f.dir.file("out/disc.cue");
    f.panel->simulateBox()->setChecked(true);
    f.panel->burnButton()->click();
    EXPECT_EQ(f.suggestedCue, "");  // no save dialog for a dry run
    // 755 sectors of 2352 bytes.
    EXPECT_EQ(f.alerts.titles(), (Strings{"The image would take 1.8 MB; nothing was written."}));
    EXPECT_TRUE(std::filesystem::is_empty(f.dir.file("out")));
}

// The extension is compared without regard to case, so no second one is appended. The BIN file
// takes the name without it and gets a lower-case extension of its own.
TEST(CCdWriter, ImageNameEndingInCueInAnyCaseIsKept)
{
    ImageFixture f;
    f.chosenCue = f.dir.file("out/o.Cue");
    f.panel->burnButton()->click();
    EXPECT_EQ(f.alerts.titles(), (Strings{"The disc image was written."}));
    EXPECT_TRUE(std::filesystem::exists(f.dir.file("out/o.Cue")));
    EXPECT_TRUE(std::filesystem::exists(f.dir.file("out/o.bin")));
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("out/o.Cue.cue")));
}

// The silence lies between the sound of the short track and the pre-gap of the next one. In the
// image the two run together: zeros from 2.5 s to 6 s, and the second song starts at sector 450.
TEST(CCdWriter, APaddedShortTrackGoesIntoTheImageWithItsSilence)
{
    CueBinDiscRecording image;  // outlives the panel
    CdPanelFixture f;
    const Bytes intro = WavBuilder::pattern(kSecond * 5 / 2, 5);  // 2.5 s
    const Bytes song = WavBuilder::pattern(kFourSeconds, 9);
    WavBuilder().fmt(2, 44100, 16).data(intro).write(f.pcFolder() + "/intro.wav");
    WavBuilder().fmt(2, 44100, 16).data(song).write(f.pcFolder() + "/song.wav");
    std::filesystem::create_directories(f.dir.file("out"));
    f.open(&image);
    f.listPc();
    f.add({0, 1});
    ASSERT_EQ(f.trackNames(), (Strings{"intro.wav", "song.wav"}));
    EXPECT_TRUE(f.panel->trackList()->isShortTrack(0));
    f.chosenCue = f.dir.file("out/disc.cue");
    // The first alert of this burn is the question about the short track, so the queued answer
    // goes to it.
    f.alerts.answerNext(1);  // pad
    f.panel->burnButton()->click();
    ASSERT_EQ(f.alerts.titles().back(), "The disc image was written.");

    const Bytes bin = readFileBytes(f.dir.file("out/disc.bin"));
    ASSERT_EQ(bin.size(), (300u + 150u + 300u) * 2352u);
    EXPECT_TRUE(std::equal(intro.begin(), intro.end(), bin.begin()));
    // Covers both the 1.5 s of padding up to sector 300 and the 2 s of pre-gap up to sector 450.
    EXPECT_TRUE(std::all_of(bin.begin() + static_cast<std::ptrdiff_t>(intro.size()),
                            bin.begin() + static_cast<std::ptrdiff_t>(450 * 2352),
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(song.begin(), song.end(), bin.begin() + static_cast<std::ptrdiff_t>(450 * 2352)));
    const Bytes cue = readFileBytes(f.dir.file("out/disc.cue"));
    // CUE times are minutes, seconds and frames. Track 2 has its pre-gap at 4 s, after the padded
    // length of track 1, and its sound at 6 s.
    EXPECT_EQ(std::string(cue.begin(), cue.end()),
              "FILE \"disc.bin\" BINARY\n"
              "  TRACK 01 AUDIO\n    TITLE \"intro\"\n    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n    TITLE \"song\"\n    INDEX 00 00:04:00\n    INDEX 01 00:06:00\n");
}

// An empty path means that the save dialog was closed without a name. That is the user's own
// decision, so it ends the burn without an alert.
TEST(CCdWriter, ImageDriveWithTheDialogCancelledWritesNothing)
{
    ImageFixture f;
    f.chosenCue = "";
    f.panel->OnButtonBurn();
    EXPECT_TRUE(f.alerts.titles().empty());
    EXPECT_TRUE(std::filesystem::is_empty(f.dir.file("out")));
}

// ---- the panel in the main window ------------------------------------------------------

namespace {

// Three files of 10, 20 and 30 seconds listed from the computer folder, a blank CD-R of
// 79:57, and two tracks a and b already on the list.
struct DropFixture : CdPanelFixture {
    // The free blocks can be set so that a test can place the limit exactly. The files are added
    // as rows 0 and 1, which leaves row 2, c.wav, listed but not on the track list.
    explicit DropFixture(std::uint32_t freeBlocks = 359775)
    {
        wav(pcFolder(), "a.wav", 10 * kSecond);
        wav(pcFolder(), "b.wav", 20 * kSecond);
        wav(pcFolder(), "c.wav", 30 * kSecond);
        disc.addDrive("ACME", "Writer", blankCdr(freeBlocks));
        open();
        listPc();
        add({0, 1});
    }
    // Drags the source rows onto the track list, dropped before the row.
    bool dragSources(const std::vector<int>& rows, int before)
    {
        // Goes through the same two calls as a drag with the mouse: the source model packs the
        // rows, and the track list's model unpacks them. mimeData() hands over a new object, so
        // the caller has to delete it.
        QModelIndexList indexes;
        for (int r : rows)
            indexes.push_back(panel->waveFileList()->index(r, 0));
        std::unique_ptr<QMimeData> data(panel->waveFileList()->mimeData(indexes));
        const bool taken =
            panel->trackList()->dropMimeData(data.get(), Qt::CopyAction, before, 0, QModelIndex());
        QApplication::processEvents();  // the panel adds once the drop is over
        return taken;
    }
    // The form in which a file manager delivers files: a list of local URLs instead of rows of the
    // source list. The files need not be in the listed folder.
    bool dropFiles(const std::vector<std::string>& paths, int before)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        data.setUrls(urls);
        const bool taken = panel->trackList()->dropMimeData(&data, Qt::CopyAction, before, 0, QModelIndex());
        QApplication::processEvents();
        return taken;
    }
    // The text on the bar, as "total of capacity", or the total alone while the capacity is
    // unknown.
    std::string capacity() const { return panel->capacityBar()->format().toStdString(); }
    bool red() const { return panel->capacityBar()->property("overCapacity").toBool(); }
};

}  // namespace

// The dropped files go in by their order in the source list, not by the order of the selection:
// {2, 0} gives a.wav before c.wav. The same file may be on the list twice.
TEST(CCdWriter, SourceRowsDroppedOnTheTrackListGoInAtTheDropRow)
{
    struct Case {
        std::vector<int> rows;
        int before;
        Strings tracks;
    };
    const Case cases[] = {
        {{2}, 1, {"1 a.wav 0:10 2", "2 c.wav 0:30 2", "3 b.wav 0:20 2"}},
        {{2, 0}, 0, {"1 a.wav 0:10 2", "2 c.wav 0:30 2", "3 a.wav 0:10 2", "4 b.wav 0:20 2"}},
        {{1}, -1, {"1 a.wav 0:10 2", "2 b.wav 0:20 2", "3 b.wav 0:20 2"}},  // below the rows: the end
    };
    for (const Case& c : cases) {
        DropFixture f;
        EXPECT_TRUE(f.dragSources(c.rows, c.before));
        EXPECT_EQ(f.tracks(), c.tracks);
        EXPECT_TRUE(f.alerts.titles().empty());
    }
}

// The drop is before row 1, so the first file would be track 2. notes.txt fails as track 2,
// take.wav then takes that number, and the missing file is reported as track 3. A bad file does
// not end the drop, and b.wav moves behind what was added.
TEST(CCdWriter, FilesFromAFileManagerAreAddedOrNamedWithTheirTrackNumber)
{
    DropFixture f;
    const std::string other = f.dir.file("elsewhere");
    std::filesystem::create_directories(other);
    const std::string take = f.wav(other, "take.wav", 5 * kSecond);
    const std::string notes = other + "/notes.txt";
    {
        std::ofstream(notes) << "not audio";
    }
    EXPECT_TRUE(f.dropFiles({notes, take, other + "/gone.wav"}, 1));
    EXPECT_EQ(f.tracks(), (Strings{"1 a.wav 0:10 2", "2 take.wav 0:05 2", "3 b.wav 0:20 2"}));
    EXPECT_EQ(
        f.alerts.titles(),
        (Strings{"Source file for track 2 (notes.txt) could not be read: it is not audio that can be read "
                 "(Format not recognised)",
                 "Source file for track 3 was not found, or could not be imported. Filename was " + other +
                     "/gone.wav"}));
    EXPECT_EQ(f.panel->trackList()->getItemText(1, Track::FilePath), take);
}

// The three ways must run into the same checks as the Add button. For each one the limit is placed
// one block below what is needed, and then the list is filled to 99 tracks.
TEST(CCdWriter, EveryWayOfAddingKeepsTheCapacityAndTrackRules)
{
    // The list holds a and b: 10 + 2 + 20 + 2 = 34 s = 2550 blocks. c, 30 whole seconds,
    // counts 2 + 31 s more.
    const struct {
        const char* what;
        std::function<void(DropFixture&)> add;
    } ways[] = {
        {"dragged source", [](DropFixture& f) { f.dragSources({2}, 0); }},
        {"file manager", [](DropFixture& f) { f.dropFiles({f.pcFolder() + "/c.wav"}, 0); }},
        {"double-click",
         [](DropFixture& f) {
             emit f.panel->waveFileTable()->doubleClicked(f.panel->waveFileList()->index(2, 0));
         }},
    };
    for (const auto& way : ways) {
        // 2550 + 2475 = 5025 blocks are needed, which is exactly 67 s or 1:07. One block less is
        // 66.99 s and is shown as 1:06.
        DropFixture f(2550 + 33 * 75 - 1);
        way.add(f);
        EXPECT_EQ(f.trackNames(), (Strings{"a.wav", "b.wav"})) << way.what;
        ASSERT_EQ(f.alerts.shown().size(), 1u) << way.what;
        EXPECT_EQ(f.alerts.shown()[0].title, "Total write size are too large.") << way.what;
        EXPECT_EQ(f.alerts.shown()[0].message, "The tracks take 1:07, the disc holds 1:06.") << way.what;
    }
    for (const auto& way : ways) {
        DropFixture f(4000000);
        // Put directly into the list, past the checks of the panel: 2 + 97 = 99 tracks. The
        // capacity of 4000000 blocks leaves the track limit as the only reason to refuse.
        for (int i = 0; i < 97; ++i)
            f.panel->trackList()->addItem(std::to_string(i + 3), "x.wav", f.pcFolder() + "/a.wav", "0:10");
        way.add(f);
        EXPECT_EQ(f.panel->trackList()->getItemCount(), 99) << way.what;
        EXPECT_EQ(f.alerts.titles(), (Strings{"Track over flow."})) << way.what;
    }
}

// Goes through real mouse events, where the test above emits the table's signal itself. The file
// must go in exactly once, although a single click comes before the double click.
TEST(CCdWriter, DoubleClickOnASourceRowAddsIt)
{
    DropFixture f;
    f.panel->resize(900, 600);
    f.panel->show();
    // The position of a cell is known only once the table has been laid out in a shown window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.panel.get()));
    QTableView* table = f.panel->waveFileTable();
    const QPoint c = table->visualRect(f.panel->waveFileList()->index(2, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, c);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, c);
    EXPECT_EQ(f.tracks(), (Strings{"1 a.wav 0:10 2", "2 b.wav 0:20 2", "3 c.wav 0:30 2"}));
    EXPECT_TRUE(f.alerts.titles().empty());
}

// The key is sent to the table, not to the panel. Backspace has another meaning in the pre-gap
// field and must not remove tracks here.
TEST(CCdWriter, DeleteKeyRemovesTheSelectedTracks)
{
    DropFixture f;
    f.add({2});
    f.selectTracks({0, 2});
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(f.panel->trackTable(), &del);
    EXPECT_EQ(f.tracks(), (Strings{"1 b.wav 0:20 2"}));
    EXPECT_EQ(f.capacity(), "0:22 of 79:57");
    // Other keys stay the table's.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(f.panel->trackTable(), &other);
    EXPECT_EQ(f.panel->trackList()->getItemCount(), 1);
}

// A keyboard user goes through the panel with Tab and Shift+Tab and through a table's
// cells with the arrows: neither list keeps the focus on Tab.
TEST(CCdWriter, TabLeavesBothListsAndTheArrowsMoveInside)
{
    DropFixture f;
    f.panel->resize(900, 600);
    f.panel->show();
    // A widget gets the keyboard focus only in the active window, so the test waits for that
    // before it sends any key.
    QApplication::setActiveWindow(f.panel.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.panel.get()));
    QTableView* sources = f.panel->waveFileTable();
    QTableView* tracks = f.panel->trackTable();
    // Puts the focus on the table, sends one key and returns the widget that has the focus then. A
    // null pointer means that the table never got the focus.
    const auto focusAfter = [](QTableView* table, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        table->setFocus();
        if (!processUntil([table] { return table->hasFocus(); }))
            return static_cast<QWidget*>(nullptr);
        QTest::keyClick(table, key, modifiers);
        return QApplication::focusWidget();
    };

    for (QTableView* table : {sources, tracks}) {
        const std::string name = table->objectName().toStdString();
        // Starting in a known cell makes it visible if Tab moved the current cell instead of the
        // focus.
        table->setCurrentIndex(table->model()->index(0, 0));
        QWidget* next = focusAfter(table, Qt::Key_Tab, Qt::NoModifier);
        EXPECT_NE(next, table) << name << ": Tab";
        EXPECT_NE(next, nullptr) << name;
        EXPECT_EQ(table->currentIndex().row(), 0) << name << ": Tab moves no cell";
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, together with the Shift modifier.
        QWidget* previous = focusAfter(table, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_NE(previous, table) << name << ": Shift+Tab";
        EXPECT_NE(previous, next) << name;

        // The arrows stay inside.
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Down);
        EXPECT_EQ(table->currentIndex().row(), 1) << name;
        EXPECT_EQ(QApplication::focusWidget(), table) << name;
    }
    // The sources lead to the buttons beside them, the tracks come after them.
    EXPECT_EQ(focusAfter(sources, Qt::Key_Tab, Qt::NoModifier), f.panel->addButton());
    EXPECT_EQ(focusAfter(tracks, Qt::Key_Backtab, Qt::ShiftModifier), f.panel->downButton());
}

// Rows dragged within the list are moved, although the drop is announced as a copy: the three
// tracks stay three. The target is counted before the move, so 3 is the end, and a.wav arrives in
// row 2, still selected. The capacity stays at 10 + 20 + 30 s and three pre-gaps.
TEST(CCdWriter, TracksDraggedInsideTheListMoveAndStaySelected)
{
    DropFixture f;
    f.add({2});
    f.selectTracks({0});
    QTableView* table = f.panel->trackTable();
    std::unique_ptr<QMimeData> data(
        f.panel->trackList()->mimeData(table->selectionModel()->selectedIndexes()));
    EXPECT_TRUE(f.panel->trackList()->dropMimeData(data.get(), Qt::CopyAction, 3, 0, QModelIndex()));
    EXPECT_EQ(f.tracks(), (Strings{"1 b.wav 0:20 2", "2 c.wav 0:30 2", "3 a.wav 0:10 2"}));
    EXPECT_EQ(f.panel->trackList()->selectedRows(*table->selectionModel()), (std::vector<int>{2}));
    EXPECT_EQ(f.capacity(), "1:06 of 79:57");
}

// The bar rounds each file up to whole seconds and adds its pre-gap. It shows the capacity only
// after the current drive's medium has been read, which the first Add brings about.
TEST(CCdWriter, CapacityBarShowsTheTotalAndTheMedium)
{
    CdPanelFixture f;
    // 38:09 and a little: 38:10 in whole seconds, and the 2 s pre-gap.
    f.wav(f.pcFolder(), "a.wav", (38 * 60 + 9) * kSecond + 1);
    f.wav(f.pcFolder(), "b.wav", 60 * kSecond);
    f.disc.addDrive("ACME", "Writer", blankCdr(359775));
    f.disc.addDrive("Other", "Writer", blankCdr(359775));
    f.disc.addDrive("Empty", "Writer", MediaInfo{});  // no disc in it
    f.open();
    f.listPc();
    QProgressBar* bar = f.panel->capacityBar();
    EXPECT_EQ(bar->format(), "0:00");  // no medium read yet
    // Adding reads the medium, so from here on the capacity is known.
    f.add({0});
    EXPECT_EQ(bar->format(), "38:12 of 79:57");
    // The bar runs from 0 to 1000: 2292 s * 75 = 171900 blocks of 359775 give 477. Past the end it
    // stays at 1000.
    EXPECT_EQ(bar->value(), 1000 * ((38 * 60 + 12) * 75) / 359775);
    EXPECT_FALSE(bar->property("overCapacity").toBool());
    const QColor normal = bar->palette().color(QPalette::Highlight);

    // Past the end (a long pre-gap, typed into the field): red, with both figures.
    f.selectTracks({0});
    // 2290 s of sound and 2500 s of pre-gap are 79:50, still 7 seconds below the limit. The next
    // digit makes it 27290 s, or 454:50.
    f.panel->preGapField()->selectAll();
    type(f.panel->preGapField(), QStringLiteral("2500"));
    EXPECT_EQ(bar->format(), "79:50 of 79:57");
    type(f.panel->preGapField(), QStringLiteral("0"));  // "25000": 6:56:40 more
    EXPECT_EQ(bar->format(), "454:50 of 79:57");
    EXPECT_TRUE(bar->property("overCapacity").toBool());
    EXPECT_EQ(bar->value(), 1000);
    EXPECT_NE(bar->palette().color(QPalette::Highlight), normal);
    EXPECT_EQ(bar->toolTip(), "The tracks take 454:50, the disc holds 79:57.");
    f.panel->preGapField()->selectAll();
    type(f.panel->preGapField(), QStringLiteral("2"));
    EXPECT_FALSE(bar->property("overCapacity").toBool());
    EXPECT_EQ(bar->palette().color(QPalette::Highlight), normal);

    // Another drive: its medium is not known until it is read.
    f.panel->cdDriveCombo()->setCurrentIndex(1);
    EXPECT_EQ(bar->format(), "38:12");
    EXPECT_FALSE(bar->property("overCapacity").toBool());
    // A drive read and found empty: the total alone too.
    f.panel->cdDriveCombo()->setCurrentIndex(2);
    // The attempt to add reads the third drive and finds no free blocks. b.wav is refused, and the
    // bar keeps the total of a.wav alone instead of comparing it with a capacity of zero.
    f.add({1});
    EXPECT_EQ(f.alerts.titles().back(), "Total write size are too large.");
    EXPECT_EQ(bar->format(), "38:12");
    EXPECT_FALSE(bar->property("overCapacity").toBool());
    f.selectTracks({0});
    f.panel->removeButton()->click();
    EXPECT_EQ(bar->format(), "0:00");
}

// The editor in the cell accepts 0 to 99, a narrower range than the pre-gap field, which takes
// 2500 in the capacity test. Both change the same value, so the capacity and the field have to
// follow the cell.
TEST(CCdWriter, PreGapIsEditedInItsCell)
{
    DropFixture f;
    f.panel->resize(900, 600);
    f.panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.panel.get()));
    QTableView* table = f.panel->trackTable();
    const QModelIndex cell = f.panel->trackList()->index(1, static_cast<int>(Track::PreGap));
    // The field shows the pre-gap of the selected track, so row 1 has to be selected for the last
    // expectation to say anything.
    f.selectTracks({1});
    const QPoint c = table->visualRect(cell).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, c);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, c);
    auto* editor = table->findChild<QSpinBox*>(QStringLiteral("preGapEditor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->minimum(), 0);
    EXPECT_EQ(editor->maximum(), 99);
    EXPECT_EQ(editor->value(), 2);
    // Without this the typed digits would be added to the 2 that is already there.
    editor->selectAll();
    QTest::keyClicks(editor, "12");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the view commits the editor's value after its key
    EXPECT_EQ(f.tracks(), (Strings{"1 a.wav 0:10 2", "2 b.wav 0:20 12"}));
    EXPECT_EQ(f.capacity(), "0:44 of 79:57");         // 10 + 2 + 20 + 12
    EXPECT_EQ(f.panel->preGapField()->text(), "12");  // the field shows the selected track's
}

// The source folder is not visible in the name column, so two files with the same name can be told
// apart by the tool tip.
TEST(CCdWriter, FileNameCellsShowTheFullPath)
{
    DropFixture f;
    const QModelIndex name = f.panel->trackList()->index(1, static_cast<int>(Track::FileName));
    EXPECT_EQ(f.panel->trackList()->data(name, Qt::ToolTipRole).toString().toStdString(),
              f.pcFolder() + "/b.wav");
}

// Puts the panel into the whole window with its other tabs and the folder tree, and draws it once.
// It checks that the parts work when combined; the details are covered by the tests on the panel
// alone.
TEST(CCdWriter, InTheMainWindowWithSomeTracks)
{
    CdPanelFixture f;
    const std::string folder = f.dir.file("Mixes");
    std::filesystem::create_directories(folder);
    const std::pair<const char*, std::uint64_t> songs[] = {{"01 Morning Light.wav", 3 * 60 + 12},
                                                           {"02 Harbour.wav", 4 * 60 + 47},
                                                           {"03 Slow Tide.wav", 5 * 60 + 3},
                                                           {"04 Lanterns.wav", 3 * 60 + 58},
                                                           {"05 Home Again.wav", 6 * 60 + 21}};
    for (const auto& [name, seconds] : songs)
        f.wav(folder, name, seconds * kSecond);
    f.disc.addDrive("HL-DT-ST", "DVDRAM GH24NSD1", blankCdr(359849));
    f.disc.addDrive("Disc image", "(CUE/BIN)", blankCdr(360000));

    FakeWorkspace workspace;
    workspace.setMedia({{"REC", f.dir.file("REC")}});
    auto* page = new CCdWriter(f.fs, f.alerts, f.disc);
    auto* importPanel = new CVekToPc(f.fs, workspace, f.alerts);
    auto* exportPanel = new CPcToVek(f.fs, workspace, f.alerts);
    MainWindow window(workspace, MainPanels{importPanel, importPanel, exportPanel, exportPanel, page, page});
    CMenu driveMedium(f.disc, f.alerts, page->currentDrive(), &window);
    QAction* command = driveMedium.addMenuCommand(window.menuBar());
    EXPECT_EQ(command->text(), QString::fromUtf8("Drive and Medium…"));
    CDirectoryTree tree("");
    window.setFolderModel(&tree, [&tree](const QModelIndex& index) { return tree.getPath(index); });
    // The panel was built without the fixture's open(), so the test itself waits for the drive
    // scan before anything is added.
    ASSERT_TRUE(processUntil([page] { return page->drivesListed(); }));

    window.tabs()->setCurrentIndex(2);
    window.resize(1100, 660);
    window.show();
    QApplication::processEvents();   // the tree's first row becomes the chosen folder
    page->waveListEnumItem(folder);  // as a folder chosen in the tree
    // The rows are selected one by one from an empty selection. Row 3 is left out, so four of the
    // five files go in.
    page->waveFileTable()->selectionModel()->clearSelection();
    for (int row : {0, 1, 2, 4})
        page->waveFileList()->selectItem(*page->waveFileTable()->selectionModel(), row, true);
    page->OnButtonTrackAdd();
    ASSERT_EQ(page->trackList()->getItemCount(), 4);
    // Row 3 of the track list gets a pre-gap of 4 s. It is selected next, so the field has to show
    // 4.
    page->trackList()->setPreGapValue(4, 3);
    page->trackList()->selectItem(*page->trackTable()->selectionModel(), 3, false);
    page->waveFileList()->selectItem(*page->waveFileTable()->selectionModel(), 3, false);
    EXPECT_EQ(page->preGapField()->text(), "4");
    EXPECT_TRUE(f.alerts.titles().empty());

    QApplication::processEvents();
    const QPixmap picture = window.grab();
    ASSERT_FALSE(picture.isNull());
    // The picture is in device pixels and the window's size is not, hence the factor.
    EXPECT_EQ(picture.size(), window.size() * picture.devicePixelRatio());
}

// At the window's default size the file names and every column's title show in full;
// every column is the user's to resize, and a width the user set stays.
TEST(CCdWriter, AtTheDefaultSizeFileNamesShowInFullAndColumnsResize)
{
    // The names differ in length, so the width of the column has to follow the longest and not the
    // first.
    CdPanelFixture f;
    const std::string folder = f.dir.file("Mixes");
    std::filesystem::create_directories(folder);
    const char* const names[] = {"01 Morning Light (final).wav", "02 Harbour.wav",
                                 "03 Slow Tide - take 2.wav", "song.wav"};
    for (const char* name : names)
        f.wav(folder, name, 200 * kSecond);
    f.disc.addDrive("HL-DT-ST", "DVDRAM GH24NSD1", blankCdr(359849));

    FakeWorkspace workspace;
    auto* page = new CCdWriter(f.fs, f.alerts, f.disc);
    auto* importPanel = new CVekToPc(f.fs, workspace, f.alerts);
    auto* exportPanel = new CPcToVek(f.fs, workspace, f.alerts);
    MainWindow window(workspace, MainPanels{importPanel, importPanel, exportPanel, exportPanel, page, page});
    ASSERT_TRUE(processUntil([page] { return page->drivesListed(); }));
    ASSERT_EQ(window.size(), QSize(1024, 700));  // the default
    window.tabs()->setCurrentIndex(2);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Chosen through the main window, so the folder reaches the panel on the path used in the
    // program.
    window.main().shouldSelectFolder(folder);
    page->waveFileTable()->selectAll();
    page->OnButtonTrackAdd();
    ASSERT_EQ(page->trackList()->getItemCount(), 4);
    QApplication::processEvents();

    // Compares the width of the column with what each cell needs, row by row. One elided text is
    // enough to fail.
    const auto shownInFull = [](QTableView* table, int column) {
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QModelIndex index = table->model()->index(row, column);
            if (table->columnWidth(column) < table->sizeHintForIndex(index).width())
                return false;
        }
        return true;
    };
    struct Table {
        QTableView* view;
        int nameColumn;
    } tables[] = {{page->waveFileTable(), static_cast<int>(CCdWriterWaveFileList::Column::FileName)},
                  {page->trackTable(), static_cast<int>(Track::FileName)}};
    for (const Table& t : tables) {
        const std::string name = t.view->objectName().toStdString();
        EXPECT_TRUE(shownInFull(t.view, t.nameColumn)) << name;
        QHeaderView* header = t.view->horizontalHeader();
        EXPECT_GE(header->sectionSize(t.nameColumn), header->sectionSizeHint(t.nameColumn)) << name;
        for (int c = 0; c < header->count(); ++c) {
            // Interactive means that the user can drag the edge. The widths are worked out by the
            // panel, so a header mode that stretches or fits the content would take that away.
            EXPECT_EQ(header->sectionResizeMode(c), QHeaderView::Interactive) << name << " column " << c;
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << name << " title of column " << c;
            // The right edge of each column lies inside the view, so the full names have not
            // pushed the other columns out of sight.
            EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c),
                      t.view->viewport()->width())
                << name << " column " << c;
        }
        EXPECT_FALSE(t.view->horizontalScrollBar()->isVisible()) << name;
    }
    // The titles (as long as the names here) show a good part, not just an ellipsis.
    QTableView* tracks = page->trackTable();
    const int title = static_cast<int>(Track::Title);
    EXPECT_GE(2 * tracks->columnWidth(title),
              tracks->sizeHintForIndex(tracks->model()->index(0, title)).width());

    // The user drags the right edge of the source table's name column 40 pixels left.
    QTableView* sources = page->waveFileTable();
    QHeaderView* header = sources->horizontalHeader();
    const int column = static_cast<int>(CCdWriterWaveFileList::Column::FileName);
    const int before = header->sectionSize(column);
    // The last pixel of the section, where the header takes hold of the edge for resizing.
    // Pressing further inside would not start a resize.
    const int edge = header->sectionViewportPosition(column) + before - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge - 20, y));
    QTest::mouseMove(header->viewport(), QPoint(edge - 40, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge - 40, y));
    const int dragged = header->sectionSize(column);
    EXPECT_LT(dragged, before);
    // Neither a new listing nor a larger window undoes it.
    window.main().shouldSelectFolder(folder);
    window.resize(1200, 760);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(header->sectionSize(column), dragged);
    EXPECT_TRUE(f.alerts.titles().empty());
}

// In a full-HD window both lists of the CD tab show every text of every column in full
// but the long paths (elided, and in the names' tool tips), the track list having the
// larger part of the width.
TEST(CCdWriter, AtFullHdEveryTextOfTheListsShowsInFull)
{
    // One name is long and one short. The title column takes its text from the file name, so it
    // needs the same room again.
    CdPanelFixture f;
    const std::string folder = f.dir.file("Mixes");
    std::filesystem::create_directories(folder);
    for (const char* name : {"01 Morning Light (final master, 2026-11-30).wav", "02 Harbour.wav"})
        f.wav(folder, name, 200 * kSecond);
    f.disc.addDrive("HL-DT-ST", "DVDRAM GH24NSD1", blankCdr(359849));

    FakeWorkspace workspace;
    auto* page = new CCdWriter(f.fs, f.alerts, f.disc);
    auto* importPanel = new CVekToPc(f.fs, workspace, f.alerts);
    auto* exportPanel = new CPcToVek(f.fs, workspace, f.alerts);
    MainWindow window(workspace, MainPanels{importPanel, importPanel, exportPanel, exportPanel, page, page});
    ASSERT_TRUE(processUntil([page] { return page->drivesListed(); }));
    window.resize(1920, 1080);
    window.tabs()->setCurrentIndex(2);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.main().shouldSelectFolder(folder);
    page->waveFileTable()->selectAll();
    page->OnButtonTrackAdd();
    ASSERT_EQ(page->trackList()->getItemCount(), 2);
    // The levels arrive as each file is measured; the columns follow them.
    ASSERT_TRUE(processUntil([page] { return page->trackList()->unmeasuredPaths().empty(); }));
    QApplication::processEvents();
    QApplication::processEvents();

    for (QTableView* table : {page->waveFileTable(), page->trackTable()}) {
        const std::string name = table->objectName().toStdString();
        QHeaderView* header = table->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << name << " title of column " << c;
            // The path is the one column that may be cut off, so only its title is checked.
            if (table == page->trackTable() && c == static_cast<int>(Track::FilePath))
                continue;
            for (int row = 0; row < table->model()->rowCount(); ++row)
                EXPECT_GE(table->columnWidth(c),
                          table->sizeHintForIndex(table->model()->index(row, c)).width())
                    << name << " row " << row << " column " << c;
        }
        EXPECT_FALSE(table->horizontalScrollBar()->isVisible()) << name;
    }
    EXPECT_GT(page->trackTable()->width(), page->waveFileTable()->width());
    EXPECT_TRUE(f.alerts.titles().empty());
}

// At the smallest size the layout is made for, every table of every tab fits its view:
// name columns take what is left and nothing needs sideways scrolling.
TEST(CCdWriter, AtTheSmallestWindowNoTableScrollsSideways)
{
    // Long texts in a small window: a folder name and a file name that cannot be shown in full.
    // The columns have to give way, as sideways scrolling would hide the ones on the right.
    CdPanelFixture f;
    const std::string folder = f.dir.file("A folder with a rather long name for the takes of the summer");
    std::filesystem::create_directories(folder);
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "tr0" + std::to_string(i) + ".wav";
        f.wav(folder, name, 60 * kSecond);
    }
    f.wav(folder, "A very long file name of a mix that goes on and on and on - final master.wav",
          60 * kSecond);
    f.disc.addDrive("HL-DT-ST", "DVDRAM GH24NSD1", blankCdr(359849));

    FakeWorkspace workspace;
    auto* page = new CCdWriter(f.fs, f.alerts, f.disc);
    auto* importPanel = new CVekToPc(f.fs, workspace, f.alerts);
    auto* exportPanel = new CPcToVek(f.fs, workspace, f.alerts);
    MainWindow window(workspace, MainPanels{importPanel, importPanel, exportPanel, exportPanel, page, page});
    ASSERT_TRUE(processUntil([page] { return page->drivesListed(); }));
    window.resize(1024, 700);
    window.show();
    window.main().shouldSelectFolder(folder);
    for (int tab = 0; tab < 3; ++tab) {
        window.tabs()->setCurrentIndex(tab);
        // Chosen again after each switch, so that the tab now in front has the folder's files to
        // show.
        window.main().shouldSelectFolder(folder);
        // The track list does not fill from a folder, so on the CD tab the files are also added.
        // Otherwise the check for rows below would fail on it.
        if (tab == 2) {
            page->waveFileTable()->selectAll();
            page->OnButtonTrackAdd();
            ASSERT_EQ(page->trackList()->getItemCount(), 4);
        }
        QApplication::processEvents();
        for (QTableView* table : window.tabs()->currentWidget()->findChildren<QTableView*>()) {
            // An empty table would fit into any width, so the check on the scroll bar counts only
            // with rows in it.
            ASSERT_GT(table->model()->rowCount(), 0) << table->objectName().toStdString();
            EXPECT_FALSE(table->horizontalScrollBar()->isVisible())
                << "tab " << tab << " " << table->objectName().toStdString();
        }
    }
    EXPECT_TRUE(f.alerts.titles().empty());
}
