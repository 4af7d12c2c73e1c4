#pragma once

#include "linux/LocalFileSystem.h"

#include <set>
#include <string>

namespace sonnelo::test {

// The real local file system, except that removing a chosen path fails with a chosen
// reason: the cheap way to see what a caller does when the system refuses a removal.
class RefusingFileSystem : public LocalFileSystem {
public:
    static constexpr const char* kReason = "Device or resource busy";

    void refuseRemoval(const std::string& path) { m_setRefused.insert(path); }

    Result removeFile(const std::string& path) override
    {
        return m_setRefused.count(path) ? Result::failure(kReason) : LocalFileSystem::removeFile(path);
    }
    Result removeFolder(const std::string& path) override
    {
        return m_setRefused.count(path) ? Result::failure(kReason) : LocalFileSystem::removeFolder(path);
    }

private:
    std::set<std::string> m_setRefused;
};

}  // namespace sonnelo::test
