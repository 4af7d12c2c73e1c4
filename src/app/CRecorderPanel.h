#pragma once

#include "app/CPanel.h"

#include <QWidget>

#include <string>
#include <vector>

class CPopupComboBox;

namespace sonnelo {

// What the three panels share: the recorder volume list, the links to the shared
// selection and the discovered media. A volume's folder is the discovered medium at
// the list index, never looked up by display name (two disks may carry one label).
class CRecorderPanel : public QWidget, public CPanel {
    Q_OBJECT
public:
    explicit CRecorderPanel(QWidget* parent = nullptr);

    void setLinkValue(int* vekDriveIdx, int* songNameIdx) override;
    void setLinkVolumes(const std::vector<Volume>* volumes) override;
    // Empties the volume list and runs the volume change, so nothing of the volume
    // listed before stays on show.
    void vekDriveComboResetContent() override;
    // Appends the name without selecting it: the controller selects afterwards.
    int vekDriveComboAddString(const std::string& name) override;
    // Selects the volume (-1: none) and runs the volume change, with m_isInit set.
    int vekDriveComboSetCurSel(int index) override;

    CPopupComboBox* volumeCombo() const { return m_comboVekDrive; }

protected:
    // The panel's volume change: lists the songs of the selected volume, writes the
    // selected index through m_pVekDriveIdx; false when no volume is selected.
    virtual bool selChangeVekDrive() = 0;

    // The folder of the selected volume; empty when none is selected.
    std::string volumeFolder() const;

    int* m_pVekDriveIdx = nullptr;
    int* m_pSongNameIdx = nullptr;
    const std::vector<Volume>* m_pVolumes = nullptr;
    bool m_isInit = false;  // vekDriveComboSetCurSel is at work
    CPopupComboBox* m_comboVekDrive = nullptr;
};

}  // namespace sonnelo
