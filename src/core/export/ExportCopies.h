#pragma once

#include "recorder/RecorderSong.h"

#include <cstdint>
#include <string>

namespace sonnelo {

struct ExportContext;
struct ExportSource;
struct ExportedTrack;
enum class TrackExport;

// The recorder files of one export into one song: each track file copied (or
// converted) under a hidden name, then renamed to the first free recorder file name,
// never over anything, and synced into the folder before any event names it.
class ExportCopies {
public:
    ExportCopies(ExportContext& context, const RecorderSong& song);

    // The first free recorder file name from the last one taken on (links not
    // followed); false when none is left.
    bool takeFreeName(std::string& name);
    // Copies one track file into the recorder file result.fileName (taken again when
    // the name appeared meanwhile); how it ended, its data bytes in result. The
    // progress counts on from doneBefore.
    TrackExport copy(const ExportSource& source, std::uint64_t doneBefore, ExportedTrack& result);

private:
    // Puts the finished hidden copy in place under a free name; on failure an alert
    // said why and the copy is gone.
    TrackExport place(const std::string& temp, ExportedTrack& result);
    // "Can not write wave file !" for dest, unless the volume went away.
    void tellWriteFailed(const std::string& dest, const std::string& reason, bool lost);

    ExportContext& m_ctx;
    RecorderSong m_song;
    int m_nextNumber = 1;  // recorder file numbers below it are taken
};

}  // namespace sonnelo
