#pragma once

#include "cd/CdMessages.h"
#include "cd/CdTrackPlan.h"
#include "platform/DiscRecording.h"

#include <string>
#include <vector>

namespace sonnelo {

// The disc to burn, made from the track list just before a burn or image write: every
// file measured again by the disc-recording service, every pre-gap in blocks, and the
// whole disc measured with the real pre-gaps against the medium's free blocks. A track
// shorter than the CD's 4-second minimum is refused, or padded with silence at its end
// to last exactly 4 seconds when the caller asks for it. Nothing is burned unless the
// plan is Ready.
class CdBurnPlan {
public:
    enum class Outcome {
        Ready,
        Empty,        // no tracks: Burn does nothing
        MissingFile,  // a track's file cannot be used; message() names the track and the file
        TooLarge,     // "Total write size are too large."; detail() gives both figures
        ShortTrack,   // a track lasts less than 4 seconds; message() names each such track
    };

    enum class ShortTracks { Refuse, Pad };

    // A track shorter than the minimum: its number from 1, its file, its sample bytes.
    struct Short {
        std::size_t number = 0;
        std::string path;
        std::uint64_t dataBytes = 0;
    };

    static CdBurnPlan make(DiscRecording& disc, const std::vector<CdTrackEntry>& list,
                           std::uint32_t freeBlocks, ShortTracks shortTracks = ShortTracks::Refuse);

    Outcome outcome() const { return m_outcome; }
    bool ready() const { return m_outcome == Outcome::Ready; }
    // The alert text when not Ready (empty for Empty); ShortTrack: one line per track.
    const std::string& message() const { return m_strMessage; }
    // The line under it: the tracks' length and the disc's for TooLarge; else empty.
    const std::string& detail() const { return m_strDetail; }
    const std::vector<DiscTrack>& tracks() const { return m_tracks; }
    // The tracks shorter than the minimum, refused (ShortTrack) or padded (Ready).
    const std::vector<Short>& shortTracks() const { return m_shortTracks; }
    // The blocks the disc needs, by the same rule as adding tracks.
    std::uint64_t totalBlocks() const { return m_totalBlocks; }
    // The bytes of the BIN file an image of the tracks takes.
    std::uint64_t imageBytes() const;

    BurnRequest request(const std::string& imageCuePath = std::string()) const;

    // What the result alert needs of this plan: the image's size, the padded tracks.
    cdtext::DiscJob job(bool image, bool simulate) const;

    // "Source file for track N (NAME) could not be read: REASON" (a reason of
    // checkAudioTrack); without a reason (the file is not there), "Source file for track N
    // was not found, or could not be imported. Filename was PATH".
    static std::string missingFileText(std::size_t trackNumber, const std::string& path,
                                       const std::string& reason = std::string());

private:
    Outcome m_outcome = Outcome::Empty;
    std::string m_strMessage;
    std::string m_strDetail;
    std::vector<DiscTrack> m_tracks;
    std::vector<Short> m_shortTracks;
    std::uint64_t m_totalBlocks = 0;
};

}  // namespace sonnelo
