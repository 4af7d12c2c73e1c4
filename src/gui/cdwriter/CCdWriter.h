#pragma once

#include "cd/CdCurrentDrive.h"
#include "gui/shell/CRecorderPanel.h"
#include "gui/shell/CWorkerThread.h"
#include "platform/DiscRecording.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QItemSelectionModel;
class QLabel;
class QLineEdit;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;

namespace sonnelo {

class CPopupComboBox;
class Alerts;
class CCdWriterTrackList;
class CCdWriterWaveFileList;
class CDiscProgressDialog;
class FileSystem;

// The CD Writer panel: the source of the WAV files (a computer folder, or the "2mix"
// folder of a recorder song), the usable files there, the disc's track list with its
// pre-gaps, the CD drive and the burn.
//
// Every call of the disc-recording service that may block (the drive scan, the medium
// in the drive, a burn) runs off the UI thread: the scan once at start, the others
// under the panel's CDiscProgressDialog.
class CCdWriter : public CRecorderPanel {
    Q_OBJECT
public:
    // Asks where the image of the "Disc image (CUE/BIN)" drive goes: the NAME.cue
    // path, starting from the suggested one; empty when the user cancelled.
    using CuePathChooser = std::function<std::string(const std::string& suggested)>;

    CCdWriter(FileSystem& fs, Alerts& alerts, DiscRecording& disc, QWidget* parent = nullptr);
    ~CCdWriter() override;

    // Panel contract (the volume list is CRecorderPanel's).
    int songNameComboSetCurSel(int index) override;
    void waveListEnumItem(const std::string& path) override;

    // The save dialog of the image drive (a QFileDialog unless replaced).
    void setCuePathChooser(CuePathChooser chooser);

    // The current CD drive, for the drive and medium panel.
    const CdCurrentDrive& currentDrive() const { return g_devDrive; }
    // The drive scan has ended and the CD drive list is filled.
    bool drivesListed() const { return m_drivesListedFlg; }
    int driveIdx() const { return m_driveIdx; }
    int driveLocate() const { return m_driveLocate; }
    const std::string& pcDirectoryPath() const { return m_strPcDirectoryPath; }
    const std::string& vekDirectoryPath() const { return m_strVekDirectoryPath; }

    QRadioButton* locatePcButton() const { return m_buttonLocatePC; }
    QRadioButton* locateVekButton() const { return m_buttonLocateVEK; }
    QLabel* vekDriveCaption() const { return m_textVekDrive; }
    QLabel* songNameCaption() const { return m_textSongName; }
    QLabel* driveProblemLabel() const { return m_textDriveProblem; }
    CPopupComboBox* volumeCombo() const { return m_comboVekDrive; }
    CPopupComboBox* cdDriveCombo() const { return m_comboCdDrive; }
    CCdWriterWaveFileList* waveFileList() const { return m_listWaveFile; }
    CCdWriterTrackList* trackList() const { return m_listAudioTrack; }
    QTableView* waveFileTable() const { return m_tableWaveFile; }
    QTableView* trackTable() const { return m_tableAudioTrack; }
    QPushButton* addButton() const { return m_buttonTrackAdd; }
    QPushButton* removeButton() const { return m_buttonTrackRemove; }
    QPushButton* upButton() const { return m_buttonTrackUp; }
    QPushButton* downButton() const { return m_buttonTrackDown; }
    QPushButton* burnButton() const { return m_buttonBurn; }
    QLineEdit* preGapField() const { return m_textPreGap; }
    QLineEdit* discTitleField() const { return m_textDiscTitle; }
    QLineEdit* discPerformerField() const { return m_textDiscPerformer; }
    QCheckBox* simulateBox() const { return m_checkSimulate; }
    CDiscProgressDialog* progressDialog() const { return m_dlgDiscProgress; }
    // Under the track list: the tracks' total, and the medium's size once it is known.
    QProgressBar* capacityBar() const { return m_barCapacity; }

public slots:
    void OnRadioDrivePC();
    void OnRadioDriveVEK();
    void OnButtonTrackAdd();
    void OnButtonTrackRemove();
    void OnButtonTrackMoveUp();
    void OnButtonTrackMoveDown();
    void OnButtonBurn();

protected:
    // The Delete key in the track table removes the selected tracks.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A file to become a track: its name as listed, and its path.
    struct TrackFile {
        std::string name;
        std::string path;
    };
    // Adds the files in order before the track row `at` (the count: at the end), under
    // the capacity and track-count rules, measuring the list as it stands; a file the
    // service cannot use is reported with the number it would have had and skipped.
    void addTrackFiles(const std::vector<TrackFile>& files, int at);
    void sourcesDropped(const QStringList& names, int row);
    void filesDropped(const QStringList& paths, int row);
    void sourceDoubleClicked(const QModelIndex& index);
    void updateCapacity();
    // The steps of construction, in order.
    void buildControls();
    void buildTables();
    void layOutPage();
    void wireSignals();
    void awakeFromNib();
    void startDriveScan();
    void listDrives();
    void cdDriveSelectionChanged(int index);
    void songSelectionChanged();
    void volumeDismissed();
    bool selChangeVekDrive() override;
    void selChangeSongName() override;
    void cwWaveListEnumItem();
    // The recorder source is the selected song's folder at every change of volume or
    // song; listed again when that is the source shown.
    void followRecorderSelection();
    void setSourceControls();
    void preGapEdited(const QString& text);
    void tableViewSelectionDidChange();
    void updateTrackButtons();
    // The tables' own selections, which the lists' selection queries read.
    QItemSelectionModel& trackSelection() const;
    QItemSelectionModel& waveSelection() const;
    std::string selectedSongFolder() const;
    std::string sourceFolder() const;
    // The medium in the drive, asked off the UI thread.
    ResultOf<MediaInfo> askMedium(int drive);
    std::string chooseImagePath();
    std::string defaultCuePath(const std::string& suggested);

