#pragma once

#include "cd/CdTrackPlan.h"
#include "platform/DiscRecording.h"

#include <string>
#include <vector>

namespace sonnelo {

// The disc to burn, made from the track list just before a burn or image write: every
// file measured again by the disc-recording service, every pre-gap in blocks, and the
// whole disc measured with the real pre-gaps against the medium's free blocks. Nothing
// is burned unless the plan is Ready.
class CdBurnPlan {
public:
    enum class Outcome {
        Ready,
        Empty,        // no tracks: Burn does nothing
        MissingFile,  // a track's file cannot be used; message() names the track and the file
        TooLarge,     // "Total write size are too large."
    };

    static CdBurnPlan make(DiscRecording& disc, const std::vector<CdTrackEntry>& list,
                           std::uint32_t freeBlocks);

    Outcome outcome() const { return m_outcome; }
    bool ready() const { return m_outcome == Outcome::Ready; }
    // The alert text when not Ready (empty for Empty).
    const std::string& message() const { return m_strMessage; }
    const std::vector<DiscTrack>& tracks() const { return m_tracks; }
    // The blocks the disc needs, by the same rule as adding tracks.
    std::uint64_t totalBlocks() const { return m_totalBlocks; }

    BurnRequest request(const std::string& imageCuePath = std::string()) const;

    // "Source file for track N (NAME) could not be read: REASON" (a reason of
    // checkAudioTrack); without a reason (the file is not there), "Source file for track N
    // was not found, or could not be imported. Filename was PATH".
    static std::string missingFileText(std::size_t trackNumber, const std::string& path,
                                       const std::string& reason = std::string());

private:
    Outcome m_outcome = Outcome::Empty;
    std::string m_strMessage;
    std::vector<DiscTrack> m_tracks;
    std::uint64_t m_totalBlocks = 0;
};

}  // namespace sonnelo
