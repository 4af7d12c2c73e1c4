/*
 * Turns the track list into a plan for one burn or image. make() looks up every file through the
 * disc service, gathers the tracks and the short ones among them, then tests the total against the
 * free blocks and, last, the short tracks. A test that fails sets the outcome and its message and
 * empties the tracks, so tracks() holds something only when the plan is Ready. request() and job()
 * copy from the finished plan what the burn and its result alert need.
 */
#include "cd/CdBurnPlan.h"

#include "cd/CdTrackMeasure.h"
#include "platform/Paths.h"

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
                            std::uint32_t freeBlocks, ShortTracks shortTracks)
{
    CdBurnPlan plan;
    // The plan goes back with its default outcome, Empty, and no message.
    if (list.empty())
        return plan;
    const bool pad = shortTracks == ShortTracks::Pad;
    std::vector<CdTrackEntry> measured;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::optional<AudioTrack> audio = disc.audioTrackForFile(list[i].filePath);
        if (!audio) {
            // The first unusable file ends the planning. The reason is asked for only now, and an
            // empty one selects the "was not found" text. Numbers count from 1, so index 0 is
            // reported as track 1.
            plan.m_outcome = Outcome::MissingFile;
            plan.m_strMessage =
                missingFileText(i + 1, list[i].filePath, checkAudioTrack(list[i].filePath).reason);
            // Short tracks found before this file stay in m_shortTracks, and the total is still 0.
            plan.m_tracks.clear();
            return plan;
        }
        // A short track goes on a disc only padded: it counts 4 seconds either way.
        std::uint64_t blocks = audio->lengthBlocks();
        if (cdplan::isShortTrack(audio->dataBytes)) {
            plan.m_shortTracks.push_back(Short{i + 1, list[i].filePath, audio->dataBytes});
            blocks = cdplan::kMinTrackBlocks;
            // The pre-gap is no part of the track: the silence goes after the sound.
            if (pad)
                audio->silenceBytes = cdplan::shortTrackPadding(audio->dataBytes);
        }
        plan.m_tracks.push_back(
            DiscTrack{*audio, cdplan::preGapBlocks(list[i].preGapSeconds), list[i].title});
        // Lengths held in the caller's list are not used: the total rests on the blocks just
        // measured, with the pre-gap still in seconds.
        measured.push_back(CdTrackEntry{list[i].filePath, blocks, list[i].preGapSeconds});
    }
    plan.m_totalBlocks = cdplan::listBlocks(measured);
    // Too large comes first: padding is not offered for a disc that would not fit.
    if (plan.m_totalBlocks > freeBlocks) {
        plan.m_outcome = Outcome::TooLarge;
        plan.m_strMessage = cdplan::kTooLargeText;
        plan.m_strDetail = cdplan::tooLargeDetail(plan.m_totalBlocks, freeBlocks);
        plan.m_tracks.clear();
        return plan;
    }
    // Reached only when the disc fits. With Pad the same short tracks leave the plan Ready and
    // stay listed, so that job() can name them.
    if (!plan.m_shortTracks.empty() && !pad) {
        plan.m_outcome = Outcome::ShortTrack;
        for (const Short& s : plan.m_shortTracks) {
            if (!plan.m_strMessage.empty())
                plan.m_strMessage += "\n";
            plan.m_strMessage += cdplan::shortTrackText(s.number, s.path, s.dataBytes);
        }
        plan.m_tracks.clear();
        return plan;
    }
    plan.m_outcome = Outcome::Ready;
    return plan;
}

std::uint64_t CdBurnPlan::imageBytes() const
{
    // Counted from the planned tracks and not from m_totalBlocks, which is the figure compared
    // with the medium's free blocks.
    return cdplan::imageBlocks(m_tracks) * AudioTrack::kBlockBytes;
}

BurnRequest CdBurnPlan::request(const std::string& imageCuePath) const
{
    BurnRequest request;
    request.tracks = m_tracks;
    request.imageCuePath = imageCuePath;
    return request;
}

cdtext::DiscJob CdBurnPlan::job(bool image, bool simulate) const
{
    cdtext::DiscJob job;
    job.image = image;
    job.simulate = simulate;
    job.imageBytes = imageBytes();
    // A refused plan can hold short tracks too, but nothing was padded for it, so only a Ready
    // plan reports them.
    if (ready())
        for (const Short& s : m_shortTracks)
            job.paddedTracks.push_back(cdplan::paddedTrackText(s.number, s.path));
    return job;
}

}  // namespace sonnelo
