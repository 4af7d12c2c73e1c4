#pragma once

#include "platform/Result.h"

#include <string>

namespace sonnelo {

class Alerts;
class Workspace;

// Tells a failure of a job's step that comes of its volume going away (unplugged or
// unmounted) from any other, and says so once: a job whose volume is gone would
// otherwise report each file it can no longer write or remove, with the system's
// "No such file or directory" for each.
class VolumeWatch {
public:
    // folder: the place the job writes; job: "export" or "import", for the message.
    VolumeWatch(const Workspace& workspace, const std::string& folder, std::string job);

    // A failure of kind Gone, or of kind Missing or Io (or of no kind the caller knows,
    // ErrorKind::Other) while the removable volume that held the folder when the job
    // began is no longer mounted.
    bool wentAway(ErrorKind kind);
    bool wentAway(const Result& failure) { return !failure.ok() && wentAway(failure.kind()); }
    // True once a failure was found to be the volume's loss.
    bool lost() const { return m_lostFlg; }

    // "REC went away during the export: unplugged or unmounted".
    const std::string& message() const { return m_strMessage; }
    // Shows the message, the first time only.
    void tell(Alerts& alerts);

private:
    bool stillMounted() const;

    const Workspace& m_workspace;
    std::string m_strFolder;
    std::string m_strVolumeFolder;  // the mounted volume holding the folder; "" when none
    std::string m_strMessage;
    bool m_lostFlg = false;
    bool m_toldFlg = false;
};

}  // namespace sonnelo
