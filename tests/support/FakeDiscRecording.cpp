/*
 * Answers disc-recording calls from drives and files set up beforehand, and logs what eject,
 * audioTrackForFile, burn and erase were given, in call order. burn and erase run the scripted
 * hook first and return the preset result when the hook is absent or gives no value. Only the
 * progress is guarded by a mutex, so one thread can set it while another reads it.
 */
#include "support/FakeDiscRecording.h"

namespace sonnelo::test {

int FakeDiscRecording::addDrive(const std::string& vendor, const std::string& product, const MediaInfo& media)
{
    // The index is the drive's position in m_arrayDrive and also ends its device name: the second
    // drive gets 1 and /dev/sr1.
    const int index = static_cast<int>(m_arrayDrive.size());
    m_arrayDrive.push_back(
        Drive{DiscDrive{vendor, product, "/dev/sr" + std::to_string(index), false}, media, {}});
    return index;
}

void FakeDiscRecording::addAudioFile(const std::string& path, std::uint64_t dataBytes)
{
    m_files[path] = AudioTrack{path, 44, dataBytes};
}

void FakeDiscRecording::removeAudioFile(const std::string& path)
{
    m_files.erase(path);
}

std::vector<DiscDrive> FakeDiscRecording::drives()
{
    std::vector<DiscDrive> list;
    for (const Drive& d : m_arrayDrive)
        list.push_back(d.drive);
    return list;
}

ResultOf<MediaInfo> FakeDiscRecording::mediaInfo(int drive)
{
    if (drive < 0 || drive >= static_cast<int>(m_arrayDrive.size()))
        return ResultOf<MediaInfo>::failure("There is no drive " + std::to_string(drive) + ".");
    const Drive& d = m_arrayDrive[static_cast<std::size_t>(drive)];
    if (!d.mediaProblem.empty())
        return ResultOf<MediaInfo>::failure(d.mediaProblem);
    return ResultOf<MediaInfo>::success(d.media);
}

Result FakeDiscRecording::eject(int drive)
{
    m_ejects.push_back(drive);
    return m_ejectResult;
}

std::optional<AudioTrack> FakeDiscRecording::audioTrackForFile(const std::string& path)
{
    // Logged before the lookup, so paths that turn out to be unknown are listed as well.
    m_measured.push_back(path);
    const auto it = m_files.find(path);
    // A registered entry wins over measuring, so its file need not exist on disk.
    if (it != m_files.end())
        return it->second;
    if (m_measureFilesFlg)
        return DiscRecording::audioTrackForFile(path);
    return std::nullopt;
}

Result FakeDiscRecording::burn(int drive, const BurnRequest& request, const std::atomic<bool>& cancel)
{
    // Logged before the hook runs, so the hook already sees this burn, and burns that fail or are
    // cancelled are kept too.
    m_burns.emplace_back(drive, request);
    if (m_duringOperation)
        if (std::optional<Result> r = m_duringOperation(cancel))
            return *r;
    return m_burnResult;
}

Result FakeDiscRecording::erase(int drive, const std::atomic<bool>& cancel)
{
    m_erases.push_back(drive);
    if (m_duringOperation)
        if (std::optional<Result> r = m_duringOperation(cancel))
            return *r;
    return m_eraseResult;
}

DiscProgress FakeDiscRecording::progress() const
{
    std::lock_guard<std::mutex> lock(m_progressMutex);
    return m_progress;
}

void FakeDiscRecording::setProgress(const DiscProgress& progress)
{
    std::lock_guard<std::mutex> lock(m_progressMutex);
    m_progress = progress;
}

}  // namespace sonnelo::test
