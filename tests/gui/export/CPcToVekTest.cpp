#include "support/ExportFixture.h"
#include "support/FaultyFileSystem.h"
#include "support/ForgetSettings.h"
#include "support/MidRunWindow.h"
#include "support/QtTestWait.h"
#include "support/RecordingPanel.h"

#include "gui/export/CPcToVek.h"
#include "gui/shell/CProgressWindow.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/CPopupComboBox.h"
#include "gui/widgets/CWaveFileList.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../../core/audio/SndFileFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace sonnelo;
using namespace sonnelo::test;
namespace fs = std::filesystem;

namespace {

// The extra last item that the song box has while its list is open; it stands for a song still to
// be made.
const char* const kEntry = "---:(New Song)";

// Cell tag t belongs to track t + 1, so "1010" at the start means that tracks 1 and 3 are offered
// and switched on. The "?" makes a comparison fail when a cell's two states disagree.
std::string cellStates(const CPcToVek& panel)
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

std::vector<std::string> items(const QComboBox* box)
{
    std::vector<std::string> names;
    for (int i = 0; i < box->count(); ++i)
        names.push_back(box->itemText(i).toStdString());
    return names;
}

using Wave = CWaveFileList::Column;

std::string cell(const CWaveFileList& list, int row, CWaveFileList::Column column)
{
    return list.data(list.index(row, static_cast<int>(column))).toString().toStdString();
}

// An export panel linked as the application controller links it, on one volume.
struct PanelFixture : ExportFixture {
    // Within this struct fs is the member of ExportFixture, which hides the namespace alias fs
    // that the tests use.
    PanelFixture()
        : panel(fs, workspace, alerts)
    {
        // The volume is entered twice, here with its folder and in the box by name. Item 0 of the
        // box has to stand for volumes[0], so both need the same order.
        volumes = {{"REC", volumeFolder}};
        panel.setLinkValue(&vekDriveIdx, &songNameIdx);
        panel.setLinkVolumes(&volumes);
        panel.vekDriveComboAddString("REC");
    }
    void songs(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            song(name);
    }
    // Opens the song list, moves to the item at index and takes it with Return, the
    // way the pop-up does it: the list closes first, then the pick is applied.
    void pickFromSongList(int index)
    {
        CPopupComboBox* box = panel.songCombo();
        box->showPopup();
        QAbstractItemView* view = box->view();
        // This only highlights the item, as an arrow key would; the Return key below is what takes
        // it.
        view->setCurrentIndex(box->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
        // The pick is applied after the list has closed, so pending events have to run before the
        // text can be read.
        QApplication::processEvents();
    }
    std::string songText() const { return panel.songCombo()->currentText().toStdString(); }
    // Text typed or pasted into the song box.
    void type(const QString& text)
    {
        QLineEdit* edit = panel.songCombo()->lineEdit();
        // With everything selected, insert() replaces the old text and validates the result like a
        // paste. An empty text therefore clears the box.
        edit->selectAll();
        edit->insert(text);
    }

    // -1 stands for no selection. The panel writes its picks into these two through the pointers
    // it got from setLinkValue.
    int vekDriveIdx = -1;
    int songNameIdx = -1;
    std::vector<Volume> volumes;
    // Declared last because it holds pointers to the members above, which therefore outlive it.
    CPcToVek panel;
};

}  // namespace

TEST(CPcToVek, StartsWithNothingToExport)
{
    PanelFixture f;
    EXPECT_EQ(cellStates(f.panel), "0000000000000000");
    EXPECT_FALSE(f.panel.exportButton()->isEnabled());
    // Adding a volume selects none; the controller selects one.
    EXPECT_EQ(f.panel.volumeCombo()->currentIndex(), -1);
    EXPECT_EQ(f.vekDriveIdx, -1);
}

TEST(CPcToVek, ListingShowsEveryWaveFileAndOffersTheTrackFiles)
{
    PanelFixture f;
    // 2000 frames of 16-bit mono are 4000 bytes of sound, and with the 44-byte header the file is
    // shown as 4KB.
    f.trackFile(1, 2000);
    f.trackFile(3, 512, 48000, 16, 1, "TR03.WAV");
    // A name without a track number: the file is listed but lights no cell.
    f.trackFile(0, 100, 44100, 16, 2, "notes.wav");
    f.trackFile(5, 100, 22050, 24, 1, "Tr05.wav");
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.waveListEnumItem(f.sourceFolder);

    const CWaveFileList& list = *f.panel.waveFileList();
    ASSERT_EQ(list.rowCount(), 4);
    EXPECT_EQ(cell(list, 0, Wave::FileName), "notes.wav");
    EXPECT_EQ(cell(list, 0, Wave::CH), "2");
    EXPECT_EQ(cell(list, 1, Wave::FileName), "tr01.wav");
    EXPECT_EQ(cell(list, 1, Wave::FS), "44.10kHz");
    EXPECT_EQ(cell(list, 1, Wave::BIT), "16bit");
    EXPECT_EQ(cell(list, 1, Wave::CH), "1");
    EXPECT_EQ(cell(list, 1, Wave::SIZE), "4KB");  // 4044 bytes
    EXPECT_EQ(cell(list, 2, Wave::FS), "48.00kHz");
    EXPECT_EQ(cell(list, 3, Wave::FileName), "Tr05.wav");
    EXPECT_EQ(cell(list, 3, Wave::BIT), "24bit");
    EXPECT_EQ(cell(list, 0, Wave::Format), "44100 Hz 16-bit stereo WAV");
    EXPECT_EQ(cell(list, 3, Wave::Format), "22050 Hz 24-bit mono WAV");
    // Rows are sorted without regard to case, and TR03.WAV counts as track 3. Tr05.wav has a row
    // but no cell, so being listed and being offered are two separate decisions.
    EXPECT_EQ(cellStates(f.panel), "1010000000000000");
    EXPECT_TRUE(f.panel.exportButton()->isEnabled());
    EXPECT_EQ(f.panel.directoryPath(), f.sourceFolder);

    // Turning a cell off changes neither the cells' offer nor the button.
    f.panel.trackMatrix()->button(0)->setChecked(false);
    EXPECT_TRUE(f.panel.exportButton()->isEnabled());
    // The request is read from the cells at the time of the call, with index 0 for track 1. The
    // button looks only at what is listed.
    EXPECT_FALSE(f.panel.currentRequest().tracks[0]);
    EXPECT_TRUE(f.panel.currentRequest().tracks[2]);
}

TEST(CPcToVek, ListingShowsEveryAudioFileWithItsFormat)
{
    PanelFixture f;
    const std::vector<float> tone = sineFloats(4800, 2, 1000.0, 48000, 0.5);
    ASSERT_TRUE(
        writeFloatFrames(f.sourceFolder + "/tr02.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2, tone));
    ASSERT_TRUE(writeFloatFrames(f.sourceFolder + "/TR04.AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 1,
                                 std::vector<float>(tone.begin(), tone.begin() + 4800)));
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.waveListEnumItem(f.sourceFolder);

    const CWaveFileList& list = *f.panel.waveFileList();
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(cell(list, 0, Wave::FileName), "tr02.flac");
    EXPECT_EQ(cell(list, 0, Wave::FS), "48.00kHz");
    EXPECT_EQ(cell(list, 0, Wave::Format), "48000 Hz 24-bit stereo FLAC");
    EXPECT_EQ(cell(list, 1, Wave::Format), "44100 Hz 16-bit mono AIFF");
    EXPECT_EQ(list.headerData(static_cast<int>(Wave::Format), Qt::Horizontal).toString(), "Format");
    // Both files are offered although neither is WAV and one has 48000 Hz and 24 bits. Whether to
    // convert is asked only at the export.
    EXPECT_EQ(cellStates(f.panel), "0101000000000000");
}

TEST(CPcToVek, NoTrackFileOrNoVolumeLeavesExportOff)
{
    PanelFixture f;
    f.trackFile(0, 10, 44100, 16, 1, "mix.wav");
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.waveListEnumItem(f.sourceFolder);
    EXPECT_EQ(f.panel.waveFileList()->rowCount(), 1);
    EXPECT_EQ(cellStates(f.panel), "0000000000000000");
    EXPECT_FALSE(f.panel.exportButton()->isEnabled());

    // The cells light up without a volume, while the button also needs one, so the two conditions
    // show separately here.
    PanelFixture g;  // track files, but no volume selected
    g.trackFile(1);
    g.panel.waveListEnumItem(g.sourceFolder);
    EXPECT_EQ(cellStates(g.panel), "1000000000000000");
    EXPECT_FALSE(g.panel.exportButton()->isEnabled());

    // A new listing replaces the old one.
    g.panel.waveListEnumItem(g.dir.file("nowhere"));
    EXPECT_EQ(g.panel.waveFileList()->rowCount(), 0);
    EXPECT_EQ(cellStates(g.panel), "0000000000000000");
}

// The Export button follows one rule after every change, as after a folder pick: on
// with a volume selected and a track file listed.
TEST(CPcToVek, ExportButtonFollowsOneRuleAfterEveryChange)
{
    PanelFixture f;
    f.songs({"Song01", "Song02"});
    f.trackFile(1);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.waveListEnumItem(f.sourceFolder);
    ASSERT_TRUE(f.panel.exportButton()->isEnabled());

    // The steps run in order on one panel, each from the state the one before left, so a step
    // cannot be moved or removed without looking at those after it.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool enabled;
    };
    const Step steps[] = {
        {"a song pick with every box off",
         [&] {
             // The box is turned off by hand, yet the track file is still listed, and the button
             // follows the listing.
             f.panel.trackMatrix()->button(0)->setChecked(false);
             f.panel.songCombo()->setCurrentIndex(1);
         },
         true},
        {"a rescan that finds no volume", [&] { f.panel.vekDriveComboResetContent(); }, false},
        {"a song pick without a volume", [&] { f.panel.songNameComboSetCurSel(0); }, false},
        {"a rescan that finds the volume again",
         [&] {
             // Resetting the box lost the selection as well as the names, so a rescan has to add
             // the volume and then select it again.
             f.panel.vekDriveComboAddString("REC");
             f.panel.vekDriveComboSetCurSel(0);
         },
         true},
        {"a song pick", [&] { f.panel.songNameComboSetCurSel(1); }, true},
        {"the user's volume pick", [&] { f.panel.volumeCombo()->setCurrentIndex(0); }, true},
        {"no volume", [&] { f.panel.vekDriveComboSetCurSel(-1); }, false},
        {"a volume again", [&] { f.panel.vekDriveComboSetCurSel(0); }, true},
        {"a folder without track files", [&] { f.panel.waveListEnumItem(f.dir.file("nowhere")); }, false},
        {"a song pick there", [&] { f.panel.songNameComboSetCurSel(0); }, false},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(f.panel.exportButton()->isEnabled(), step.enabled) << step.what;
    }
}

TEST(CPcToVek, VolumeListsSongsAndSelectsNone)
{
    PanelFixture f;
    f.songs({"Song01", "Song02"});
    // Neither this folder nor "(System)" is a song, so the song box has to leave both out.
    fs::create_directory(f.volumeFolder + "/.Trashes");
    fs::create_directory(f.volumeFolder + "/(System)");
    // The call returns the index that is in effect afterwards, which is how a refused index shows
    // further down.
    EXPECT_EQ(f.panel.vekDriveComboSetCurSel(0), 0);
    EXPECT_EQ(f.vekDriveIdx, 0);
    EXPECT_EQ(items(f.panel.songCombo()), (std::vector<std::string>{"Song01", "Song02"}));
    // A volume set by the program selects no song, whereas a pick in the box itself goes on to the
    // first one, as the end of this test shows.
    EXPECT_EQ(f.panel.songCombo()->currentIndex(), -1);
    EXPECT_EQ(f.songText(), "");

    EXPECT_EQ(f.panel.songNameComboSetCurSel(1), 1);
    EXPECT_EQ(f.songNameIdx, 1);
    EXPECT_EQ(f.songText(), "Song02");
    // An index equal to the count changes nothing.
    EXPECT_EQ(f.panel.songNameComboSetCurSel(2), 1);
    EXPECT_EQ(f.panel.vekDriveComboSetCurSel(1), 0);

    // A user's volume pick shows the first song.
    f.panel.volumeCombo()->setCurrentIndex(-1);
    EXPECT_EQ(f.vekDriveIdx, -1);
    // The box was set to -1 before this because Qt sends no change signal when a box is given the
    // index it already has.
    f.panel.volumeCombo()->setCurrentIndex(0);
    EXPECT_EQ(f.panel.songCombo()->currentIndex(), 0);
    EXPECT_EQ(f.songNameIdx, 0);
}

// The entry exists only while the list is open: showPopup appends it and closing takes it away.
// Taking it puts a proposed name into the text and sets newSongFlg(), but leaves the song index at
// the old song, so the index alone does not tell that a new song is meant.
TEST(CPcToVek, NewSongEntryProposesTheNextName)
{
    PanelFixture f;
    f.songs({"Song01", "Song02", "Song03"});
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(1);
    ASSERT_EQ(f.songNameIdx, 1);

    CPopupComboBox* box = f.panel.songCombo();
    box->showPopup();
    EXPECT_EQ(items(box), (std::vector<std::string>{"Song01", "Song02", "Song03", kEntry}));
    EXPECT_EQ(f.songText(), "Song02") << "opening the list changes no text";
    QAbstractItemView* view = box->view();
    // Item 3 is the entry, as it follows the songs at 0 to 2.
    view->setCurrentIndex(box->model()->index(3, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();

    // The proposed number is the count of songs plus one, here 3 + 1.
    EXPECT_EQ(f.songText(), "Song04");
    EXPECT_EQ(items(box), (std::vector<std::string>{"Song01", "Song02", "Song03"}));
    EXPECT_TRUE(f.panel.newSongFlg());
    EXPECT_EQ(f.songNameIdx, 1) << "the new-song entry is no song";
}

TEST(CPcToVek, ProposalSkipsTakenNames)
{
    PanelFixture f;
    f.songs({"Song01", "Song02", "Song04"});
    f.panel.vekDriveComboSetCurSel(0);
    f.pickFromSongList(3);
    // Three songs would give Song04, which exists, so a suffix is added. The highest number plus
    // one would have given Song05 instead.
    EXPECT_EQ(f.songText(), "Song04-01");

    PanelFixture g;
    g.songs({"Song01", "Song02", "Song04", "Song04-01"});
    g.panel.vekDriveComboSetCurSel(0);
    g.pickFromSongList(4);
    // Song04-01 counts as a song as well, so there are four and the proposal is Song05, which is
    // free.
    EXPECT_EQ(g.songText(), "Song05");
}

TEST(CPcToVek, PickingASongClosesTheListWithThatSong)
{
    PanelFixture f;
    f.songs({"Song01", "Song02"});
    f.panel.vekDriveComboSetCurSel(0);
    f.pickFromSongList(1);
    // Item 1 is a song and not the entry, so this pick moves the song index and leaves the
    // new-song flag off.
    EXPECT_EQ(f.songText(), "Song02");
    EXPECT_EQ(f.songNameIdx, 1);
    EXPECT_EQ(items(f.panel.songCombo()), (std::vector<std::string>{"Song01", "Song02"}));
    EXPECT_FALSE(f.panel.newSongFlg());
}

TEST(CPcToVek, NewSongEntryOnlyUpToNinetyEightSongsAndWithAVolume)
{
    // The limit lies between these two: 98 songs lead to the proposal Song99, while 99 would need
    // a third digit, so the entry is not offered.
    for (int songs : {98, 99}) {
        PanelFixture f;
        // A plain folder counts as a song whatever it is called and even when empty, so these
        // stand in the box without any song files.
        for (int i = 1; i <= songs; ++i)
            fs::create_directory(f.volumeFolder + "/Take" + std::to_string(i));
        f.panel.vekDriveComboSetCurSel(0);
        CPopupComboBox* box = f.panel.songCombo();
        box->showPopup();
        // Songs take the indexes 0 to songs - 1, so the entry, if there is one, is at index songs.
        const bool offered = box->count() == songs + 1 && box->itemText(songs) == kEntry;
        EXPECT_EQ(offered, songs == 98) << songs;
        if (offered)
            box->setCurrentIndex(songs);
        box->hidePopup();
        QApplication::processEvents();
        EXPECT_EQ(box->count(), songs);
        if (offered) {
            EXPECT_EQ(f.songText(), "Song99");
        }
    }

    PanelFixture g;  // no volume selected
    // Without a volume there is no place for a new song, so the list opens without the entry.
    g.panel.songCombo()->showPopup();
    EXPECT_EQ(g.panel.songCombo()->count(), 0);
    g.panel.songCombo()->hidePopup();
}

TEST(CPcToVek, EntryInAnEmptyListIsNotTheText)
{
    PanelFixture f;
    // Clears whatever the fixture put on the volume, so that the song box starts with no item at
    // all.
    fs::remove_all(f.volumeFolder);
    fs::create_directories(f.volumeFolder);
    f.panel.vekDriveComboSetCurSel(0);
    f.type("Mine");
    CPopupComboBox* box = f.panel.songCombo();
    box->showPopup();
    EXPECT_EQ(items(box), (std::vector<std::string>{kEntry}));
    // Qt makes the first item added to an empty box the current one, which would put the entry's
    // text over the typed name. Opening the list must not do that.
    EXPECT_EQ(f.songText(), "Mine");
    box->setCurrentIndex(0);
    box->hidePopup();
    QApplication::processEvents();
    // No songs plus one gives Song01. The entry goes with the closing list, so the box has a text
    // but no items.
    EXPECT_EQ(f.songText(), "Song01");
    EXPECT_EQ(box->count(), 0);
}

// A pasted name that breaks the rules is refused whole: the box keeps what it had and
// the hint says why; never a modal alert.
TEST(CPcToVek, PastedNames)
{
    const std::string notAllowed = "Not allowed: \"";
    const std::string useInstead = "\" \xE2\x80\x94 use letters, digits, + - _";
    // Sixteen characters are the limit: "a" to "p" is taken and "a" to "q" is refused. The hint
    // names the refused character whole, even when it takes two bytes as é does, and for "My Song"
    // it is the space.
    struct Case {
        const char* pasted;
        const char* box;
        std::string hint;
    } cases[] = {
        {"My Song", "x", notAllowed + " " + useInstead},
        {"abcdefghijklmnopq", "x", "Too long: at most 16 characters"},
        {"abcdefghijklmnop", "abcdefghijklmnop", ""},
        {"Take_2+mix-B", "Take_2+mix-B", ""},
        {"Caf\xC3\xA9", "x", notAllowed + "\xC3\xA9" + useInstead},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        f.panel.vekDriveComboSetCurSel(0);
        // Gives the box something to keep: a refused paste leaves "x", and an accepted one
        // replaces it because type() selects everything first.
        f.type("x");
        f.type(QString::fromUtf8(c.pasted));
        EXPECT_EQ(f.songText(), c.box) << c.pasted;
        EXPECT_EQ(f.panel.songNameHint()->text().toStdString(), c.hint) << c.pasted;
        EXPECT_TRUE(f.alerts.titles().empty()) << c.pasted;
    }
}

TEST(CPcToVek, TypingRefusesAKeyAndGoesOn)
{
    PanelFixture f;
    f.panel.vekDriveComboSetCurSel(0);
    QLineEdit* edit = f.panel.songCombo()->lineEdit();
    // Each key is judged alone, so "#" is refused while the "Ab" before it stays.
    QTest::keyClicks(edit, "Ab#");
    EXPECT_EQ(f.songText(), "Ab");
    EXPECT_EQ(f.panel.songNameHint()->text().toStdString(),
              "Not allowed: \"#\" \xE2\x80\x94 use letters, digits, + - _");
    // The keys after the refused one are typed, and the hint goes with the next change.
    QTest::keyClicks(edit, "cd");
    EXPECT_EQ(f.songText(), "Abcd");
    EXPECT_EQ(f.panel.songNameHint()->text().toStdString(), "");
    // QTest knows no key for a non-ASCII character; a press with its text is what a
    // keyboard layout sends.
    QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_Eacute, QString::fromUtf8("\xC3\xA9"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_Eacute, QString::fromUtf8("\xC3\xA9"), Qt::NoModifier);
    EXPECT_EQ(f.panel.songNameHint()->text().toStdString(),
              "Not allowed: \"\xC3\xA9\" \xE2\x80\x94 use letters, digits, + - _");
    // A seventeenth character is refused visibly, not cut away later.
    QTest::keyClicks(edit, "efghijklmnopqrs");
    // The box held four characters, so of the fifteen keys the twelve from "e" to "p" fit and "q",
    // "r" and "s" are refused.
    EXPECT_EQ(f.songText(), "Abcdefghijklmnop");
    EXPECT_EQ(f.panel.songNameHint()->text().toStdString(), "Too long: at most 16 characters");
    // Deleting is a change like any other, so it takes the hint away.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(f.songText(), "Abcdefghijklmno");
    EXPECT_EQ(f.panel.songNameHint()->text().toStdString(), "");
    EXPECT_TRUE(f.alerts.titles().empty());
}

TEST(CPcToVek, ProgramTextNeverShowsTheHint)
{
    PanelFixture f;
    f.songs({"Song01"});
    f.panel.vekDriveComboSetCurSel(0);
    QTest::keyClicks(f.panel.songCombo()->lineEdit(), "a ");
    ASSERT_FALSE(f.panel.songNameHint()->text().isEmpty());
    // The shared selection leaves the typing alone, and so its hint.
    f.panel.songNameComboSetCurSel(0);
    EXPECT_EQ(f.songText(), "a");
    EXPECT_FALSE(f.panel.songNameHint()->text().isEmpty());
    // A pick puts the song's name in: the hint goes with the typing.
    f.pickFromSongList(0);
    EXPECT_EQ(f.songText(), "Song01");
    EXPECT_EQ(f.panel.songNameHint()->text().toStdString(), "");
}

TEST(CPcToVek, ExportWithoutASongNameAsksForOne)
{
    PanelFixture f;
    f.trackFile(1);
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    // This leaves the song box empty. With a track file listed the button is on all the same, so
    // the missing name has to be caught at the click.
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.waveListEnumItem(f.sourceFolder);
    f.panel.exportButton()->click();
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{"Please select song first."}));
    EXPECT_FALSE(f.panel.lastReport().checksPassed);
    EXPECT_EQ(window.progressText().toStdString(), "") << "no worker ran";
}

TEST(CPcToVek, ExportButtonMakesTheProposedSongAndListsIt)
{
    PanelFixture f;
    f.songs({"Song01", "Song03"});
    f.trackFile(1, 1000);
    f.trackFile(2, 1000);
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.waveListEnumItem(f.sourceFolder);
    // Track 2 stays listed but is left out, which is why only one file is written and the progress
    // text says 1 of 1.
    f.panel.trackMatrix()->button(1)->setChecked(false);
    // Two songs make the entry item 2 and the first proposal Song03. That name is taken, so it
    // becomes Song03-01.
    f.pickFromSongList(2);
    ASSERT_EQ(f.songText(), "Song03-01");
    // Taking the entry does not set the index, so it is given a wrong value here; the 2 expected
    // later must come from the export.
    f.songNameIdx = 0;

    f.alerts.answerNext(1);  // OK to the new song
    f.panel.exportButton()->click();
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{"Create new song. Are you ok?"}));
    ASSERT_TRUE(f.panel.lastReport().allCopied());
    EXPECT_TRUE(fs::exists(f.songFile("vek80001.wav", "Song03-01")));
    EXPECT_FALSE(fs::exists(f.songFile("vek80002.wav", "Song03-01")));
    // Listed again from the worker, through the UI thread.
    EXPECT_EQ(items(f.panel.songCombo()), (std::vector<std::string>{"Song01", "Song03", "Song03-01"}));
    EXPECT_EQ(f.songNameIdx, 2);
    EXPECT_EQ(f.songText(), "Song03-01");
    EXPECT_EQ(window.progressText().toStdString(), "PC to VEK");
    EXPECT_EQ(window.optionalText().toStdString(), "Track 1 of 1 (tr01.wav)");
    EXPECT_EQ(window.windowTitle(), "Exporting to the recorder");
    // The progress window has closed by the time the click returns, though its last texts can
    // still be read.
    EXPECT_FALSE(window.isVisible());

