#pragma once

#include "platform/Result.h"
#include "recorder/RecorderSong.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sonnelo {

struct ExportContext;
struct ExportSource;
struct ExportedTrack;
enum class TrackExport;

// The recorder files of one export into one song: each track file copied (or
// converted) under a hidden name, then renamed to the first free recorder file name,
// never over anything, and synced into the folder before any event names it. The files
// to convert can be converted several at once into their hidden copies first
// (convertAhead); each is then put in place in track order like a copy made in turn.
class ExportCopies {
public:
    // A track file copied or converted under a hidden name, closed, not yet in place.
    struct HiddenCopy {
        std::string temp;
        bool created = false;
        bool copied = false;
        bool writeFailed = false;
        bool placed = false;               // place dealt with it
        Result error = Result::success();  // the system's failure of the create or write
        std::string readReason;
        std::uint32_t dataBytes = 0;
    };

    ExportCopies(ExportContext& context, const RecorderSong& song);
    // An exception (out of memory) that unwinds the run takes along every file this
    // made that no event names yet: hidden copies, and a copy put in place whose event
    // is not written.
    ~ExportCopies();
    ExportCopies(const ExportCopies&) = delete;
    ExportCopies& operator=(const ExportCopies&) = delete;

    // The song's edit list names the file now: it stays.
    void settle(const std::string& fileName);
    // The song is new: when the run is unwound, it goes whole, with every file made here.
    void setSongIsNew(bool isNew) { m_newSongFlg = isNew; }

    // The first free recorder file name from the last one taken on (links not
    // followed); false when none is left.
    bool takeFreeName(std::string& name);
    // Copies one track file into the recorder file result.fileName (taken again when
    // the name appeared meanwhile); how it ended, its data bytes in result. The
    // progress counts on from doneBefore.
    TrackExport copy(const ExportSource& source, std::uint64_t doneBefore, ExportedTrack& result);
    // The hidden copies of every file to convert, made several at once on the machine's
    // cores, by source index; none when fewer than two files convert. The progress shows
    // their summed bytes.
    std::vector<std::optional<HiddenCopy>> convertAhead(const std::vector<ExportSource>& sources);
    // Alerts what went wrong with a hidden copy, or puts it in place under a free name.
    TrackExport placeHiddenCopy(HiddenCopy& copy, const ExportSource& source, ExportedTrack& result);
    // Removes the hidden copies convertAhead made that were never put in place.
    void removeUnplaced(const std::vector<std::optional<HiddenCopy>>& copies);

private:
    // Makes the hidden copy, reporting bytes written through onBytes; no alert and no
    // question to the volume watch, so that it can run on a worker beside others.
    HiddenCopy makeHiddenCopy(const ExportSource& source, const std::function<void(std::uint64_t)>& onBytes);
    // Puts the finished hidden copy in place under a free name; on failure an alert
    // said why and the copy is gone.
    TrackExport place(const std::string& temp, ExportedTrack& result);
    // "Can not write wave file !" for dest, unless the volume went away.
    void tellWriteFailed(const std::string& dest, const std::string& reason, bool lost);

    // The song's ADL file on the disk names fileName.
    bool adlNames(const std::string& fileName) const;
    void track(const std::string& path);
    void untrack(const std::string& path);
    // Removes a file made here (an alert when the system refuses) and forgets it.
    void removeMade(const std::string& path);

    ExportContext& m_ctx;
    RecorderSong m_song;
    int m_nextNumber = 1;                  // recorder file numbers below it are taken
    const int m_uncaught;                  // exceptions in flight when the run began
    bool m_newSongFlg = false;             // the song goes whole when the run is unwound
    std::mutex m_mutex;                    // the workers of convertAhead track their copies too
    std::set<std::string> m_setUnsettled;  // made, no event names it yet
};

}  // namespace sonnelo
