#pragma once

#include "gui/shell/CPanel.h"

#include <QWidget>

#include <string>
#include <vector>

namespace sonnelo {

// Stands on a tab until its real panel exists: keeps the contract (its volume list,
// the shared indices) and shows only a note that the panel is not available yet.
class CPlaceholderPanel : public QWidget, public CPanel {
    Q_OBJECT
public:
    explicit CPlaceholderPanel(const QString& note, QWidget* parent = nullptr);

    void setLinkValue(int* vekDriveIdx, int* songNameIdx) override;
    void setLinkVolumes(const std::vector<Volume>* volumes) override;
    void vekDriveComboResetContent() override;
    int vekDriveComboAddString(const std::string& name) override;
    int vekDriveComboSetCurSel(int index) override;
    int songNameComboSetCurSel(int index) override;

    const std::vector<std::string>& volumeNames() const { return m_volumeNames; }
    int currentVolume() const { return m_currentVolume; }

private:
    int* m_pVekDriveIdx = nullptr;
    int* m_pSongNameIdx = nullptr;
    const std::vector<Volume>* m_pVolumes = nullptr;
    std::vector<std::string> m_volumeNames;
    int m_currentVolume = -1;
};

}  // namespace sonnelo