    // Again into the song now listed: the event goes after the first.
    f.alerts.answerNext(1);
    // The song exists now, so the question is about overwriting. In spite of that word the earlier
    // event stays, and the song ends with two entry lines.
    f.panel.exportButton()->click();
    EXPECT_EQ(f.alerts.titles().back(), "Overwrite this song?");
    EXPECT_TRUE(f.panel.lastReport().allCopied());
    EXPECT_EQ(f.entryLines("Song03-01").size(), 2u);
}

TEST(CPcToVek, WorkerGetsTheWidgetsCopiedBeforeItStarts)
{
    PanelFixture f;
    f.songs({"Song01"});
    f.trackFile(2, 100);
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);
    f.panel.waveListEnumItem(f.sourceFolder);
    // This needs no run: the request is a copy of what the widgets say now. Track 2 is at index 1.
    const ExportRequest request = f.panel.currentRequest();
    EXPECT_EQ(request.song.volumeFolder(), f.volumeFolder);
    EXPECT_EQ(request.song.name(), "Song01");
    EXPECT_EQ(request.sourceFolder, f.sourceFolder);
    EXPECT_TRUE(request.tracks[1]);

    // Cancel to the question: nothing is written, the song box keeps its name.
    f.panel.exportButton()->click();
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{"Overwrite this song?"}));
    EXPECT_TRUE(f.panel.lastReport().declined);
    EXPECT_EQ(f.songText(), "Song01");
}

