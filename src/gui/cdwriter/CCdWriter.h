#pragma once

#include "cd/CdCurrentDrive.h"
#include "gui/shell/CRecorderPanel.h"
#include "platform/DiscRecording.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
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
class CAudition;
class CAuditionControls;
class CCdDriveChooser;
class CCdSourceChooser;
class CCdTrackEditor;
class CCdTrackLevels;
class CCdWriterTrackList;
class CCdWriterWaveFileList;
class CDiscProgressDialog;
class FileSystem;
struct CdTrackFile;

// The CD Writer panel: the source of the audio files (CCdSourceChooser: a computer
// folder, or the "2mix" folder of a recorder song), the disc's track list with its
// pre-gaps (CCdTrackEditor), the CD drive and its medium (CCdDriveChooser), and the
// burn. This class lays the parts out, wires them, and burns.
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
    const CdCurrentDrive& currentDrive() const;
    // The drive scan has ended and the CD drive list is filled.
    bool drivesListed() const;
    int driveIdx() const;
    int driveLocate() const;
    const std::string& pcDirectoryPath() const;
    const std::string& vekDirectoryPath() const;

    QRadioButton* locatePcButton() const;
    QRadioButton* locateVekButton() const;
    QLabel* vekDriveCaption() const;
    QLabel* songNameCaption() const;
    QLabel* driveProblemLabel() const;
    CPopupComboBox* volumeCombo() const { return m_comboVekDrive; }
    CPopupComboBox* cdDriveCombo() const;
    CCdWriterWaveFileList* waveFileList() const;
    CCdWriterTrackList* trackList() const { return m_listAudioTrack; }
    QTableView* waveFileTable() const;
    QTableView* trackTable() const;
    QPushButton* addButton() const;
    QPushButton* removeButton() const;
    QPushButton* upButton() const;
    QPushButton* downButton() const;
    QPushButton* burnButton() const { return m_buttonBurn; }
    // The player Play and Stop use (not owned).
    void setAudition(CAudition* audition);
    // Play and Stop of the selected track, as the disc will have it.
    CAuditionControls* auditionControls() const { return m_controlsAudition; }
    QLineEdit* preGapField() const;
    QLineEdit* discTitleField() const { return m_textDiscTitle; }
    QLineEdit* discPerformerField() const { return m_textDiscPerformer; }
    QCheckBox* simulateBox() const { return m_checkSimulate; }
    CDiscProgressDialog* progressDialog() const { return m_dlgDiscProgress; }
    // Under the track list: the tracks' total, and the medium's size once it is known.
    QProgressBar* capacityBar() const;
    // The tracks' peak and loudness as the CD will hold them, and the label under the list.
    CCdTrackLevels* trackLevels() const { return m_levels; }

public slots:
    void OnRadioDrivePC();
    void OnRadioDriveVEK();
    void OnButtonTrackAdd();
    void OnButtonTrackRemove();
    void OnButtonTrackMoveUp();
    void OnButtonTrackMoveDown();
    void OnButtonBurn();

private:
    // Adds the files before the track row `at` once the medium of the current drive has
    // been read; with no drive or no file, asks for files first.
    void addTrackFiles(const std::vector<CdTrackFile>& files, int at);
    void sourcesDropped(const QStringList& names, int row);
    void filesDropped(const QStringList& paths, int row);
    void sourceDoubleClicked(const QModelIndex& index);
    // The steps of construction, in order.
    void buildControls();
    void layOutPage();
    void wireSignals();
    void awakeFromNib();
    void songSelectionChanged();
    void volumeDismissed();
    bool selChangeVekDrive() override;
    void selChangeSongName() override;
    // The recorder source is the selected song's folder at every change of volume or
    // song; listed again when that is the source shown.
    void followRecorderSelection();
    std::string selectedSongFolder() const;
    // The medium in the drive, asked off the UI thread.
    ResultOf<MediaInfo> askMedium(int drive);
    std::string chooseImagePath();
    std::string defaultCuePath(const std::string& suggested);

    Alerts& m_alerts;
    DiscRecording& m_disc;
    CuePathChooser m_chooseCuePath;

    CCdSourceChooser* m_sources = nullptr;
    CCdTrackEditor* m_tracks = nullptr;
    CCdTrackLevels* m_levels = nullptr;
    CCdDriveChooser* m_drives = nullptr;
    CCdWriterTrackList* m_listAudioTrack = nullptr;  // the track editor's
    QPushButton* m_buttonBurn = nullptr;
    CAuditionControls* m_controlsAudition = nullptr;
    QLineEdit* m_textDiscTitle = nullptr;  // CD-TEXT of the disc
    QLineEdit* m_textDiscPerformer = nullptr;
    QCheckBox* m_checkSimulate = nullptr;  // burn with the laser off; an image is checked, not written
    CDiscProgressDialog* m_dlgDiscProgress = nullptr;
};

}  // namespace sonnelo