    Alerts& m_alerts;
    DiscRecording& m_disc;

    int m_driveLocate = 0;  // 1: the recorder song's "2mix" folder; 0: the computer folder
    int m_driveIdx = -1;
    std::vector<DiscDrive> m_arrayDrive;
    CdCurrentDrive g_devDrive;
    std::string m_strPcDirectoryPath;
    std::string m_strVekDirectoryPath;
    bool m_drivesListedFlg = false;
    bool m_preGapFieldTypingFlg = false;  // the field's text is spreading to the tracks
    // Written by the scan thread, read once it has been joined.
    std::vector<DiscDrive> m_arrayScannedDrive;
    std::string m_strScanProblem;
    CWorkerThread m_threadScan{this};
    CuePathChooser m_chooseCuePath;
    // The medium last read in the current drive; none before the first read.
    std::optional<MediaInfo> m_mediaInfo;
    // Each added file's length in blocks, as the service measured it when it was added.
    std::map<std::string, std::uint64_t> m_mapLengthBlocks;

    QRadioButton* m_buttonLocatePC = nullptr;
    QRadioButton* m_buttonLocateVEK = nullptr;
    QPushButton* m_buttonTrackRemove = nullptr;
    QPushButton* m_buttonTrackAdd = nullptr;
    QPushButton* m_buttonTrackUp = nullptr;
    QPushButton* m_buttonTrackDown = nullptr;
    QPushButton* m_buttonBurn = nullptr;
    QLabel* m_textVekDrive = nullptr;
    QLabel* m_textSongName = nullptr;
    QLabel* m_textSourceFolder = nullptr;
    QLabel* m_textDriveProblem = nullptr;
    QLineEdit* m_textPreGap = nullptr;
    QLineEdit* m_textDiscTitle = nullptr;  // CD-TEXT of the disc
    QLineEdit* m_textDiscPerformer = nullptr;
    QCheckBox* m_checkSimulate = nullptr;  // burn with the laser off; an image is checked, not written
    CPopupComboBox* m_comboCdDrive = nullptr;
    CCdWriterTrackList* m_listAudioTrack = nullptr;
    CCdWriterWaveFileList* m_listWaveFile = nullptr;
    QTableView* m_tableAudioTrack = nullptr;
    QTableView* m_tableWaveFile = nullptr;
    CDiscProgressDialog* m_dlgDiscProgress = nullptr;
    QProgressBar* m_barCapacity = nullptr;
};

}  // namespace sonnelo