// Into an existing song nothing is replaced: the question says what is added and
// what it plays over, for the tracks as they are ticked.
TEST(CPcToVek, QuestionBeforeAnExistingSongSaysWhatIsAdded)
{
    PanelFixture f;
    f.songs({"Band"});
    for (int track = 1; track <= 4; ++track)
        f.trackFile(track, 100);
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);
    f.panel.waveListEnumItem(f.sourceFolder);
    f.panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.panel));

    f.panel.exportButton()->click();  // Cancel
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    EXPECT_EQ(f.alerts.shown()[0].title, "Overwrite this song?");
    EXPECT_EQ(f.alerts.shown()[0].message,
              "song name : Band\n4 tracks are added to Band; their events start at 0:00, on tracks that hold "
              "nothing yet.");

    f.alerts.clear();
    QTest::mouseClick(f.panel.trackMatrix()->button(1), Qt::LeftButton);
    f.panel.exportButton()->click();
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    EXPECT_EQ(f.alerts.shown()[0].message,
              "song name : Band\n3 tracks are added to Band; their events start at 0:00, on tracks that hold "
              "nothing yet.");

    f.alerts.clear();
    for (int tag : {0, 3})
        QTest::mouseClick(f.panel.trackMatrix()->button(tag), Qt::LeftButton);
    f.alerts.answerNext(1);  // OK
    f.panel.exportButton()->click();
    ASSERT_FALSE(f.alerts.shown().empty());
    EXPECT_EQ(
        f.alerts.shown()[0].message,
        "song name : Band\n1 track is added to Band; its event starts at 0:00, on a track that holds nothing "
        "yet.");
    // What it said: one new file and its event at the start, the song's own left as they were.
    ASSERT_TRUE(f.panel.lastReport().allCopied());
    AdlBuilder tc;
    EXPECT_EQ(f.entryLines("Band"), (std::vector<std::string>{AdlBuilder::entryLine(
                                        1, 3, "vek80001.wav", tc.tcf(0), tc.tcf(0), tc.tcf(100))}));
}

