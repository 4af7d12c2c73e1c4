#pragma once

#include "platform/CdAudioFormat.h"
#include "platform/Result.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sonnelo {

// One CD drive as the disc-recording service lists it.
struct DiscDrive {
    std::string vendor;
    std::string product;
    std::string device;    // the system's address ("/dev/sr0"); empty for the image drive
    bool isImage = false;  // writes a CUE/BIN image instead of a disc

    // Vendor, one blank, product: the name shown in the drive lists.
    std::string name() const { return vendor + " " + product; }
};

// The medium in a drive. Counts are blocks of 1/75 second (one CD sector, cdaudio).
struct MediaInfo {
    // "CDR", "CDRW", "CDROM", "DVDR", "DVDRW", "DVDPlusR", "DVDPlusRW",
    // "DVDPlusRDoubleLayer", "DVDRAM", "DVDROM"; empty with no medium or any other kind.
    std::string type;
    bool blank = false;
    bool appendable = false;
    bool overwritable = false;
    bool erasable = false;  // the service can blank it (a written CD-RW or DVD-RW)
    std::uint32_t freeBlocks = 0;
};

// A file the service can write as an audio track. A WAV file of CD audio (cdaudio)
// goes to the disc byte for byte (its data chunk); any other file the audio
// reader opens, mono or stereo, is converted to that form while it is written.
struct AudioTrack {
    static constexpr std::uint32_t kBlockBytes = cdaudio::kBlockBytes;
    static constexpr std::uint32_t kFrameBytes = cdaudio::kFrameBytes;  // one 16-bit stereo frame

    std::string filePath;
    std::uint64_t dataOffset = 0;  // byte offset of the first sample in the file (exact copies)
    std::uint64_t dataBytes = 0;   // bytes of sample data on the disc: 4 a frame
    // Decoded and converted while written (AudioConverter to CD audio);
    // dataBytes is then the converted length, dataOffset unused.
    bool converts = false;
    // Zeros written after the sound: a track shorter than a CD's 4-second minimum padded
    // to it. Not part of frames().
    std::uint64_t silenceBytes = 0;

    std::uint64_t frames() const { return dataBytes / kFrameBytes; }

    // The sound and the silence after it: what the disc gets before the sector padding.
    std::uint64_t discBytes() const { return dataBytes + silenceBytes; }

    // Length in blocks; a partial last block counts whole (it is padded with silence).
    std::uint64_t lengthBlocks() const { return (discBytes() + kBlockBytes - 1) / kBlockBytes; }
};

// One track of a disc to write, with the silence written before it.
struct DiscTrack {
    AudioTrack audio;
    std::uint32_t preGapBlocks = 0;
    std::string title = std::string();  // CD-TEXT, UTF-8; empty for none
};

struct BurnRequest {
    std::vector<DiscTrack> tracks;  // in disc order
    std::string imageCuePath;       // image drive only: the NAME.cue to write; NAME.bin goes beside it
    // CD-TEXT of the disc, UTF-8; empty for none. The performer is given to every track too.
    std::string title = std::string();
    std::string performer = std::string();
    // A dry run: a drive writes with its laser off, the image drive checks and reads
    // everything and writes no file. The result is reported like a real one.
    bool simulate = false;

    // True when the disc gets CD-TEXT: a disc title or performer, or a track title.
    bool hasCdText() const
    {
        if (!title.empty() || !performer.empty())
            return true;
        for (const DiscTrack& t : tracks)
            if (!t.title.empty())
                return true;
        return false;
    }
};

// The state of the running burn or erase, for a progress dialog that polls it.
struct DiscProgress {
    enum class Phase { Idle, Preparing, LeadIn, Writing, LeadOut, Erasing };
    Phase phase = Phase::Idle;
    int track = 0;           // Writing: the track being written, from 1
    int trackCount = 0;      // tracks of the running burn
    int percent = -1;        // 0 to 100 of the whole operation; -1 while not known
    bool canCancel = false;  // an erase cannot be stopped once the drive runs it
};

// The platform's disc-recording service: drives, media, burning, erasing, ejecting.
//
// Threads: drives(), mediaInfo(), eject(), burn() and erase() block (a drive scan or
// grab takes seconds, a burn minutes) and must run off the UI thread; one operation
// runs at a time and a second one started meanwhile fails at once as busy instead of
// waiting. progress() never blocks and may be called from any thread while an
// operation runs. burn() and erase() watch the caller's cancel flag.
class DiscRecording {
public:
    // 4x CD (1x = 176.4 kB/s), rounded up.
    static constexpr int kBurnSpeedKBps = (4 * cdaudio::kBytesPerSecond + 999) / 1000;
    static constexpr std::uint32_t kBlocksPerSecond = cdaudio::kBlocksPerSecond;
    // The pause before a track when nobody chose another: the 2 seconds (150 blocks)
    // that a CD's first track always has.
    static constexpr std::uint16_t kDefaultPreGapSeconds = 2;
    static constexpr std::uint32_t kDefaultPreGapBlocks = kDefaultPreGapSeconds * kBlocksPerSecond;

    virtual ~DiscRecording() = default;

    // The drives in a fixed order; the same list on every call.
    virtual std::vector<DiscDrive> drives() = 0;

    // Why drives() lists no real drive although the system has one (permissions); empty
    // otherwise.
    virtual std::string drivesProblem() { return {}; }

    // Fails with the reason when the drive cannot be asked (busy, no access).
    virtual ResultOf<MediaInfo> mediaInfo(int drive) = 0;

    virtual Result eject(int drive) = 0;

    // The audio track a file makes, or none when the file cannot be used: missing,
    // unreadable, not audio the reader knows, more than two channels, or no sound. A
    // WAV file of CD audio is an exact copy; everything else converts. Never blocks long.
    // By default the CD engine's measure (cd/CdTrackMeasure.h).
    virtual std::optional<AudioTrack> audioTrackForFile(const std::string& path);

    // Writes the tracks in order, each after its pre-gap, at kBurnSpeedKBps, without
    // verification or pre-emphasis, with the request's CD-TEXT, and closes the disc
    // (with simulate: the drive's test write, which leaves the disc as it was). Result::cancelled() when the
    // cancel flag stopped it.
    virtual Result burn(int drive, const BurnRequest& request, const std::atomic<bool>& cancel) = 0;

    // A fast blank of a rewritable disc; Result::cancelled() when the flag stopped it.
    virtual Result erase(int drive, const std::atomic<bool>& cancel) = 0;

    virtual DiscProgress progress() const = 0;
};

namespace cdtext {

// Another operation holds the drive; with its device ("/dev/sr0") when it is known.
// The drives refuse with it and the panels show it.
inline std::string driveBusyText()
{
    return "The drive is busy with another operation.";
}

inline std::string driveBusyText(const std::string& device)
{
    return "The drive " + device + " is busy with another operation.";
}

}  // namespace cdtext

}  // namespace sonnelo
