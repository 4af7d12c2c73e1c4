#pragma once

#include "gui/shell/CPanel.h"
#include "platform/Workspace.h"

#include <string>
#include <vector>

namespace sonnelo {

// Identifiers of the main window's tabs.
inline const char* const kTabVekToPc = "VEKtoPC";
inline const char* const kTabPcToVek = "PCtoVEK";
inline const char* const kTabCdWriter = "CDWriter";

// The tab view as the application controller sees it.
class CTabView {
public:
    virtual ~CTabView() = default;
    virtual std::string selectedTabIdentifier() const = 0;
};

// The application controller: holds the selection the panels share (volume, song,
// computer folder), discovers the recorder volumes and hands the selection to the
// panel that becomes visible or to the visible one when a folder is chosen.
class CMain {
public:
    CMain(const Workspace& workspace, CPanel& panelVekToPc, CPanel& panelPcToVek, CPanel& panelCdWriter,
          const CTabView& tabPanel);

    // Once, when the window is wired: links every panel, then discovers the volumes.
    void awakeFromNib();

    // Fills every panel's volume list from the mounted removable media. The volume
    // chosen before stays chosen (and its song on the visible panel) when it is still
    // mounted; otherwise the first volume and the visible panel's first song are.
    void enumVekDrive();

    // The mount table has changed: the volume lists are rebuilt when the removable
    // media are not the ones listed.
    void volumesChanged();

    // The tab with this identifier is about to be shown.
    void willSelectTab(const std::string& identifier);

    // A folder was chosen in the folder tree; always accepted.
    bool shouldSelectFolder(const std::string& path);

    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }

    int vekDriveIdx() const { return m_vekDriveIdx; }
    int songNameIdx() const { return m_songNameIdx; }
    const std::string& dirPath() const { return m_strDirPath; }
    const std::vector<Volume>& volumes() const { return m_volumes; }

private:
    CPanel& panelFor(const std::string& identifier);

    int m_vekDriveIdx = -1;
    int m_songNameIdx = -1;
    std::string m_strDirPath = "/home";
    CPanel& m_panelVekToPc;
    CPanel& m_panelPcToVek;
    CPanel& m_panelCdWriter;
    const CTabView& m_tabPanel;
    const Workspace& m_workspace;
    std::vector<Volume> m_volumes;  // the discovered media, in volume-list order
};

}  // namespace sonnelo
