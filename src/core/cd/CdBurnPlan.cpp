#include "cd/CdBurnPlan.h"

#include "fileio/FileIo.h"

namespace sonnelo {

std::string CdBurnPlan::missingFileText(std::size_t trackNumber, const std::string& path,
                                        const std::string& reason)
{
    // The path goes in as it is: it is never a format.
    if (!reason.empty())
        return "Source file for track " + std::to_string(trackNumber) + " (" + fileio::NameOf(path) +
               ") could not be read: " + reason;
    return "Source file for track " + std::to_string(trackNumber) +
           " was not found, or could not be imported. Filename was " + path;
}

CdBurnPlan CdBurnPlan::make(DiscRecording& disc, const std::vector<CdTrackEntry>& list,
                            std::uint32_t freeBlocks)
{
    CdBurnPlan plan;
    if (list.empty())
        return plan;
    std::vector<CdTrackEntry> measured;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::optional<AudioTrack> audio = disc.audioTrackForFile(list[i].filePath);
        if (!audio) {
            plan.m_outcome = Outcome::MissingFile;
            plan.m_strMessage =
                missingFileText(i + 1, list[i].filePath, checkAudioTrack(list[i].filePath).reason);
            plan.m_tracks.clear();
            return plan;
        }
        plan.m_tracks.push_back(
            DiscTrack{*audio, cdplan::preGapBlocks(list[i].preGapSeconds), list[i].title});
        measured.push_back(CdTrackEntry{list[i].filePath, audio->lengthBlocks(), list[i].preGapSeconds});
    }
    plan.m_totalBlocks = cdplan::listBlocks(measured);
    if (plan.m_totalBlocks > freeBlocks) {
        plan.m_outcome = Outcome::TooLarge;
        plan.m_strMessage = cdplan::kTooLargeText;
        plan.m_tracks.clear();
        return plan;
    }
    plan.m_outcome = Outcome::Ready;
    return plan;
}

BurnRequest CdBurnPlan::request(const std::string& imageCuePath) const
{
    BurnRequest request;
    request.tracks = m_tracks;
    request.imageCuePath = imageCuePath;
    return request;
}

}  // namespace sonnelo
