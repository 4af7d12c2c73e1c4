#pragma once

#include "platform/DiscRecording.h"
#include "platform/DiscTrackFeed.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace burn {
struct burn_drive;
struct burn_source;
}  // namespace burn

namespace sonnelo {

// The disc-recording service on libburn. Every libburn call of the program is in
// BurnDiscRecording.cpp.
//
// The drives are scanned once, on the first call that needs them; only their addresses
// are kept, and each operation grabs its drive (retrying while the drive settles after
// a disc change) and releases it when done, so that other programs can use the drive
// in between. Burns are SAO audio tracks at 4x with their pre-gaps; the library runs
// them on its own thread and the operation polls it until the drive is idle again.
// The tracks' sectors come from the feeds the CD engine hands in (cd/CdTrackFeeds):
// converted tracks are converted ahead, several at once, on conversionThreads() workers
// (the feeds' default, the machine's cores; 0 converts each track in turn as libburn
// pulls its sectors).
class BurnDiscRecording : public DiscRecording {
public:
    explicit BurnDiscRecording(DiscTrackFeeds& feeds);
    ~BurnDiscRecording() override;
    BurnDiscRecording(const BurnDiscRecording&) = delete;
    BurnDiscRecording& operator=(const BurnDiscRecording&) = delete;

    std::vector<DiscDrive> drives() override;
    std::string drivesProblem() override;
    ResultOf<MediaInfo> mediaInfo(int drive) override;
    Result eject(int drive) override;
    Result burn(int drive, const BurnRequest& request, const std::atomic<bool>& cancel) override;
    Result erase(int drive, const std::atomic<bool>& cancel) override;
    DiscProgress progress() const override;

    unsigned conversionThreads() const { return m_nConversionThreads; }
    void setConversionThreads(unsigned threads) { m_nConversionThreads = threads; }

    // A libburn data source of one track from its sector source, which it opens and then
    // owns: the track's sound, then zeros to the end of the last sector. nullptr, with
    // error set, when the file cannot be opened. The caller holds the one reference
    // (burn_source_free).
    static burn::burn_source* newTrackSource(std::unique_ptr<SectorSource> reader, std::string& error);

    // The CD-TEXT packs (18 bytes each) that a burn of the request writes into the
    // lead-in, as libburn makes them; none when the request has no CD-TEXT. False with
    // error set when libburn refuses the texts (too long for the lead-in).
    static bool cdTextPacks(const BurnRequest& request, std::vector<unsigned char>& packs,
                            std::string& error);

private:
    class RunningOperation;

    bool startLibrary(std::string& error);
    void scanOnce();
    bool driveAddress(int drive, std::string& device, std::string& error);
    void setProgress(const DiscProgress& progress);
    // Follows a started write until the drive is idle, showing its progress and asking
    // the drive to stop once the flag is raised. True when a stop was asked for.
    bool followWrite(burn::burn_drive* d, const std::vector<std::uint64_t>& trackBlocks,
                     DiscProgress& progress, const std::atomic<bool>& cancel);

    std::mutex m_libMutex;   // libburn is driven by one operation at a time
    std::mutex m_scanMutex;  // guards the drive list while it is made
    bool m_libStartedFlg = false;
    bool m_scannedFlg = false;
    std::vector<DiscDrive> m_arrayDrive;
    std::string m_strScanProblem;
    mutable std::mutex m_progressMutex;
    DiscProgress m_progress;
    DiscTrackFeeds& m_feeds;
    unsigned m_nConversionThreads;
};

}  // namespace sonnelo
