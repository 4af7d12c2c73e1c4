#pragma once

#include "platform/FileSystem.h"
#include "platform/Result.h"
#include "platform/Workspace.h"

#include <functional>

namespace sonnelo {

// Takes a recorder disk out of use the way a file manager does: unmounts its volume
// and, where the drive allows it, powers the drive off. On failure the reason says
// why, and how the user can unmount it by hand.
//
// Unmounting flushes the disk's caches and may take minutes on a slow stick, so the
// eject only starts here: the caller's thread goes on with its events meanwhile.
class VolumeEjector {
public:
    // The outcome of one eject.
    using Done = std::function<void(const Result& ejected)>;

    virtual ~VolumeEjector() = default;

    // Starts ejecting volume and returns at once. done runs once with the outcome, on
    // the calling thread from its event loop, never inside this call.
    virtual void eject(const Volume& volume, Done done) = 0;
};

}  // namespace sonnelo
