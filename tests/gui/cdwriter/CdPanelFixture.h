#pragma once

#include "gui/cdwriter/CCdWriter.h"
#include "gui/cdwriter/CCdWriterTrackList.h"
#include "gui/cdwriter/CCdWriterWaveFileList.h"
#include "linux/LocalFileSystem.h"
#include "support/FakeDiscRecording.h"
#include "support/ForgetSettings.h"
#include "support/QtTestWait.h"
#include "support/RecordingAlerts.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sonnelo::test {

using Track = CCdWriterTrackList::Column;

inline MediaInfo blankCdr(std::uint32_t freeBlocks)
{
    MediaInfo media;
    media.type = "CDR";
    media.blank = true;
    media.freeBlocks = freeBlocks;
    return media;
}

// A CD writer panel on a scripted disc service, linked as the application controller
// links it, with a computer folder "pc" in a fresh temporary folder.
struct CdPanelFixture {
    CdPanelFixture()
    {
        forgetSettings();  // no drive remembered from an earlier test
        std::filesystem::create_directories(pcFolder());
    }

    std::string pcFolder() const { return dir.file("pc"); }

    // A real 16-bit stereo 44.1 kHz file (so that it is listed) that the service
    // measures with dataBytes of sound.
    std::string wav(const std::string& folder, const std::string& name, std::uint64_t dataBytes)
    {
        const std::string path = folder + "/" + name;
        WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(64)).write(path);
        disc.addAudioFile(path, dataBytes);
        return path;
    }
    std::string wavBlocks(const std::string& name, std::uint64_t blocks)
    {
        return wav(pcFolder(), name, blocks * AudioTrack::kBlockBytes);
    }

    // Makes the panel once the drives are set; waits for its drive scan.
    void open(DiscRecording* service = nullptr)
    {
        panel = std::make_unique<CCdWriter>(fs, alerts, service ? *service : disc);
        panel->setLinkValue(&vekDriveIdx, &songNameIdx);
        panel->setLinkVolumes(&volumes);
        if (!processUntil([this] { return panel->drivesListed(); }))
            ADD_FAILURE() << "the drive scan never ended";
        panel->setCuePathChooser([this](const std::string& suggested) {
            suggestedCue = suggested;
            return chosenCue;
        });
    }

    void listPc() { panel->waveListEnumItem(pcFolder()); }

    void selectSources(const std::vector<int>& rows)
    {
        panel->waveFileTable()->selectionModel()->clearSelection();
        for (int r : rows)
            panel->waveFileList()->selectItem(*panel->waveFileTable()->selectionModel(), r, true);
    }
    void selectTracks(const std::vector<int>& rows)
    {
        panel->trackTable()->selectionModel()->clearSelection();
        for (int r : rows)
            panel->trackList()->selectItem(*panel->trackTable()->selectionModel(), r, true);
    }
    void add(const std::vector<int>& rows)
    {
        selectSources(rows);
        panel->OnButtonTrackAdd();
    }

    std::vector<std::string> sources() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < panel->waveFileList()->getItemCount(); ++i)
            names.push_back(panel->waveFileList()->getItemText(i, CCdWriterWaveFileList::Column::FileName));
        return names;
    }
    // Column texts of the track list, one string per track: "number name time pregap".
    std::vector<std::string> tracks() const
    {
        std::vector<std::string> rows;
        const CCdWriterTrackList* list = panel->trackList();
        for (int i = 0; i < list->getItemCount(); ++i)
            rows.push_back(list->getItemText(i, Track::Track) + " " + list->getItemText(i, Track::FileName) +
                           " " + list->getItemText(i, Track::Time) + " " + list->getPreGapString(i));
        return rows;
    }
    std::vector<std::string> trackNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < panel->trackList()->getItemCount(); ++i)
            names.push_back(panel->trackList()->getItemText(i, Track::FileName));
        return names;
    }

    TempDir dir;
    LocalFileSystem fs;
    RecordingAlerts alerts;
    FakeDiscRecording disc;
    int vekDriveIdx = -1;
    int songNameIdx = -1;
    std::vector<Volume> volumes;
    std::string chosenCue;
    std::string suggestedCue;
    std::unique_ptr<CCdWriter> panel;
};

}  // namespace sonnelo::test