TEST(CPcToVek, ExportUsesTheWidgetsAsTheyWereWhenItStarted)
{
    PanelFixture f;
    f.songs({"Song01", "Song02"});
    f.trackFile(1, 1000);
    f.trackFile(2, 1000);
    const std::string emptyFolder = (f.dir.path() / "empty").string();
    fs::create_directories(emptyFolder);
    // Once the run has begun, before the worker starts and while the job runs, every
    // widget the request comes from is changed.
    MidRunWindow window(
        [&] {
            f.panel.trackMatrix()->button(1)->setChecked(false);
            f.panel.songCombo()->setEditText("Song02");
        },
        [&] { f.panel.waveListEnumItem(emptyFolder); });
    f.panel.setProgressWindow(&window);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);
    f.panel.waveListEnumItem(f.sourceFolder);

    f.alerts.answerNext(1);  // OK to "Overwrite this song?"
    f.panel.exportButton()->click();

    // Without this check the test would also pass if the changes had never been made.
    ASSERT_TRUE(window.stepsRan());
    // The widgets do show the changes made during the run, so the result below can only rest on
    // the copied request.
    EXPECT_EQ(f.panel.directoryPath(), emptyFolder);
    EXPECT_FALSE(f.panel.trackMatrix()->button(1)->isChecked());
    // The job went on with the request copied at the click: both tracks into Song01.
    EXPECT_TRUE(f.panel.lastReport().allCopied());
    EXPECT_EQ(f.panel.lastReport().tracks.size(), 2u);
    EXPECT_EQ(f.entryLines("Song01").size(), 2u);
    EXPECT_TRUE(f.entryLines("Song02").empty());
    // The box said "Song02" in the middle of the run, so the end of the export has to set the text
    // back.
    EXPECT_EQ(f.songText(), "Song01") << "the box names the song exported to";
}

