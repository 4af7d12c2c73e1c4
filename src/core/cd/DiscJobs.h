#pragma once

#include "platform/DiscRecording.h"
#include "platform/Job.h"
#include "platform/Result.h"

namespace sonnelo {

// The disc service's blocking calls as jobs. Each runs one call of DiscRecording; its
// progress is the service's own (DiscRecording::progress), which the runner reads, so
// nothing is reported to the context's sink. Burn and erase stop at the context's cancel
// token as far as the drive allows; the others do not look at it.

// A burn, or the image of the "Disc image (CUE/BIN)" drive.
struct DiscBurnRequest {
    int drive = -1;
    BurnRequest burn;
};

// A call about one drive: erase, eject, the medium in it.
struct DiscDriveRequest {
    int drive = -1;
};

Job<DiscBurnRequest, Result> discBurnJob(DiscRecording& disc);
Job<DiscDriveRequest, Result> discEraseJob(DiscRecording& disc);
Job<DiscDriveRequest, Result> discEjectJob(DiscRecording& disc);
Job<DiscDriveRequest, ResultOf<MediaInfo>> discMediumJob(DiscRecording& disc);

}  // namespace sonnelo
