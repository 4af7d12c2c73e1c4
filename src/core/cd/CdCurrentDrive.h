#pragma once

#include "platform/DiscRecording.h"

namespace sonnelo {

// The one current CD drive of the program (g_devDrive): chosen in the CD writer
// panel, burned on there, shown, erased and ejected by the drive and medium panel.
class CdCurrentDrive {
public:
    void set(int index, const DiscDrive& drive)
    {
        m_index = index < 0 ? -1 : index;
        m_drive = drive;
    }
    void clear() { set(-1, DiscDrive{}); }

    bool isSet() const { return m_index >= 0; }
    // The drive's index in the disc-recording service's list; -1 when none.
    int index() const { return m_index; }
    const DiscDrive* drive() const { return isSet() ? &m_drive : nullptr; }

private:
    int m_index = -1;
    DiscDrive m_drive;
};

}  // namespace sonnelo
