#pragma once

#include "platform/FileSystem.h"
#include "platform/Result.h"
#include "platform/Workspace.h"

namespace sonnelo {

// Takes a recorder disk out of use the way a file manager does: unmounts its volume
// and, where the drive allows it, powers the drive off. On failure the reason says
// why, and how the user can unmount it by hand.
class VolumeEjector {
public:
    virtual ~VolumeEjector() = default;

    [[nodiscard]] virtual Result eject(const Volume& volume) = 0;
};

}  // namespace sonnelo
