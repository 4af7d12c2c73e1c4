/*
 * Chooses a track's reader by its converts flag, sized by frame count when converting and by a
 * byte range otherwise, and gives the caller ownership.
 */
#include "cd/TrackSectorReader.h"

#include "cd/ConvertedSectorReader.h"
#include "cd/PcmSectorReader.h"

namespace sonnelo {

std::unique_ptr<TrackSectorReader> TrackSectorReader::forTrack(const AudioTrack& track)
{
    if (track.converts)
        return std::make_unique<ConvertedSectorReader>(track.filePath, track.frames(), track.silenceBytes);
    return std::make_unique<PcmSectorReader>(track.filePath, track.dataOffset, track.dataBytes,
                                             track.silenceBytes);
}

}  // namespace sonnelo
