#pragma once

#include "linux/LocalFileSystem.h"

#include <set>
#include <string>

namespace sonnelo::test {

// The real local file system, except that removing a chosen path (or any path that
// begins with a chosen text, for names with a random part) fails with a chosen reason,
// and so may making a folder: the cheap way to see what a caller does when the system
// refuses.
class RefusingFileSystem : public LocalFileSystem {
public:
    static constexpr const char* kReason = "Device or resource busy";

    void refuseRemoval(const std::string& path) { m_setRefused.insert(path); }
    void refuseRemovalOfPathsStartingWith(const std::string& head) { m_setRefusedHeads.insert(head); }
    // Folders whose path begins with head are not made; the reason says why.
    void refuseMakingFolders(const std::string& head, const std::string& reason)
    {
        m_strMakeHead = head;
        m_strMakeReason = reason;
    }

    Result removeFile(const std::string& path) override
    {
        return refused(path) ? Result::failure(kReason) : LocalFileSystem::removeFile(path);
    }
    Result removeFolder(const std::string& path) override
    {
        return refused(path) ? Result::failure(kReason) : LocalFileSystem::removeFolder(path);
    }
    Result makeFolder(const std::string& path) override
    {
        if (!m_strMakeHead.empty() && path.compare(0, m_strMakeHead.size(), m_strMakeHead) == 0)
            return Result::failure(m_strMakeReason);
        return LocalFileSystem::makeFolder(path);
    }

private:
    bool refused(const std::string& path) const
    {
        if (m_setRefused.count(path))
            return true;
        for (const std::string& head : m_setRefusedHeads)
            if (path.compare(0, head.size(), head) == 0)
                return true;
        return false;
    }

    std::set<std::string> m_setRefused;
    std::set<std::string> m_setRefusedHeads;
    std::string m_strMakeHead;
    std::string m_strMakeReason;
};

}  // namespace sonnelo::test
