#pragma once

#include "linux/LocalFileSystem.h"
#include "support/ForwardingFileSystem.h"

#include <set>
#include <string>

namespace sonnelo::test {

// The installed file layer (the local one, or an armed fault for a test's scope: a job
// handed this one meets the fault too), except that removing a chosen path (or any
// path that begins with a chosen text, for names with a random part) fails with a
// chosen reason, and so may making a folder: the cheap way to see what a caller does
// when the system refuses.
class RefusingFileSystem : public ForwardingFileSystem {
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
        return refused(path) ? Result::failure(kReason) : ForwardingFileSystem::removeFile(path);
    }
    Result removeFolder(const std::string& path) override
    {
        return refused(path) ? Result::failure(kReason) : ForwardingFileSystem::removeFolder(path);
    }
    Result makeFolder(const std::string& path) override
    {
        if (!m_strMakeHead.empty() && path.compare(0, m_strMakeHead.size(), m_strMakeHead) == 0)
            return Result::failure(m_strMakeReason);
        return ForwardingFileSystem::makeFolder(path);
    }

protected:
    // The installed layer, or the local one while this one is installed itself.
    FileSystem& target() const override
    {
        FileSystem& installed = FileSystem::current();
        if (&installed == this)
            return LocalFileSystem::instance();
        return installed;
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