TEST(CPcToVek, AsksOnceBeforeConvertingAndConvertsOnlyWhenTold)
{
    PanelFixture f;
    f.songs({"Song01"});
    ASSERT_TRUE(writeFloatFrames(f.sourceFolder + "/tr02.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 1,
                                 sineFloats(4800, 1, 1000.0, 48000, 0.5)));
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);
    f.panel.waveListEnumItem(f.sourceFolder);
    EXPECT_EQ(cellStates(f.panel), "0100000000000000");

    // Cancel (the default): the question was the one box; nothing written, no summary.
    f.panel.exportButton()->click();
    ASSERT_EQ(f.alerts.titles(), (std::vector<std::string>{"Convert these files?"}));
    EXPECT_EQ(f.alerts.shown()[0].message, "tr02.flac: 48000 Hz 24-bit \u2192 44100 Hz 16-bit");
    EXPECT_EQ(f.alerts.shown()[0].buttons, (std::vector<std::string>{"Cancel", "Convert"}));
    EXPECT_TRUE(f.entryLines("Song01").empty());
    EXPECT_EQ(f.panel.summaryDialog(), nullptr);

    f.alerts.clear();
    f.alerts.answerNext(1);  // Convert
    f.alerts.answerNext(1);  // OK to overwriting the song
    f.panel.exportButton()->click();
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{"Convert these files?", "Overwrite this song?"}));
    EXPECT_TRUE(f.panel.lastReport().allCopied());
    EXPECT_EQ(f.entryLines("Song01").size(), 1u);
}

