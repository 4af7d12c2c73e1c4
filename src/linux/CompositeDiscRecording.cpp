/*
 * Joins several disc-recording services under one continuous drive numbering. Calls that take a
 * drive number pass through partFor, which finds the owning part and that part's own index, and
 * then go to the part with the local index. burn and erase also record the running part in
 * m_activePart, the state that progress() reads to choose whom to ask. The parts are owned here,
 * and none may be null, since they are called without a check.
 */
#include "linux/CompositeDiscRecording.h"

#include "linux/BurnDiscRecording.h"

namespace sonnelo {

CompositeDiscRecording::CompositeDiscRecording(std::vector<std::unique_ptr<DiscRecording>> parts)
    : m_parts(std::move(parts))
{ }

// The order of the two parts matters: it sets the drive numbers, with the image drive after all
// real ones, and makes the libburn service the part that answers audioTrackForFile.
std::unique_ptr<DiscRecording> CompositeDiscRecording::makeSystem(DiscTrackFeeds& feeds,
                                                                  std::unique_ptr<DiscRecording> imageDrive)
{
    std::vector<std::unique_ptr<DiscRecording>> parts;
    parts.push_back(std::make_unique<BurnDiscRecording>(feeds));
    parts.push_back(std::move(imageDrive));
    return std::make_unique<CompositeDiscRecording>(std::move(parts));
}

std::vector<DiscDrive> CompositeDiscRecording::drives()
{
    std::vector<DiscDrive> all;
    for (const auto& part : m_parts) {
        const std::vector<DiscDrive> some = part->drives();
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

std::string CompositeDiscRecording::drivesProblem()
{
    std::string problems;
    for (const auto& part : m_parts) {
        const std::string p = part->drivesProblem();
        if (!p.empty())
            problems += (problems.empty() ? "" : "\n") + p;
    }
    return problems;
}

// With parts of 2 and 1 drives, drive 2 skips the first part (first becomes 2) and matches the
// second with local 0. The counts are asked for anew on each call, so a number keeps its meaning
// only while the parts' lists stay the same. local is left untouched when nullptr is returned.
DiscRecording* CompositeDiscRecording::partFor(int drive, int& local)
{
    // A negative number would otherwise pass the upper-bound test below and give a negative local
    // index.
    if (drive < 0)
        return nullptr;
    int first = 0;
    for (const auto& part : m_parts) {
        const int count = static_cast<int>(part->drives().size());
        if (drive < first + count) {
            local = drive - first;
            return part.get();
        }
        first += count;
    }
    return nullptr;
}

ResultOf<MediaInfo> CompositeDiscRecording::mediaInfo(int drive)
{
    int local = 0;
    if (DiscRecording* part = partFor(drive, local))
        return part->mediaInfo(local);
    return ResultOf<MediaInfo>::failure("There is no drive " + std::to_string(drive) + ".");
}

Result CompositeDiscRecording::eject(int drive)
{
    int local = 0;
    if (DiscRecording* part = partFor(drive, local))
        return part->eject(local);
    return Result::failure("There is no drive " + std::to_string(drive) + ".");
}

std::optional<AudioTrack> CompositeDiscRecording::audioTrackForFile(const std::string& path)
{
    // A file has no drive number to route by, so the first part answers. The qualified call
    // reaches the base class's version directly; an unqualified one would call this override again
    // without end.
    return m_parts.empty() ? DiscRecording::audioTrackForFile(path)
                           : m_parts.front()->audioTrackForFile(path);
}

void CompositeDiscRecording::markActive(const DiscRecording* part)
{
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i].get() == part)
            m_activePart.store(static_cast<int>(i));
    }
}

Result CompositeDiscRecording::burn(int drive, const BurnRequest& request, const std::atomic<bool>& cancel)
{
    int local = 0;
    DiscRecording* part = partFor(drive, local);
    if (!part)
        return Result::failure("There is no drive " + std::to_string(drive) + ".");
    // The part is marked before its burn starts because that call returns only at the end, and
    // progress() has to find the part meanwhile.
    markActive(part);
    Result result = part->burn(local, request, cancel);
    m_activePart.store(-1);
    return result;
}

Result CompositeDiscRecording::erase(int drive, const std::atomic<bool>& cancel)
{
    int local = 0;
    DiscRecording* part = partFor(drive, local);
    if (!part)
        return Result::failure("There is no drive " + std::to_string(drive) + ".");
    markActive(part);
    Result result = part->erase(local, cancel);
    m_activePart.store(-1);
    return result;
}

DiscProgress CompositeDiscRecording::progress() const
{
    const int active = m_activePart.load();
    // The value is -1 when nothing is running, so a finished operation's last progress is not
    // shown; callers get a default DiscProgress instead.
    if (active < 0 || active >= static_cast<int>(m_parts.size()))
        return DiscProgress{};
    return m_parts[static_cast<std::size_t>(active)]->progress();
}

}  // namespace sonnelo
