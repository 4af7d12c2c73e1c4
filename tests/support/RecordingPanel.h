#pragma once

#include "gui/shell/CPanel.h"

#include <functional>
#include <string>
#include <vector>

namespace sonnelo::test {

// A panel that writes every call into a log shared by all panels ("import:reset")
// and keeps the contract: its volume choice is written through the volume pointer,
// its song choice through the song pointer.
class RecordingPanel : public CPanel {
public:
    RecordingPanel(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name))
        , m_log(log)
    { }

    void setLinkValue(int* vekDriveIdx, int* songNameIdx) override
    {
        pVekDriveIdx = vekDriveIdx;
        pSongNameIdx = songNameIdx;
        record("link");
    }
    void setLinkVolumes(const std::vector<Volume>* list) override
    {
        volumes = list;
        record("volumes");
    }
    void vekDriveComboResetContent() override
    {
        names.clear();
        record("reset");
    }
    int vekDriveComboAddString(const std::string& name) override
    {
        names.push_back(name);
        record("add " + name);
        return static_cast<int>(names.size()) - 1;
    }
    int vekDriveComboSetCurSel(int index) override
    {
        record("drive " + std::to_string(index));
        const bool inList = index >= 0 && static_cast<std::size_t>(index) < names.size();
        if (pVekDriveIdx)
            *pVekDriveIdx = inList ? index : -1;
        if (onVolumeSelected)
            onVolumeSelected();
        return inList ? index : -1;
    }
    int songNameComboSetCurSel(int index) override
    {
        record("song " + std::to_string(index));
        if (pSongNameIdx)
            *pSongNameIdx = index;
        return index;
    }
    void setSelectedDirectory(const std::string& path) override { record("dir " + path); }
    void waveListEnumItem(const std::string& path) override { record("waves " + path); }

    // What the user does on this panel: picks a volume and a song.
    void userPicks(int volume, int song)
    {
        *pVekDriveIdx = volume;
        *pSongNameIdx = song;
    }

    int* pVekDriveIdx = nullptr;
    int* pSongNameIdx = nullptr;
    const std::vector<Volume>* volumes = nullptr;
    std::vector<std::string> names;
    std::function<void()> onVolumeSelected;

private:
    void record(const std::string& call) { m_log.push_back(m_name + ":" + call); }

    std::string m_name;
    std::vector<std::string>& m_log;
};

}  // namespace sonnelo::test
