/*
 * Separates export failures caused by the volume going away, told through the volume watch, from
 * those a step must report itself.
 */
#include "export/ExportContext.h"

#include "platform/Alerts.h"
#include "platform/FileSystem.h"
#include "transfer/PathMessages.h"
#include "transfer/VolumeWatch.h"

namespace sonnelo {

bool ExportContext::volumeLost(const Result& failure)
{
    if (!volume.wentAway(failure))
        return false;
    volume.tell(alerts);
    return true;
}

bool ExportContext::volumeLostUnknown()
{
    return volumeLost(Result::failure(ErrorKind::Other, std::string()));
}

void ExportContext::removeMadeFile(const std::string& path)
{
    const Result removed = fs.removeFile(path);
    // Asking volumeLost() first keeps a vanished volume from also raising an alert about the file.
    if (!removed && !volumeLost(removed))
        alerts.inform("Can not remove file !", fileMessage(path) + "\n" + removed.reason());
}

}  // namespace sonnelo
