/*
 * Wraps the blocking DiscRecording calls as jobs that hand back the call's own result unchanged.
 */
#include "cd/DiscJobs.h"

namespace sonnelo {

Job<DiscBurnRequest, Result> discBurnJob(DiscRecording& disc)
{
    // The lambda holds a reference to the disc, not a copy, so the disc must outlive the job; the
    // same goes for the jobs below.
    return [&disc](const DiscBurnRequest& request, JobContext& context) {
        return disc.burn(request.drive, request.burn, context.cancel);
    };
}

Job<DiscDriveRequest, Result> discEraseJob(DiscRecording& disc)
{
    return [&disc](const DiscDriveRequest& request, JobContext& context) {
        return disc.erase(request.drive, context.cancel);
    };
}

Job<DiscDriveRequest, Result> discEjectJob(DiscRecording& disc)
{
    return [&disc](const DiscDriveRequest& request, JobContext&) { return disc.eject(request.drive); };
}

Job<DiscDriveRequest, ResultOf<MediaInfo>> discMediumJob(DiscRecording& disc)
{
    return [&disc](const DiscDriveRequest& request, JobContext&) { return disc.mediaInfo(request.drive); };
}

}  // namespace sonnelo
