#pragma once

#include "export/ExportJob.h"
#include "gui/audition/CAuditionFeed.h"
#include "gui/shell/CRecorderPanel.h"
#include "gui/shell/CSummaryDialog.h"
#include "platform/Job.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QTableView;

namespace sonnelo {

class CLevelAnalyzer;
class CPopupComboBox;
class CWaveFileList;
class CAudition;
class CAuditionControls;
class Alerts;
class CProgressWindow;
class FileSystem;
class Workspace;

// The Export panel: the WAV files of the computer folder picked in the folder tree, the
// tracks whose track files are present, a recorder volume and a destination song (one
// of the volume's songs, the proposed new name, or a name typed by hand), and the
// export of the chosen tracks into that song. The export runs as a job in the progress
// window: the request is read from the widgets before it starts; the song list, the song
// box and the summary follow its report after it has returned. The listed files' length
// and peak are measured behind the window, so a file that clips is seen before the export.
class CPcToVek : public CRecorderPanel {
    Q_OBJECT
public:
    CPcToVek(FileSystem& fs, const Workspace& workspace, Alerts& alerts, QWidget* parent = nullptr);

    // The progress window the export runs in (the main window's).
    void setProgressWindow(CProgressWindow* window) { m_dlgProgress = window; }

    // Panel contract (the volume list is CRecorderPanel's).
    int songNameComboSetCurSel(int index) override;
    void waveListEnumItem(const std::string& path) override;

    // What the Export button would export now, read from the widgets.
    ExportRequest currentRequest() const;
    const ExportReport& lastReport() const { return m_lastReport; }
    // How the summary's "Open Folder" opens a folder (the desktop's file manager).
    void setFolderOpener(FolderOpener opener) { m_folderOpener = std::move(opener); }
    // The summary box of the last run while it is open; null otherwise.
    CSummaryDialog* summaryDialog() const { return m_dlgSummary; }
    const std::string& directoryPath() const { return m_strDirectoryPath; }
    bool newSongFlg() const { return m_newSongFlg != 0; }

    QButtonGroup* trackMatrix() const { return m_matrixTrack; }
    QPushButton* exportButton() const { return m_buttonExport; }
    CWaveFileList* waveFileList() const { return m_listWaveFile; }
    // Measures the listed files' length and peak behind the window; a new folder cancels it.
    CLevelAnalyzer* levelAnalyzer() const { return m_levels; }
    QTableView* waveFileTable() const { return m_tableWaveFile; }
    // The player Play and Stop use (not owned).
    void setAudition(CAudition* audition);
    // Play and Stop of the file selected in the table, else of the first chosen track's
    // file, as the export would write it into the song.
    CAuditionControls* auditionControls() const { return m_controlsAudition; }
    // The file Play plays now; "" when none.
    std::string fileToPlay() const;
    // Says why the last keys typed into the song box were refused; empty otherwise.
    QLabel* songNameHint() const { return m_labelSongNameHint; }

public slots:
    void OnButtonExport();

private:
    void showSummary(const TransferSummary& summary);
    // What Play plays: the file's sound at the rate of the song in the box.
    CAuditionFeed::StreamMaker auditionSource(QString& why) const;
    void songSelectionChanged();
    void songWillPopUp();
    void volumeDismissed();
    void songDismissed();
    bool selChangeVekDrive() override;
    void selChangeSong();
    void selChangeSongName() override { selChangeSong(); }
    void removeNewSongEntries();
    void updateExportButton();
    std::vector<std::string> songItems() const;
    std::string songText() const;
    void setSongText(const std::string& text);
    // The program's text for the song box, unless the user has typed a name there.
    void fillSongText(const std::string& text);
    QString typedSongName() const override { return m_strTypedSongName; }
    // After a run, on the UI thread: a new song is listed and chosen, and the song box
    // shows the song exported to.
    void showExportedSong(const ExportRequest& request, const ExportReport& report);

    Alerts& m_alerts;
    std::uint8_t m_newSongFlg = 0;
    std::string m_strDirectoryPath;
    // The track files of the folder listed, as the track boxes offer them.
    TrackFileNames m_trackFiles{};
    int m_makeSongIdx = -1;
    int m_songIdxAtPopUp = -1;
    // What the user typed into the song box, until a pick from the list or an export
    // replaces it; empty when the box holds no typing (or the user emptied it).
    QString m_strTypedSongName;
    Job<ExportRequest, ExportReport> m_jobExport;
    ExportReport m_lastReport;
    FolderOpener m_folderOpener = desktopFolderOpener();
    QPointer<CSummaryDialog> m_dlgSummary;

    QPushButton* m_buttonExport = nullptr;
    CAuditionControls* m_controlsAudition = nullptr;
    CWaveFileList* m_listWaveFile = nullptr;
    CLevelAnalyzer* m_levels = nullptr;
    QTableView* m_tableWaveFile = nullptr;
    CProgressWindow* m_dlgProgress = nullptr;
    QButtonGroup* m_matrixTrack = nullptr;
    QLabel* m_labelDirectory = nullptr;
    QLabel* m_labelSongNameHint = nullptr;
};

}  // namespace sonnelo
