#include "linux/BurnDiscRecording.h"

#include "linux/BurnDiscRules.h"
#include "platform/CdTextEncoding.h"
#include "platform/DiscTrackFeed.h"

#include <libburn/libburn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace sonnelo {

static_assert(sizeof(off_t) == 8, "libburn needs a 64-bit off_t");

namespace {

constexpr int kGrabAttempts = 5;  // a drive settles within seconds of a disc change
constexpr auto kGrabRetryDelay = std::chrono::seconds(1);
constexpr int kReadyPolls = 50;  // up to 10 s for the medium to be recognised
constexpr auto kPollDelay = std::chrono::milliseconds(200);

// ---- our burn_source: a track's sound (copied or converted), padded to whole sectors --

struct PcmSourceData {
    explicit PcmSourceData(std::unique_ptr<SectorSource> trackReader)
        : reader(std::move(trackReader))
    { }
    std::unique_ptr<SectorSource> reader;
    off_t fixedSize = 0;  // set by libburn through set_size; 0 = the padded data size
};

PcmSourceData* sourceData(burn::burn_source* source)
{
    return static_cast<PcmSourceData*>(source->data);
}

int pcmSourceRead(burn::burn_source* source, unsigned char* buffer, int size)
{
    if (size <= 0)
        return 0;
    const long n = sourceData(source)->reader->read(buffer, static_cast<std::size_t>(size));
    return n < 0 ? -1 : static_cast<int>(n);
}

off_t pcmSourceGetSize(burn::burn_source* source)
{
    const PcmSourceData* data = sourceData(source);
    return data->fixedSize > 0 ? data->fixedSize : static_cast<off_t>(data->reader->paddedBytes());
}

int pcmSourceSetSize(burn::burn_source* source, off_t size)
{
    sourceData(source)->fixedSize = size;
    return 1;
}

void pcmSourceFree(burn::burn_source* source)
{
    delete sourceData(source);
    source->data = nullptr;
}

// ---- messages -----------------------------------------------------------------------

// Takes every queued message of NOTE or worse (burn_msgs_obtain also drops the lower ones).
std::vector<burnrules::Message> drainMessages()
{
    std::vector<burnrules::Message> messages;
    char minimum[] = "NOTE";
    std::vector<char> text(BURN_MSGS_MESSAGE_LEN);
    char severity[80];
    for (;;) {
        int code = 0;
        int osErrno = 0;
        text[0] = '\0';
        severity[0] = '\0';
        if (burn::burn_msgs_obtain(minimum, &code, text.data(), &osErrno, severity) != 1)
            break;
        messages.push_back(burnrules::Message{code, severity, text.data(), osErrno});
    }
    return messages;
}

void appendMessages(std::vector<burnrules::Message>& messages)
{
    std::vector<burnrules::Message> got = drainMessages();
    messages.insert(messages.end(), got.begin(), got.end());
}

std::string trimmed(const char* field, std::size_t size)
{
    std::string text(field, strnlen(field, size));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

burnrules::DiscState stateOf(burn::burn_disc_status status)
{
    switch (status) {
    case burn::BURN_DISC_BLANK:
        return burnrules::DiscState::Blank;
    case burn::BURN_DISC_EMPTY:
        return burnrules::DiscState::Empty;
    case burn::BURN_DISC_APPENDABLE:
        return burnrules::DiscState::Appendable;
    case burn::BURN_DISC_FULL:
        return burnrules::DiscState::Full;
    case burn::BURN_DISC_UNGRABBED:
        return burnrules::DiscState::Ungrabbed;
    case burn::BURN_DISC_UNSUITABLE:
        return burnrules::DiscState::Unsuitable;
    case burn::BURN_DISC_UNREADY:
        break;
    }
    return burnrules::DiscState::Unready;
}

DiscProgress::Phase phaseOf(burn::burn_drive_status status, DiscProgress::Phase current)
{
    switch (status) {
    case burn::BURN_DRIVE_SPAWNING:
    case burn::BURN_DRIVE_GRABBING:
    case burn::BURN_DRIVE_READING:
    case burn::BURN_DRIVE_READING_SYNC:
        return DiscProgress::Phase::Preparing;
    case burn::BURN_DRIVE_WRITING_LEADIN:
        return DiscProgress::Phase::LeadIn;
    case burn::BURN_DRIVE_WRITING:
    case burn::BURN_DRIVE_WRITING_PREGAP:
    case burn::BURN_DRIVE_WRITING_SYNC:
        return DiscProgress::Phase::Writing;
    case burn::BURN_DRIVE_WRITING_LEADOUT:
    case burn::BURN_DRIVE_CLOSING_TRACK:
    case burn::BURN_DRIVE_CLOSING_SESSION:
        return DiscProgress::Phase::LeadOut;
    case burn::BURN_DRIVE_ERASING:
    case burn::BURN_DRIVE_FORMATTING:
        return DiscProgress::Phase::Erasing;
    case burn::BURN_DRIVE_IDLE:
        break;
    }
    return current;
}

// ---- CD-TEXT -------------------------------------------------------------------------

constexpr int kPackTitle = 0x80;
constexpr int kPackPerformer = 0x81;

// One pack type's text, NUL-terminated, for the session or for a track.
bool setText(burn::burn_session* session, burn::burn_track* track, int packType, const std::string& utf8)
{
    std::string text = cdtext::latin1Of(utf8);
    std::vector<unsigned char> payload(text.begin(), text.end());
    payload.push_back(0);
    const int length = static_cast<int>(payload.size());
    if (session)
        return burn::burn_session_set_cdtext(session, 0, packType, nullptr, payload.data(), length, 0) > 0;
    return burn::burn_track_set_cdtext(track, 0, packType, nullptr, payload.data(), length, 0) > 0;
}

// Block 0, ISO-8859-1, English: the one language block every CD-TEXT player reads.
// Each pack type the disc has, every track has too, as libburn asks.
bool addCdText(burn::burn_session* session, const BurnRequest& request, std::string& error)
{
    int charCodes[8] = {0x00, -1, -1, -1, -1, -1, -1, -1};
    int copyrights[8] = {0x00, -1, -1, -1, -1, -1, -1, -1};
    int languages[8] = {0x09, -1, -1, -1, -1, -1, -1, -1};
    bool ok = burn::burn_session_set_cdtext_par(session, charCodes, copyrights, languages, 0) > 0;
    ok = ok && setText(session, nullptr, kPackTitle, request.title);
    ok = ok && setText(session, nullptr, kPackPerformer, request.performer);
    int count = 0;
    burn::burn_track** tracks = burn::burn_session_get_tracks(session, &count);
    for (int i = 0; ok && i < count && i < static_cast<int>(request.tracks.size()); ++i) {
        ok = setText(nullptr, tracks[i], kPackTitle, request.tracks[static_cast<std::size_t>(i)].title) &&
             setText(nullptr, tracks[i], kPackPerformer, request.performer);
    }
    // libburn's own test that the texts fit the lead-in (253 packs a block).
    if (ok && burn::burn_cdtext_from_session(session, nullptr, nullptr, 1) < 0) {
        error = "The CD-TEXT is too long for the disc: shorten the titles.";
        return false;
    }
    if (!ok)
        error = "libburn refused the CD-TEXT.";
    return ok;
}

// ---- one grabbed drive ----------------------------------------------------------------

// A drive grabbed for one operation and released (optionally ejecting) when it ends.
class GrabbedDrive {
public:
    GrabbedDrive() = default;
    GrabbedDrive(const GrabbedDrive&) = delete;
    GrabbedDrive& operator=(const GrabbedDrive&) = delete;
    ~GrabbedDrive() { release(false); }

    // Grabs the drive at device, retrying while it is busy or not yet found (a drive is
    // briefly held by the system after a disc change); load closes the tray. Waits for
    // the medium to be recognised. False with problem set when it cannot be had.
    bool grab(const std::string& device, bool load, const std::atomic<bool>* cancel, std::string& problem,
              std::vector<burnrules::Message>& messages)
    {
        std::vector<char> address(BURN_DRIVE_ADR_LEN, '\0');
        std::strncpy(address.data(), device.c_str(), address.size() - 1);
        for (int attempt = 0; attempt < kGrabAttempts; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(kGrabRetryDelay);
            if (cancel && cancel->load())
                break;
            burn::burn_drive_info* infos = nullptr;
            const int ret = burn::burn_drive_scan_and_grab(&infos, address.data(), load ? 1 : 0);
            appendMessages(messages);
            if (ret > 0 && infos && infos[0].drive) {
                m_infos = infos;
                m_drive = infos[0].drive;
                waitUntilReady(cancel);
                return true;
            }
            // A drive found but not grabbed stays registered, and the next attempt would
            // be refused as "already scanned": give it back first.
            if (infos)
                burn::burn_drive_info_free(infos);
        }
        problem = burnrules::grabProblem(device, messages);
        return false;
    }

    burn::burn_drive* drive() const { return m_drive; }

    void release(bool eject)
    {
        if (m_drive)
            burn::burn_drive_release(m_drive, eject ? 1 : 0);
        if (m_infos)
            burn::burn_drive_info_free(m_infos);
        m_drive = nullptr;
        m_infos = nullptr;
    }

private:
    void waitUntilReady(const std::atomic<bool>* cancel)
    {
        for (int i = 0; i < kReadyPolls && burn::burn_disc_get_status(m_drive) == burn::BURN_DISC_UNREADY;
             ++i) {
            if (cancel && cancel->load())
                return;
            std::this_thread::sleep_for(kPollDelay);
        }
    }

    burn::burn_drive_info* m_infos = nullptr;
    burn::burn_drive* m_drive = nullptr;
};

// ---- the disc layout handed to burn_disc_write ------------------------------------------

// One session of SAO audio tracks; frees every libburn object it made.
class AudioDisc {
public:
    AudioDisc() = default;
    AudioDisc(const AudioDisc&) = delete;
    AudioDisc& operator=(const AudioDisc&) = delete;
    ~AudioDisc()
    {
        if (m_disc)
            burn::burn_disc_free(m_disc);  // drops the session, its tracks and their sources
    }

    // False with error set when a track's file cannot be opened or libburn refuses.
    bool build(const BurnRequest& request, DiscTrackFeed& feed, std::string& error)
    {
        const std::vector<DiscTrack>& tracks = request.tracks;
        m_disc = burn::burn_disc_create();
        burn::burn_session* session = burn::burn_session_create();
        if (!m_disc || !session) {
            if (session)
                burn::burn_session_free(session);
            error = "libburn could not make the disc layout.";
            return false;
        }
        const bool added = burn::burn_disc_add_session(m_disc, session, BURN_POS_END) == 1;
        burn::burn_session_free(session);  // the disc holds its own reference now
        if (!added) {
            error = "libburn could not make the disc layout.";
            return false;
        }
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            if (!addTrack(session, tracks[i], feed.takeReader(i), i == 0, error))
                return false;
        }
        return !request.hasCdText() || addCdText(session, request, error);
    }

    burn::burn_disc* disc() const { return m_disc; }

private:
    static bool addTrack(burn::burn_session* session, const DiscTrack& spec,
                         std::unique_ptr<SectorSource> reader, bool first, std::string& error)
    {
        burn::burn_track* track = burn::burn_track_create();
        if (!track) {
            error = "libburn could not make a track.";
            return false;
        }
        // Audio, no pre-emphasis, no copy permission bit; pad the last sector.
        burn::burn_track_define_data(track, 0, 0, 1, BURN_AUDIO);
        burn::burn_track_set_byte_swap(track, 0);  // WAV data is little-endian, as the drive wants it
        // Track 1 always has at least the disc's 150-sector pause; a larger value is its
        // whole pre-gap. Later tracks without a pre-gap follow at once (-1).
        constexpr int kDiscPause = static_cast<int>(DiscRecording::kDefaultPreGapBlocks);
        int pregap = static_cast<int>(spec.preGapBlocks);
        if (first && pregap < kDiscPause)
            pregap = kDiscPause;
        if (!first && pregap == 0)
            pregap = -1;
        bool ok = burn::burn_track_set_pregap_size(track, pregap, 0) > 0;
        burn::burn_source* source =
            ok ? BurnDiscRecording::newTrackSource(std::move(reader), error) : nullptr;
        if (!ok && error.empty())
            error = "libburn refused the pre-gap of " + std::to_string(spec.preGapBlocks) + " sectors.";
        if (source) {
            ok = burn::burn_track_set_source(track, source) == burn::BURN_SOURCE_OK;
            burn::burn_source_free(source);  // the track holds its own reference now
            if (!ok)
                error = "libburn refused the data of " + spec.audio.filePath;
        } else {
            ok = false;
        }
        if (ok && burn::burn_session_add_track(session, track, BURN_POS_END) != 1) {
            error = "libburn could not add the track of " + spec.audio.filePath;
            ok = false;
        }
        burn::burn_track_free(track);  // the session holds its own reference now
        return ok;
    }

    burn::burn_disc* m_disc = nullptr;
};

// Frees a burn_write_opts when it goes out of scope.
struct WriteOptsDeleter {
    void operator()(burn::burn_write_opts* opts) const { burn::burn_write_opts_free(opts); }
};
using WriteOpts = std::unique_ptr<burn::burn_write_opts, WriteOptsDeleter>;

// ---- the steps of a burn ----------------------------------------------------------------

// New tracks go only on a blank or appendable disc.
Result checkWritableDisc(burn::burn_drive* d, const std::string& device)
{
    switch (burn::burn_disc_get_status(d)) {
    case burn::BURN_DISC_BLANK:
    case burn::BURN_DISC_APPENDABLE:
        return Result::success();
    case burn::BURN_DISC_EMPTY:
        return Result::failure("There is no disc in " + device + ".");
    case burn::BURN_DISC_FULL:
        return Result::failure("The disc in " + device + " is not blank" +
                               std::string(burn::burn_disc_erasable(d) ? "; erase it first." : "."));
    default:
        return Result::failure("The disc in " + device + " cannot be written.");
    }
}

// SAO audio at 4x, underrun-proof, with power calibration, closing the disc; for real,
// or as the drive's simulation (laser off) when asked.
Result makeWriteOptions(burn::burn_drive* d, const std::string& device, bool simulate, WriteOpts& opts)
{
    opts.reset(burn::burn_write_opts_new(d));
    if (!opts)
        return Result::failure("libburn could not make the write options.");
    if (burn::burn_write_opts_set_write_type(opts.get(), burn::BURN_WRITE_SAO, burn::BURN_BLOCK_SAO) != 1)
        return Result::failure("The drive " + device + " cannot write audio discs at once (SAO).");
    burn::burn_write_opts_set_simulate(opts.get(), simulate ? 1 : 0);
    burn::burn_write_opts_set_underrun_proof(opts.get(), 1);
    burn::burn_write_opts_set_perform_opc(opts.get(), 1);
    burn::burn_write_opts_set_multi(opts.get(), 0);  // close the disc: CD players read one session
    burn::burn_drive_set_speed(d, 0, DiscRecording::kBurnSpeedKBps);
    return Result::success();
}

// libburn's own test of the layout against the medium, before anything is written.
Result precheckWrite(burn::burn_write_opts* opts, burn::burn_disc* disc, const std::string& device,
                     std::vector<burnrules::Message>& messages)
{
    std::vector<char> reasons(BURN_REASONS_LEN, '\0');
    if (burn::burn_precheck_write(opts, disc, reasons.data(), 0) > 0)
        return Result::success();
    appendMessages(messages);
    return Result::failure("The disc in " + device +
                           " cannot take this burn: " + std::string(reasons.data()));
}

// How a write or blank that ran to its end went, from the drive's verdict and the
// library's messages.
Result runOutcome(bool wentWell, bool cancelSent, const std::vector<burnrules::Message>& messages,
                  const char* fallbackReason)
{
    if (wentWell)
        return Result::success();
    if (cancelSent)
        return Result::cancelled();
    const std::string reason = burnrules::failureReason(messages);
    return Result::failure(reason.empty() ? fallbackReason : reason);
}

void waitWhileSpawning(burn::burn_drive* d)
{
    while (burn::burn_drive_get_status(d, nullptr) == burn::BURN_DRIVE_SPAWNING)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace

// ---- the start of a burn or an erase --------------------------------------------------

// What a burn or an erase holds while it runs, taken in the order both need: the library
// to itself (a second operation fails at once as busy), the progress shown from its first
// phase (and Idle again however the operation ends), and the drive grabbed with its tray
// closed.
class BurnDiscRecording::RunningOperation {
public:
    explicit RunningOperation(BurnDiscRecording& owner)
        : m_owner(owner)
    { }
    RunningOperation(const RunningOperation&) = delete;
    RunningOperation& operator=(const RunningOperation&) = delete;
    ~RunningOperation()
    {
        m_grabbed.release(false);
        if (m_progressShownFlg)
            m_owner.setProgress(DiscProgress{});
    }  // the library is given back last

    // Cancelled when the flag was raised while the drive was being grabbed.
    Result start(int drive, const DiscProgress& first, const std::atomic<bool>& cancel)
    {
        std::string problem;
        if (!m_owner.driveAddress(drive, m_strDevice, problem))
            return Result::failure(problem);
        m_libLock = std::unique_lock<std::mutex>(m_owner.m_libMutex, std::try_to_lock);
        if (!m_libLock.owns_lock())
            return Result::failure(cdtext::driveBusyText(m_strDevice));
        m_owner.setProgress(first);
        m_progressShownFlg = true;
        drainMessages();
        if (!m_grabbed.grab(m_strDevice, true, &cancel, problem, m_arrayMessage))
            return cancel.load() ? Result::cancelled() : Result::failure(problem);
        return Result::success();
    }

    burn::burn_drive* drive() const { return m_grabbed.drive(); }
    const std::string& device() const { return m_strDevice; }
    // Every message of the library since the drive was grabbed.
    std::vector<burnrules::Message>& messages() { return m_arrayMessage; }
    void releaseDrive() { m_grabbed.release(false); }

private:
    BurnDiscRecording& m_owner;
    std::unique_lock<std::mutex> m_libLock;
    std::string m_strDevice;
    GrabbedDrive m_grabbed;
    std::vector<burnrules::Message> m_arrayMessage;
    bool m_progressShownFlg = false;
};

// ---- BurnDiscRecording --------------------------------------------------------------------

bool BurnDiscRecording::cdTextPacks(const BurnRequest& request, std::vector<unsigned char>& packs,
                                    std::string& error)
{
    packs.clear();
    if (!request.hasCdText())
        return true;
    burn::burn_session* session = burn::burn_session_create();
    if (!session) {
        error = "libburn could not make the disc layout.";
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; ok && i < request.tracks.size(); ++i) {
        burn::burn_track* track = burn::burn_track_create();
        ok = track && burn::burn_session_add_track(session, track, BURN_POS_END) == 1;
        if (track)
            burn::burn_track_free(track);
    }
    if (!ok)
        error = "libburn could not make a track.";
    ok = ok && addCdText(session, request, error);
    unsigned char* bytes = nullptr;
    int count = 0;
    if (ok && burn::burn_cdtext_from_session(session, &bytes, &count, 0) > 0 && bytes) {
        packs.assign(bytes, bytes + static_cast<std::size_t>(count) * 18);
        std::free(bytes);
    }
    burn::burn_session_free(session);
    return ok;
}

burn::burn_source* BurnDiscRecording::newTrackSource(std::unique_ptr<SectorSource> reader, std::string& error)
{
    auto data = std::make_unique<PcmSourceData>(std::move(reader));
    if (!data->reader->open()) {
        error = data->reader->error();
        return nullptr;
    }
    // burn_source_free() releases the struct with free(), so it comes from calloc().
    auto* source = static_cast<burn::burn_source*>(std::calloc(1, sizeof(burn::burn_source)));
    if (!source) {
        error = "Out of memory.";
        return nullptr;
    }
    source->refcount = 1;
    source->read = pcmSourceRead;  // version 0 of the interface: read, not read_xt
    source->read_sub = nullptr;
    source->get_size = pcmSourceGetSize;
    source->set_size = pcmSourceSetSize;
    source->free_data = pcmSourceFree;
    source->next = nullptr;
    source->data = data.release();
    return source;
}

BurnDiscRecording::BurnDiscRecording(DiscTrackFeeds& feeds)
    : m_feeds(feeds)
    , m_nConversionThreads(feeds.defaultThreads())
{ }

BurnDiscRecording::~BurnDiscRecording()
{
    std::lock_guard<std::mutex> lock(m_libMutex);
    if (m_libStartedFlg)
        burn::burn_finish();
}

bool BurnDiscRecording::startLibrary(std::string& error)
{
    if (m_libStartedFlg)
        return true;
    if (!burn::burn_initialize()) {
        error = "The CD burning library (libburn) could not be started.";
        return false;
    }
    // Queue NOTE and worse for the user, print nothing on stderr.
    char queue[] = "NOTE";
    char print[] = "NEVER";
    char prefix[] = "libburn : ";
    burn::burn_msgs_set_severities(queue, print, prefix);
    // Exclusive but non-blocking opens: a busy drive is reported, never waited for.
    burn::burn_preset_device_open(1, 0, 0);
    m_libStartedFlg = true;
    return true;
}

void BurnDiscRecording::scanOnce()
{
    std::lock_guard<std::mutex> scanLock(m_scanMutex);
    if (m_scannedFlg)
        return;
    std::lock_guard<std::mutex> lock(m_libMutex);
    m_scannedFlg = true;
    std::string error;
    if (!startLibrary(error)) {
        m_strScanProblem = error;
        return;
    }
    burn::burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    int ret = 0;
    while ((ret = burn::burn_drive_scan(&infos, &count)) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<burnrules::Message> messages = drainMessages();
    if (ret > 0) {
        for (unsigned int i = 0; i < count && infos; ++i) {
            burn::burn_drive_info& info = infos[i];
            if (!info.write_cdr && !info.write_cdrw)
                continue;  // a reader cannot write a CD
            char address[BURN_DRIVE_ADR_LEN] = {0};
            if (burn::burn_drive_d_get_adr(info.drive, address) <= 0)
                continue;
            m_arrayDrive.push_back(DiscDrive{trimmed(info.vendor, sizeof info.vendor),
                                             trimmed(info.product, sizeof info.product), address, false});
        }
        // Keep only the addresses: drop the drives (and their locks) until an operation grabs one.
        for (unsigned int i = 0; i < count && infos; ++i)
            burn::burn_drive_info_forget(&infos[i], 0);
    } else {
        m_strScanProblem = "The drive scan failed" + std::string(messages.empty() ? "." : ": ") +
                           burnrules::failureReason(messages);
    }
    burn::burn_drive_info_free(infos);
    if (m_arrayDrive.empty() && m_strScanProblem.empty())
        m_strScanProblem = burnrules::permissionHint(burnrules::probeOpticalDevices("/dev"));
}

std::vector<DiscDrive> BurnDiscRecording::drives()
{
    scanOnce();
    std::lock_guard<std::mutex> scanLock(m_scanMutex);
    return m_arrayDrive;
}

std::string BurnDiscRecording::drivesProblem()
{
    scanOnce();
    std::lock_guard<std::mutex> scanLock(m_scanMutex);
    return m_strScanProblem;
}

bool BurnDiscRecording::driveAddress(int drive, std::string& device, std::string& error)
{
    const std::vector<DiscDrive> list = drives();
    if (drive < 0 || drive >= static_cast<int>(list.size())) {
        error = "There is no drive " + std::to_string(drive) + ".";
        return false;
    }
    device = list[static_cast<std::size_t>(drive)].device;
    return true;
}

DiscProgress BurnDiscRecording::progress() const
{
    std::lock_guard<std::mutex> lock(m_progressMutex);
    return m_progress;
}

void BurnDiscRecording::setProgress(const DiscProgress& progress)
{
    std::lock_guard<std::mutex> lock(m_progressMutex);
    m_progress = progress;
}

ResultOf<MediaInfo> BurnDiscRecording::mediaInfo(int drive)
{
    std::string device;
    std::string problem;
    if (!driveAddress(drive, device, problem))
        return ResultOf<MediaInfo>::failure(problem);
    std::unique_lock<std::mutex> lock(m_libMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return ResultOf<MediaInfo>::failure(cdtext::driveBusyText(device));
    drainMessages();
    GrabbedDrive grabbed;
    std::vector<burnrules::Message> messages;
    if (!grabbed.grab(device, false, nullptr, problem, messages))
        return ResultOf<MediaInfo>::failure(problem);
    burn::burn_drive* d = grabbed.drive();
    int profile = 0;
    char profileName[80] = {0};
    if (burn::burn_disc_get_profile(d, &profile, profileName) != 1)
        profile = 0;
    const burn::burn_disc_status status = burn::burn_disc_get_status(d);
    const bool erasable = burn::burn_disc_erasable(d) != 0;
    long long available = 0;
    if (status == burn::BURN_DISC_BLANK || status == burn::BURN_DISC_APPENDABLE)
        available = static_cast<long long>(burn::burn_disc_available_space(d, nullptr));
    grabbed.release(false);
    drainMessages();
    return ResultOf<MediaInfo>::success(
        burnrules::describeMedium(profile, stateOf(status), erasable, available));
}

Result BurnDiscRecording::eject(int drive)
{
    std::string device;
    std::string problem;
    if (!driveAddress(drive, device, problem))
        return Result::failure(problem);
    std::unique_lock<std::mutex> lock(m_libMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return Result::failure(cdtext::driveBusyText(device));
    drainMessages();
    GrabbedDrive grabbed;
    std::vector<burnrules::Message> messages;
    if (!grabbed.grab(device, false, nullptr, problem, messages))
        return Result::failure(problem);
    grabbed.release(true);
    drainMessages();
    return Result::success();
}

Result BurnDiscRecording::burn(int drive, const BurnRequest& request, const std::atomic<bool>& cancel)
{
    if (request.tracks.empty()) {
        // An unknown drive is still the first thing said.
        std::string device;
        std::string problem;
        if (!driveAddress(drive, device, problem))
            return Result::failure(problem);
        return Result::failure("There are no tracks to write.");
    }
    DiscProgress progress;
    progress.phase = DiscProgress::Phase::Preparing;
    progress.trackCount = static_cast<int>(request.tracks.size());
    progress.canCancel = true;
    RunningOperation operation(*this);
    if (const Result started = operation.start(drive, progress, cancel); !started)
        return started;
    burn::burn_drive* d = operation.drive();
    const std::string& device = operation.device();

    if (const Result writable = checkWritableDisc(d, device); !writable)
        return writable;
    std::vector<AudioTrack> audio;
    for (const DiscTrack& t : request.tracks)
        audio.push_back(t.audio);
    // Declared before the layout: its readers may hold the feed's conversions past it.
    const std::unique_ptr<DiscTrackFeed> pFeed = m_feeds.feed(audio, m_nConversionThreads, &cancel);
    DiscTrackFeed& feed = *pFeed;
    AudioDisc layout;
    std::string problem;
    if (!layout.build(request, feed, problem))
        return Result::failure(problem);
    WriteOpts opts;
    if (const Result made = makeWriteOptions(d, device, request.simulate, opts); !made)
        return made;
    if (const Result fits = precheckWrite(opts.get(), layout.disc(), device, operation.messages()); !fits)
        return fits;
    if (cancel.load())
        return Result::cancelled();

    std::vector<std::uint64_t> trackBlocks;
    for (const DiscTrack& t : request.tracks)
        trackBlocks.push_back(t.audio.lengthBlocks());
    feed.start();  // the first tracks convert while the lead-in is written
    burn::burn_disc_write(opts.get(), layout.disc());
    const bool cancelSent = followWrite(d, trackBlocks, progress, cancel);
    const bool wroteWell = burn::burn_drive_wrote_well(d) == 1;
    appendMessages(operation.messages());
    feed.stop();
    opts.reset();
    operation.releaseDrive();
    // A track that failed to convert says why, where libburn only saw its source fail.
    if (!wroteWell && !cancelSent && !feed.failure().empty())
        return Result::failure(feed.failure());
    return runOutcome(wroteWell, cancelSent, operation.messages(), "The burn failed.");
}

bool BurnDiscRecording::followWrite(burn::burn_drive* d, const std::vector<std::uint64_t>& trackBlocks,
                                    DiscProgress& progress, const std::atomic<bool>& cancel)
{
    bool cancelSent = false;
    burn::burn_progress p{};
    waitWhileSpawning(d);
    for (;;) {
        const burn::burn_drive_status status = burn::burn_drive_get_status(d, &p);
        if (status == burn::BURN_DRIVE_IDLE)
            break;
        if (cancel.load()) {
            // libburn acts on it only while the drive reads or writes; repeat until it does.
            burn::burn_drive_cancel(d);
            cancelSent = true;
        }
        progress.phase = phaseOf(status, progress.phase);
        if (progress.phase == DiscProgress::Phase::Writing) {
            progress.track = p.track + 1;
            progress.percent = burnrules::writePercent(trackBlocks, p.track, p.sector);
        } else if (progress.phase == DiscProgress::Phase::LeadOut) {
            progress.percent = 100;
        } else if (progress.percent < 0) {
            progress.percent = 0;
        }
        setProgress(progress);
        std::this_thread::sleep_for(kPollDelay);
    }
    return cancelSent;
}

Result BurnDiscRecording::erase(int drive, const std::atomic<bool>& cancel)
{
    DiscProgress progress;
    progress.phase = DiscProgress::Phase::Preparing;
    progress.canCancel = true;  // until the drive starts blanking
    RunningOperation operation(*this);
    if (const Result started = operation.start(drive, progress, cancel); !started)
        return started;
    burn::burn_drive* d = operation.drive();
    const std::string& device = operation.device();

    const burn::burn_disc_status status = burn::burn_disc_get_status(d);
    if (status == burn::BURN_DISC_EMPTY)
        return Result::failure("There is no disc in " + device + ".");
    if (status == burn::BURN_DISC_BLANK)
        return Result::failure("The disc in " + device + " is already blank.");
    if ((status != burn::BURN_DISC_FULL && status != burn::BURN_DISC_APPENDABLE) ||
        !burn::burn_disc_erasable(d))
        return Result::failure("The disc in " + device + " cannot be erased.");
    if (cancel.load())
        return Result::cancelled();

    progress.phase = DiscProgress::Phase::Erasing;
    progress.percent = 0;
    progress.canCancel = false;  // libburn hands the blank to the drive and cannot stop it
    setProgress(progress);
    burn::burn_disc_erase(d, 1);
    burn::burn_progress p{};
    waitWhileSpawning(d);
    while (burn::burn_drive_get_status(d, &p) != burn::BURN_DRIVE_IDLE) {
        progress.percent = burnrules::erasePercent(p.sector, p.sectors);
        setProgress(progress);
        std::this_thread::sleep_for(kPollDelay);
    }
    const bool erasedWell = burn::burn_drive_wrote_well(d) == 1;
    appendMessages(operation.messages());
    operation.releaseDrive();
    return runOutcome(erasedWell, false, operation.messages(), "The erase failed.");
}

}  // namespace sonnelo
