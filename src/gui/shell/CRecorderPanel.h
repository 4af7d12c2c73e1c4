#pragma once

#include "gui/shell/CPanel.h"

#include <QWidget>

#include <string>
#include <vector>

class QFileSystemWatcher;

namespace sonnelo {

class Alerts;
class CPopupComboBox;
class FileSystem;

// What the three panels share: the recorder volume list, the links to the shared
// selection and the discovered media. A volume's folder is the discovered medium at
// the list index, never looked up by display name (two disks may carry one label).
class CRecorderPanel : public QWidget, public CPanel {
    Q_OBJECT
public:
    explicit CRecorderPanel(FileSystem& fs, QWidget* parent = nullptr);

    void setLinkValue(int* vekDriveIdx, int* songNameIdx) override;
    void setLinkVolumes(const std::vector<Volume>* volumes) override;
    // Empties the volume list and runs the volume change, so nothing of the volume
    // listed before stays on show.
    void vekDriveComboResetContent() override;
    // Appends the name without selecting it: the controller selects afterwards.
    int vekDriveComboAddString(const std::string& name) override;
    // Selects the volume (-1: none) and runs the volume change, with m_isInit set.
    int vekDriveComboSetCurSel(int index) override;

    // Where the panel says that the chosen song has gone from the disk (not owned).
    void setLinkAlerts(Alerts* alerts) { m_pSongAlerts = alerts; }

    // The songs of the selected volume have changed on disk (the watcher of the volume
    // folder calls it): the song list follows and keeps the chosen song; a chosen song
    // that has gone is named in a message and the first song is chosen instead.
    void volumeFolderChanged();

    CPopupComboBox* volumeCombo() const { return m_comboVekDrive; }
    CPopupComboBox* songCombo() const { return m_comboSongName; }

protected:
    // The panel's volume change: lists the songs of the selected volume, writes the
    // selected index through m_pVekDriveIdx; false when no volume is selected.
    virtual bool selChangeVekDrive() = 0;

    // The panel's song change, run when the user picks a volume (after its first song
    // has been selected) and when a song is picked.
    virtual void selChangeSongName() = 0;

    // The common part of every volume change: empties the song list, writes the
    // selected volume index through m_pVekDriveIdx and lists the songs of the selected
    // volume with no song selected; false when no volume is selected.
    bool listSongsOfSelectedVolume();

    // The folder of the selected volume; empty when none is selected.
    std::string volumeFolder() const;

    // A song name the user has typed into an editable song box and that a new song list
    // must not replace; empty for none. By default: the text of an editable box with no
    // song chosen.
    virtual QString typedSongName() const;

    FileSystem& m_fs;

    int* m_pVekDriveIdx = nullptr;
    int* m_pSongNameIdx = nullptr;
    const std::vector<Volume>* m_pVolumes = nullptr;
    bool m_isInit = false;  // vekDriveComboSetCurSel is at work
    CPopupComboBox* m_comboVekDrive = nullptr;
    CPopupComboBox* m_comboSongName = nullptr;

private:
    // The user picked a volume: its songs are listed and the first one is chosen.
    void volumeSelectionChanged();
    // Watches the one folder whose songs are listed (empty: none).
    void watchVolumeFolder(const std::string& folder);

    QFileSystemWatcher* m_watcherSongs = nullptr;
    Alerts* m_pSongAlerts = nullptr;
};

}  // namespace sonnelo
