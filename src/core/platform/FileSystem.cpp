#include "platform/FileSystem.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace sonnelo {

namespace {

std::atomic<FileSystem*> s_pCurrent{nullptr};

}  // namespace

FileSystem& FileSystem::current()
{
    FileSystem* fs = s_pCurrent.load(std::memory_order_acquire);
    if (fs == nullptr) {
        // A program that reaches a file before installing its file layer is wrong at
        // its start; no file may be touched behind the layer's back.
        std::fputs("sonnelo: no file layer installed\n", stderr);
        std::abort();
    }
    return *fs;
}

FileSystem* FileSystem::setCurrent(FileSystem* fs)
{
    return s_pCurrent.exchange(fs, std::memory_order_acq_rel);
}

}  // namespace sonnelo
