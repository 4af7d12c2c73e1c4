#include "transfer/VolumeWatch.h"

#include "platform/Alerts.h"
#include "platform/Workspace.h"
#include "transfer/PathMessages.h"

#include <utility>

namespace sonnelo {

namespace {

// The folder is the volume's own or lies inside it.
bool isInside(const std::string& folder, const std::string& volume)
{
    if (volume.empty() || folder.compare(0, volume.size(), volume) != 0)
        return false;
    return folder.size() == volume.size() || folder[volume.size()] == '/' || volume.back() == '/';
}

}  // namespace

VolumeWatch::VolumeWatch(const Workspace& workspace, const std::string& folder, std::string job)
    : m_workspace(workspace)
    , m_strFolder(folder)
{
    // The volume is the deepest mounted medium that holds the folder; a folder on no
    // removable medium is named by its last component.
    std::string name = lastPathName(folder);
    for (const Volume& v : m_workspace.removableMedia()) {
        if (isInside(folder, v.folder) && v.folder.size() >= m_strVolumeFolder.size()) {
            m_strVolumeFolder = v.folder;
            name = v.displayName;
        }
    }
    m_strMessage = name + " went away during the " + job + ": unplugged or unmounted";
}

bool VolumeWatch::stillMounted() const
{
    for (const Volume& v : m_workspace.removableMedia()) {
        if (v.folder == m_strVolumeFolder)
            return true;
    }
    return false;
}

bool VolumeWatch::wentAway(ErrorKind kind)
{
    if (m_lostFlg)
        return true;
    switch (kind) {
    case ErrorKind::Gone:
        m_lostFlg = true;
        break;
    case ErrorKind::Missing:
    case ErrorKind::Io:
    case ErrorKind::Other:
        // Only a volume seen mounted at the start can be seen to go.
        m_lostFlg = !m_strVolumeFolder.empty() && !stillMounted();
        break;
    default:
        break;
    }
    return m_lostFlg;
}

void VolumeWatch::tell(Alerts& alerts)
{
    if (m_toldFlg)
        return;
    m_toldFlg = true;
    alerts.inform(m_strMessage);
}

}  // namespace sonnelo
