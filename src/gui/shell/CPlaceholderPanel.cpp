/*
 * Keeps the volume half of the panel contract behind a centred, greyed-out note: names are
 * appended, a selection is checked against them, and the result goes out through the shared volume
 * index. A reset empties the names and the local selection but leaves the shared index as it was
 * until the next selection.
 */
#include "gui/shell/CPlaceholderPanel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace sonnelo {

CPlaceholderPanel::CPlaceholderPanel(const QString& note, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(note, this);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    layout->addWidget(label);
}

void CPlaceholderPanel::setLinkValue(int* vekDriveIdx, int* songNameIdx)
{
    m_pVekDriveIdx = vekDriveIdx;
    m_pSongNameIdx = songNameIdx;
}

void CPlaceholderPanel::setLinkVolumes(const std::vector<Volume>* volumes)
{
    m_pVolumes = volumes;
}

void CPlaceholderPanel::vekDriveComboResetContent()
{
    m_volumeNames.clear();
    m_currentVolume = -1;
}

int CPlaceholderPanel::vekDriveComboAddString(const std::string& name)
{
    m_volumeNames.push_back(name);
    return static_cast<int>(m_volumeNames.size()) - 1;
}

int CPlaceholderPanel::vekDriveComboSetCurSel(int index)
{
    const bool inList = index >= 0 && static_cast<std::size_t>(index) < m_volumeNames.size();
    // With two names listed, 1 is kept, while 2 and -1 both end as -1.
    m_currentVolume = inList ? index : -1;
    if (m_pVekDriveIdx)
        *m_pVekDriveIdx = m_currentVolume;
    return m_currentVolume;
}

int CPlaceholderPanel::songNameComboSetCurSel(int index)
{
    // No song list yet: nothing can be selected.
    (void)index;
    return -1;
}

}  // namespace sonnelo