// A track that fails while the export runs is said once: in the summary, with the
// system's reason, not in a box of its own before it.
TEST(CPcToVek, AFailureDuringTheRunIsSaidOnceInTheSummary)
{
    bool reached = false;
    for (int n = 1; n <= 12 && !reached; ++n) {
        PanelFixture f;
        f.songs({"Song01"});
        f.trackFile(1, 1000);
        f.trackFile(2, 1000);
        CProgressWindow window;
        f.panel.setProgressWindow(&window);
        f.panel.vekDriveComboSetCurSel(0);
        f.panel.songNameComboSetCurSel(0);
        f.panel.waveListEnumItem(f.sourceFolder);
        f.alerts.answerNext(1);  // OK to the song's question
        {
            ScopedFault fault(Op::Open, n, EIO, "/tr02.wav");
            f.panel.exportButton()->click();
        }
        const ExportReport& report = f.panel.lastReport();
        if (!report.checksPassed || report.allCopied())
            continue;  // the checks met the fault, or it was never reached
        reached = true;
        EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{"Overwrite this song?"}));
        CSummaryDialog* box = f.panel.summaryDialog();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->text().toStdString(), "1 track exported to Song01 on REC");
        const std::string lines = box->informativeText().toStdString();
        EXPECT_NE(lines.find("Track 2:"), std::string::npos) << lines;
        EXPECT_NE(lines.find("Input/output error"), std::string::npos) << lines;
    }
    EXPECT_TRUE(reached) << "no open of tr02.wav after the checks";
}

// A volume too full for the export is named, with both sizes in MB, before the
// recorder's own numbers.
TEST(CPcToVek, AFullVolumeIsNamedWithTheSizesInMegabytes)
{
    PanelFixture f;
    f.songs({"Song01"});
    f.trackFile(1, 1000);
    f.trackFile(2, 1000);
    // Allocation units of 160 MB: two recorder files and the edit list take 480 MB.
    f.workspace.setFragmentBytes(160000000);
    f.workspace.setFreeBytes(f.volumeFolder, 120400000);
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);
    f.panel.waveListEnumItem(f.sourceFolder);
    f.panel.exportButton()->click();

    ASSERT_EQ(f.alerts.shown().size(), 1u);
    const std::string title = f.alerts.shown()[0].title;
    const std::string first = "REC has 120 MB free; this export needs 480 MB.\r\n";
    EXPECT_EQ(title.substr(0, first.size()), first) << title;
    EXPECT_EQ(title.substr(first.size(), 16), "File too large !") << title;
    EXPECT_EQ(f.panel.summaryDialog(), nullptr);
    EXPECT_FALSE(fs::exists(f.songFile("vek80001.wav")));
}

