#pragma once

#include "gui/shell/CRecorderPanel.h"
#include "gui/shell/CSummaryDialog.h"
#include "import/ImportJob.h"
#include "platform/Job.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;

namespace sonnelo {

class CPopupComboBox;
class CSongScanner;
class CSongView;
class Alerts;
class CAudition;
class CImportAuditionControls;
class CProgressWindow;
class FileSystem;
class Workspace;
struct SongInfo;

// The Import panel: a recorder volume and song, the song's rate and bit depth, the
// tracks that hold audio, and the import of the chosen tracks into the computer
// folder picked in the folder tree. The import runs as a job in the progress window:
// the request is read from the widgets before it starts, the summary from its report
// after it has returned.
class CVekToPc : public CRecorderPanel {
    Q_OBJECT
public:
    CVekToPc(FileSystem& fs, const Workspace& workspace, Alerts& alerts, QWidget* parent = nullptr);

    // The progress window the import runs in (the main window's).
    void setProgressWindow(CProgressWindow* window) { m_dlgProgress = window; }

    // Panel contract (the volume list is CRecorderPanel's).
    int songNameComboSetCurSel(int index) override;
    void setSelectedDirectory(const std::string& path) override;

    // What the Import button would import now, read from the widgets.
    ImportRequest currentRequest() const;
    const ImportReport& lastReport() const { return m_lastReport; }
    // How the summary's "Open Folder" opens a folder (the desktop's file manager).
    void setFolderOpener(FolderOpener opener) { m_folderOpener = std::move(opener); }
    // The summary box of the last run while it is open; null otherwise.
    CSummaryDialog* summaryDialog() const { return m_dlgSummary; }
    const std::string& selectedDirectory() const { return m_strDirectoryPath; }

    // The player Play and Stop use (not owned).
    void setAudition(CAudition* audition);
    // Play and Stop of a track; the song view connects to its slots and its playhead.
    CImportAuditionControls* auditionControls() const { return m_controlsAudition; }

    QButtonGroup* trackMatrix() const { return m_matrixTrack; }
    QButtonGroup* importModeMatrix() const { return m_matrixImportMode; }
    QPushButton* importButton() const { return m_buttonImport; }
    // The output format: item 0 "WAV 16-bit" (the default), item 1 "FLAC".
    QComboBox* formatCombo() const { return m_comboFormat; }
    // The song's format, shown as text.
    QLabel* rateField() const { return m_textFs; }
    QLabel* bitField() const { return m_textBit; }
    QLabel* outputFormatCaption() const { return m_labelOutputFormat; }
    // "A 00:01:12.500  B 00:03:40.000" for the chosen song; empty without one.
    QLabel* locatePointsText() const { return m_textLocate; }
    // Under the song: the lines of its edit list that could not be read and the entries
    // it left out; hidden when there are none.
    QLabel* editListProblemsText() const { return m_textEditList; }
    // Under the track boxes: the song's lanes, their waveforms filled in by the scanner.
    CSongView* songView() const { return m_songView; }
    CSongScanner* songScanner() const { return m_scanner; }

public slots:
    void OnButtonImport();

private:
    void showSummary(const TransferSummary& summary);
    void songSelectionChanged();
    void volumeDismissed();
    bool selChangeVekDrive() override;
    void selChangeSongName() override;
    void clearTracks();
    // The chosen song changes: its sound stops.
    void songGoes();
    // Shows the song's locate points (none: null) and offers Locate A to B by them.
    void showLocatePoints(const SongInfo* info);
    // Shows what of the song's edit list could not be read (none: null).
    void showEditListProblems(const SongInfo* info);
    // The song view follows the boxes: a box's change redraws its lane.
    void trackBoxChanged(int tag);
    void laneToggleRequested(int track);

    Alerts& m_alerts;
    std::uint8_t m_enaLocateFlg = 0;
    std::string m_strDirectoryPath;
    Job<ImportRequest, ImportReport> m_jobImport;
    ImportReport m_lastReport;
    FolderOpener m_folderOpener = desktopFolderOpener();
    QPointer<CSummaryDialog> m_dlgSummary;

    QPushButton* m_buttonImport = nullptr;
    CImportAuditionControls* m_controlsAudition = nullptr;
    QComboBox* m_comboFormat = nullptr;
    CProgressWindow* m_dlgProgress = nullptr;
    QButtonGroup* m_matrixImportMode = nullptr;
    QButtonGroup* m_matrixTrack = nullptr;
    QLabel* m_textBit = nullptr;
    QLabel* m_textFs = nullptr;
    QLabel* m_labelOutputFormat = nullptr;
    QLabel* m_labelDirectory = nullptr;
    QLabel* m_textLocate = nullptr;
    QLabel* m_textEditList = nullptr;
    QFormLayout* m_form = nullptr;
    CSongView* m_songView = nullptr;
    CSongScanner* m_scanner = nullptr;
};

}  // namespace sonnelo
