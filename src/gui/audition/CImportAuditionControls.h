#pragma once

#include "gui/audition/CAuditionControls.h"
#include "import/ImportJob.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace sonnelo {

class FileSystem;

// Play and Stop of the Import panel: one recorder track as the import would write it,
// from a song position to the end of the import's window. The track is the one set
// (setTrack) while it is checked, else the first checked track; the start is the one
// set (setStartPosition), else the window's start (A, or the song's start).
class CImportAuditionControls : public CAuditionControls {
    Q_OBJECT
public:
    // request: what the Import button would import now.
    CImportAuditionControls(FileSystem& fs, std::function<ImportRequest()> request,
                            QWidget* parent = nullptr);

    // The track Play plays now (0: none), by the rule above.
    int trackToPlay() const;

public slots:
    void setTrack(int track);
    void setStartPosition(std::uint32_t songPos);
    // A new song: the track and the position set for the old one no longer hold.
    void forgetPicks();

signals:
    // Where the track plays now; none once it has stopped.
    void playheadMoved(int track, std::optional<std::uint32_t> songPos);

protected:
    void soundStopped() override;

private:
    FileSystem& m_fs;
    std::function<ImportRequest()> m_request;
    int m_track = 0;
    std::optional<std::uint32_t> m_startPos;
    int m_playingTrack = 0;
    // Where the stream really starts (the position held to the window), set on the feeder
    // once it has opened, before the output starts.
    std::shared_ptr<std::atomic<std::uint32_t>> m_pStartSeen;
};

}  // namespace sonnelo
