#pragma once

#include "platform/Workspace.h"

#include <string>
#include <vector>

namespace sonnelo {

// What every panel (import, export, CD writer) offers the application controller.
class CPanel {
public:
    virtual ~CPanel() = default;

    // The shared volume and song indices (-1 = none); the panel keeps both pointers
    // for its lifetime and writes its choices through them.
    virtual void setLinkValue(int* vekDriveIdx, int* songNameIdx) = 0;

    // The discovered media, in the order of the panel's volume list: the folder of
    // list entry i is (*volumes)[i].folder. Kept for the panel's lifetime; its content
    // changes only while the volume lists are rebuilt.
    virtual void setLinkVolumes(const std::vector<Volume>* volumes) = 0;

    // Empties the volume list.
    virtual void vekDriveComboResetContent() = 0;

    // Appends a volume's display name; returns the index of an entry with that name.
    virtual int vekDriveComboAddString(const std::string& name) = 0;

    // Selects a volume, lists its songs and writes the selected index through the
    // volume-index pointer; returns the index then selected.
    virtual int vekDriveComboSetCurSel(int index) = 0;

    // Selects a song in the song list; returns the index then selected.
    virtual int songNameComboSetCurSel(int index) = 0;

    // The destination folder of imported files (import panel only).
    virtual void setSelectedDirectory(const std::string& path) { (void)path; }

    // Lists the WAV files of a computer folder (export and CD writer panels).
    virtual void waveListEnumItem(const std::string& path) { (void)path; }
};

}  // namespace sonnelo
