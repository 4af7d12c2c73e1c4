/*
 * Each removal is tried once through the file layer, and a refusal becomes an alert with the path
 * and the system's reason; nothing is returned, so the caller cannot tell.
 */
#include "platform/Cleanup.h"

#include "platform/Alerts.h"
#include "platform/FileSystem.h"

namespace sonnelo {

void removeUnfinishedFile(FileSystem& fs, Alerts& alerts, const std::string& path)
{
    if (const Result removed = fs.removeFile(path); !removed)
        alerts.inform("Can not remove file !", "file : " + path + "\n" + removed.reason());
}

void removeProbeFolder(FileSystem& fs, Alerts& alerts, const std::string& path)
{
    if (const Result removed = fs.removeFolder(path); !removed)
        alerts.inform("Can not remove folder !", "folder : " + path + "\n" + removed.reason());
}

}  // namespace sonnelo
