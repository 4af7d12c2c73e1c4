#include "gui/shell/CMain.h"

namespace sonnelo {

CMain::CMain(const Workspace& workspace, CPanel& panelVekToPc, CPanel& panelPcToVek, CPanel& panelCdWriter,
             const CTabView& tabPanel)
    : m_panelVekToPc(panelVekToPc)
    , m_panelPcToVek(panelPcToVek)
    , m_panelCdWriter(panelCdWriter)
    , m_tabPanel(tabPanel)
    , m_workspace(workspace)
{ }

void CMain::awakeFromNib()
{
    for (CPanel* panel : {&m_panelVekToPc, &m_panelPcToVek, &m_panelCdWriter}) {
        panel->setLinkValue(&m_vekDriveIdx, &m_songNameIdx);
        panel->setLinkVolumes(&m_volumes);
    }
    enumVekDrive();
}

void CMain::enumVekDrive()
{
    // The user's volume, by its folder: its index may change when others come or go.
    const Volume* before = volumeAt(m_volumes, m_vekDriveIdx);
    const std::string keptFolder = before ? before->folder : std::string();

    CPanel* const panels[] = {&m_panelVekToPc, &m_panelPcToVek, &m_panelCdWriter};
    for (CPanel* panel : panels)
        panel->vekDriveComboResetContent();

    m_volumes = m_workspace.removableMedia();
    for (const Volume& volume : m_volumes) {
        for (CPanel* panel : panels)
            panel->vekDriveComboAddString(volume.displayName);
    }

    if (m_volumes.empty()) {
        // Nothing to point at; at start-up both already are -1, after a rescan an old
        // index would name a volume that is gone.
        m_vekDriveIdx = -1;
        m_songNameIdx = -1;
        return;
    }
    int kept = -1;
    for (std::size_t i = 0; i < m_volumes.size() && !keptFolder.empty(); ++i) {
        if (m_volumes[i].folder == keptFolder) {
            kept = static_cast<int>(i);
            break;
        }
    }
    // The song index stays with a volume that stays; a new choice starts at the first.
    const int song = kept >= 0 ? m_songNameIdx : 0;
    for (CPanel* panel : panels)
        panel->vekDriveComboSetCurSel(kept >= 0 ? kept : 0);
    m_songNameIdx = song;
    panelFor(m_tabPanel.selectedTabIdentifier()).songNameComboSetCurSel(m_songNameIdx);
}

void CMain::volumesChanged()
{
    // Mounts come and go for many reasons; the lists are rebuilt only when the
    // removable media have changed, so the user's choices are left alone otherwise.
    if (m_workspace.removableMedia() == m_volumes)
        return;
    enumVekDrive();
}

CPanel& CMain::panelFor(const std::string& identifier)
{
    if (identifier == kTabVekToPc)
        return m_panelVekToPc;
    if (identifier == kTabPcToVek)
        return m_panelPcToVek;
    return m_panelCdWriter;
}

void CMain::willSelectTab(const std::string& identifier)
{
    CPanel& panel = panelFor(identifier);
    if (&panel == &m_panelVekToPc)
        panel.setSelectedDirectory(m_strDirPath);
    else
        panel.waveListEnumItem(m_strDirPath);
    // Each index is read at its own call: the song index may change while the panel
    // handles the volume selection.
    panel.vekDriveComboSetCurSel(m_vekDriveIdx);
    panel.songNameComboSetCurSel(m_songNameIdx);
}

bool CMain::shouldSelectFolder(const std::string& path)
{
    m_strDirPath = path;
    CPanel& panel = panelFor(m_tabPanel.selectedTabIdentifier());
    if (&panel == &m_panelVekToPc)
        panel.setSelectedDirectory(m_strDirPath);
    else
        panel.waveListEnumItem(m_strDirPath);
    return true;
}

}  // namespace sonnelo
