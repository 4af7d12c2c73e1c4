#pragma once

#include "platform/DiscRecording.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sonnelo::test {

// A scripted disc-recording service: drives and media as the test sets them, audio
// files registered by path (or measured from disk when measureFiles is on), and every
// burn, erase and eject recorded with the answer the test chose.
class FakeDiscRecording : public DiscRecording {
public:
    struct Drive {
        DiscDrive drive;
        MediaInfo media;
        std::string mediaProblem;  // when set, mediaInfo fails with it (a busy drive, no access)
    };

    // A drive with a medium; returns its index.
    int addDrive(const std::string& vendor, const std::string& product, const MediaInfo& media);
    // A file the service accepts, with its sample bytes (the data starts at offset 44).
    void addAudioFile(const std::string& path, std::uint64_t dataBytes);
    void removeAudioFile(const std::string& path);

    std::vector<DiscDrive> drives() override;
    std::string drivesProblem() override { return m_strDrivesProblem; }
    ResultOf<MediaInfo> mediaInfo(int drive) override;
    Result eject(int drive) override;
    std::optional<AudioTrack> audioTrackForFile(const std::string& path) override;
    Result burn(int drive, const BurnRequest& request, const std::atomic<bool>& cancel) override;
    Result erase(int drive, const std::atomic<bool>& cancel) override;
    DiscProgress progress() const override;

    void setProgress(const DiscProgress& progress);

    std::vector<Drive> m_arrayDrive;
    std::string m_strDrivesProblem;
    bool m_measureFilesFlg = false;  // unregistered files: measure them as the real service does
    Result m_burnResult = Result::success();
    Result m_eraseResult = Result::success();
    Result m_ejectResult = Result::success();
    // Runs inside burn() and erase(), with the caller's cancel flag (to script progress
    // and cancellation); its result replaces the scripted one when it returns a value.
    std::function<std::optional<Result>(const std::atomic<bool>&)> m_duringOperation;

    std::vector<std::pair<int, BurnRequest>> m_burns;
    std::vector<int> m_erases;
    std::vector<int> m_ejects;
    std::vector<std::string> m_measured;  // paths given to audioTrackForFile, in order

private:
    std::map<std::string, AudioTrack> m_files;
    mutable std::mutex m_progressMutex;
    DiscProgress m_progress;
};

}  // namespace sonnelo::test