TEST(CPcToVek, UnreadableAdlAlertSaysWhy)
{
    PanelFixture f;
    f.songs({"Song01"});
    // Replaces the song's ADL file with one that has the outer section and a version but no
    // project, so it opens and then fails to parse.
    std::ofstream(f.songFile("Song01.adl"), std::ios::binary)
        << "<ADL>\r\n<VERSION>\r\n</VERSION>\r\n</ADL>\r\n";
    f.trackFile(1, 100);
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);
    f.panel.waveListEnumItem(f.sourceFolder);

    f.alerts.answerNext(1);  // OK to overwriting the song, never asked: the check comes first
    f.panel.exportButton()->click();
    ASSERT_EQ(f.alerts.titles(), (std::vector<std::string>{"Can't open adl file."}));
    EXPECT_EQ(f.alerts.shown()[0].message, "no <PROJECT> section");
    EXPECT_FALSE(f.panel.lastReport().checksPassed);
    // The check runs before any copying, so no track file is left behind in the song.
    EXPECT_FALSE(std::filesystem::exists(f.songFile("vek80001.wav")));
}

TEST(CPcToVek, NewSongNameBeingTypedSurvivesAChangeOnTheVolume)
{
    PanelFixture f;
    f.panel.show();
    f.panel.vekDriveComboSetCurSel(0);
    f.type("Mine");
    // Compared with the count before, so the test does not depend on how many songs the fixture's
    // volume starts with.
    const int listed = f.panel.songCombo()->count();
    fs::create_directory(f.volumeFolder + "/Take9");
    // Called directly, so the test need not wait for a folder watcher. The songs are listed again,
    // and the text, which matches none of them, has to stay.
    f.panel.volumeFolderChanged();
    EXPECT_EQ(f.panel.songCombo()->count(), listed + 1);
    EXPECT_EQ(f.songText(), "Mine");
    EXPECT_TRUE(f.alerts.shown().empty());
}

namespace {

// A page of the window that only records what reaches it.
class QuietPage : public QWidget, public RecordingPanel {
public:
    QuietPage(const std::string& name, std::vector<std::string>& log)
        : RecordingPanel(name, log)
    { }
};

// The export panel on its tab of the main window, which hands it every mount change.
struct WindowFixture : ExportFixture {
    WindowFixture()
    {
        forgetSettings();
        song("Song01");
        song("Song02");
        panel = new CPcToVek(fs, workspace, alerts);
        auto* import = new QuietPage("import", log);
        auto* cd = new QuietPage("cd", log);
        window = std::make_unique<MainWindow>(workspace, MainPanels{import, import, panel, panel, cd, cd});
        window->tabs()->setCurrentIndex(1);
        mount({{"REC", volumeFolder}});
    }
    void mount(std::vector<Volume> media)
    {
        workspace.setMedia(std::move(media));
        window->mountsChanged();
    }
    std::string songText() const { return panel->songCombo()->currentText().toStdString(); }
    // The user's keys: select everything in the box, then type.
    void typeOver(const char* text)
    {
        QLineEdit* edit = panel->songCombo()->lineEdit();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (*text)
            QTest::keyClicks(edit, text);
        else
            QTest::keyClick(edit, Qt::Key_Backspace);
    }

    std::vector<std::string> log;
    CPcToVek* panel = nullptr;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

// Disks come and go while the user types the name of the song to export to: a name the
// user typed stays; a box the user has not touched, or has emptied, follows the volume.
TEST(CPcToVek, AMountChangeKeepsTheSongNameTheUserTyped)
{
    WindowFixture f;
    ASSERT_EQ(f.songText(), "Song01");
    f.typeOver("Mine");
    ASSERT_EQ(f.songText(), "Mine");
    const std::string stick = f.dir.file("STICK");
    fs::create_directories(stick);

    f.mount({{"REC", f.volumeFolder}, {"STICK", stick}});
    EXPECT_EQ(f.songText(), "Mine");
    EXPECT_EQ(f.panel->currentRequest().song.name(), "Mine");
    f.mount({{"STICK", stick}, {"REC", f.volumeFolder}});  // the recorder's place changes too
    EXPECT_EQ(f.songText(), "Mine");
    EXPECT_EQ(f.panel->volumeCombo()->currentText().toStdString(), "REC");
    // Songs added on the disk meanwhile: the list follows, the name stays.
    fs::create_directory(f.volumeFolder + "/Song03");
    f.panel->volumeFolderChanged();
    EXPECT_EQ(f.panel->songCombo()->count(), 3);
    EXPECT_EQ(f.songText(), "Mine");
    // Going to another tab and back keeps it as well.
    f.window->tabs()->setCurrentIndex(0);
    f.window->tabs()->setCurrentIndex(1);
    EXPECT_EQ(f.songText(), "Mine");

    // Emptied by the user: the volume's song fills it again.
    f.typeOver("");
    ASSERT_EQ(f.songText(), "");
    f.mount({{"REC", f.volumeFolder}});
    EXPECT_EQ(f.songText(), "Song01");

    // A song picked from the list is no typing: it follows the volume again.
    f.typeOver("Other");
    f.panel->songCombo()->showPopup();
    QAbstractItemView* view = f.panel->songCombo()->view();
    view->setCurrentIndex(f.panel->songCombo()->model()->index(1, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(f.songText(), "Song02");
    f.mount({{"REC", f.volumeFolder}, {"STICK", stick}});
    EXPECT_EQ(f.songText(), "Song02");
    EXPECT_TRUE(f.alerts.shown().empty());
}

// Opening the song list and closing it without a pick leaves a typed name as it was.
TEST(CPcToVek, ClosingTheSongListWithoutAPickKeepsTheTypedName)
{
    for (bool overAListedSong : {false, true}) {
        PanelFixture f;
        f.songs({"Song01", "Song02"});
        f.panel.vekDriveComboSetCurSel(0);
        if (overAListedSong)
            f.panel.songNameComboSetCurSel(1);
        QTest::keyClicks(f.panel.songCombo()->lineEdit(), "Mine");
        const std::string typed = f.songText();
        CPopupComboBox* box = f.panel.songCombo();
        box->showPopup();
        QTest::keyClick(box->view(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(f.songText(), typed) << overAListedSong;
        EXPECT_EQ(items(box), (std::vector<std::string>{"Song01", "Song02"}));
    }
}

TEST(CPcToVek, TabGoesThroughTheTrackBoxesThenTheRecorderBoxes)
{
    PanelFixture f;
    // All sixteen tracks get a file because Tab skips disabled widgets, and a cell is enabled only
    // when its track is offered.
    for (int track = 1; track <= 16; ++track)
        f.trackFile(track, 10);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.waveListEnumItem(f.sourceFolder);
    f.panel.show();
    // A widget has keyboard focus only in the active window, so the test waits for that before it
    // sends keys.
    QApplication::setActiveWindow(&f.panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.panel));
    f.panel.trackMatrix()->button(0)->setFocus();
    ASSERT_TRUE(processUntil([&] { return f.panel.trackMatrix()->button(0)->hasFocus(); }));

    std::vector<QWidget*> visited{QApplication::focusWidget()};
    // From the first box, 15 presses reach the last one and 3 more go to volume, song and Export,
    // which makes 19 stops with the start.
    for (int i = 0; i < 18; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    std::vector<QWidget*> expected;
    for (int tag = 0; tag < 16; ++tag)
        expected.push_back(f.panel.trackMatrix()->button(tag));
    expected.push_back(f.panel.volumeCombo());
    expected.push_back(f.panel.songCombo());
    expected.push_back(f.panel.exportButton());
    EXPECT_EQ(visited, expected);

    // Space switches the box off, so the keyboard can reach the boxes and change them too.
    QTest::keyClick(f.panel.trackMatrix()->button(0), Qt::Key_Space);
    EXPECT_FALSE(f.panel.currentRequest().tracks[0]);
}

TEST(CPcToVek, ExportEndsWithASummaryNamingTheSongAndOpeningItsFolder)
{
    PanelFixture f;
    f.songs({"Song01"});
    f.trackFile(1, 1000);
    f.trackFile(2, 1000);
    f.trackFile(3, 1000);
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    std::vector<std::string> opened;
    f.panel.setFolderOpener([&](const std::string& folder) {
        opened.push_back(folder);
        return true;
    });
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.songNameComboSetCurSel(0);
    f.panel.waveListEnumItem(f.sourceFolder);

    f.alerts.answerNext(1);  // OK to overwriting the song
    f.panel.exportButton()->click();
    ASSERT_TRUE(f.panel.lastReport().allCopied());
    CSummaryDialog* box = f.panel.summaryDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), "3 tracks exported to Song01 on REC");
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(box->informativeText().toStdString(), "");
    ASSERT_NE(box->openFolderButton(), nullptr);
    box->openFolderButton()->click();
    EXPECT_EQ(opened, std::vector<std::string>{f.songFolder()});

    // A refused export has said why in its alert: no summary follows it.
    box->close();
    QApplication::processEvents();
    f.alerts.answerNext(0);  // Cancel to overwriting the song
    f.panel.exportButton()->click();
    ASSERT_TRUE(f.panel.lastReport().declined);
    EXPECT_EQ(f.panel.summaryDialog(), nullptr);
}

// A FIFO with no writer would hold a blocking open for ever: picking such a song and
// exporting into it returns, with the refusal.
TEST(CPcToVek, SongWhoseFilesAreFifosIsRefusedWithoutHanging)
{
    PanelFixture f;
    f.song("Song01");
    // This song's ADL refers to vek80001.wav, but the fixture makes no such file, so the name is
    // still free for the FIFO below.
    f.song("Song02", AdlBuilder().cut(1, 1, "vek80001.wav", 0, 0, 100));
    f.trackFile(1, 100);
    // mkfifo fails when the name exists, so the regular ADL file has to go first.
    fs::remove(f.songFile("Song01.adl"));
    ASSERT_EQ(::mkfifo(f.songFile("Song01.adl").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(f.songFile("vek80001.wav", "Song02").c_str(), 0644), 0);
    CProgressWindow window;
    f.panel.setProgressWindow(&window);
    f.panel.vekDriveComboSetCurSel(0);
    f.panel.waveListEnumItem(f.sourceFolder);

    // The ADL file a FIFO: the export stops at its check and says why; no summary.
    f.pickFromSongList(0);
    ASSERT_EQ(f.songText(), "Song01");
    f.panel.exportButton()->click();
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    EXPECT_EQ(f.alerts.shown()[0].message, "file : " + f.songFile("Song01.adl") + "\nnot a regular file");
    EXPECT_EQ(f.panel.summaryDialog(), nullptr);
    // The export stopped before it copied anything, so the track never reached this song.
    EXPECT_FALSE(fs::exists(f.songFile("vek80001.wav")));

    // A FIFO under the name of the song's first WAV file: never opened, its name is
    // taken, and the track goes in beside it.
    f.alerts.clear();
    f.pickFromSongList(1);
    ASSERT_EQ(f.songText(), "Song02");
    f.alerts.answerNext(1);  // OK to overwriting the song
    f.panel.exportButton()->click();
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{"Overwrite this song?"}));
    ASSERT_TRUE(f.panel.lastReport().allCopied());
    // The FIFO holds number 1, so the new track gets the next one. It is counted as a file by its
    // name alone, without being opened.
    EXPECT_EQ(f.panel.lastReport().tracks[0].fileName, "vek80002.wav");
    // It is still a FIFO, so the export neither replaced it nor wrote into it.
    EXPECT_TRUE(fs::is_fifo(f.songFile("vek80001.wav", "Song02")));
    ASSERT_NE(f.panel.summaryDialog(), nullptr);
    EXPECT_EQ(f.panel.summaryDialog()->text().toStdString(), "1 track exported to Song02 on REC");
}
