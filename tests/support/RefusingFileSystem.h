#pragma once

#include "linux/LocalFileSystem.h"
#include "support/ForwardingFileSystem.h"
#include "linux/PosixErrors.h"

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
    // Folders whose path begins with head are not made; the reason says why, and the
    // failure has the kind the system gives with those words ("No space left on
    // device": NoSpace), Other for words of no system error.
    void refuseMakingFolders(const std::string& head, const std::string& reason)
    {
        m_strMakeHead = head;
        m_strMakeReason = reason;
        m_makeKind = ErrorKind::Other;
        for (int err = 1; err < 256; ++err) {
            const Result system = errnoFailure(err);
            if (system.reason() == reason) {
                m_makeKind = system.kind();
                break;
            }
        }
    }

    // From now on every call on a path that begins with head fails with kind, in the
    // words errorKindText gives: a volume that went away (Gone), or whose files vanished
    // (Missing). Reading and writing through files already open still works.
    void failEverythingUnder(const std::string& head, ErrorKind kind)
    {
        m_strFailHead = head;
        m_failKind = kind;
    }

    Result removeFile(const std::string& path) override
    {
        if (failing(path))
            return failure();
        return refused(path) ? Result::failure(kReason) : ForwardingFileSystem::removeFile(path);
    }
    Result removeFolder(const std::string& path) override
    {
        if (failing(path))
            return failure();
        return refused(path) ? Result::failure(kReason) : ForwardingFileSystem::removeFolder(path);
    }
    ResultOf<std::unique_ptr<File>> openFile(const std::string& path, OpenMode mode,
                                             Links links = Links::Follow) override
    {
        if (failing(path))
            return ResultOf<std::unique_ptr<File>>::from(failure());
        return ForwardingFileSystem::openFile(path, mode, links);
    }
    ResultOf<std::unique_ptr<File>> createFile(const std::string& path) override
    {
        if (failing(path))
            return ResultOf<std::unique_ptr<File>>::from(failure());
        return ForwardingFileSystem::createFile(path);
    }
    Result rename(const std::string& from, const std::string& to) override
    {
        if (failing(from) || failing(to))
            return failure();
        return ForwardingFileSystem::rename(from, to);
    }
    Result renameNoReplace(const std::string& from, const std::string& to) override
    {
        if (failing(from) || failing(to))
            return failure();
        return ForwardingFileSystem::renameNoReplace(from, to);
    }
    Result syncFolder(const std::string& path) override
    {
        if (failing(path))
            return failure();
        return ForwardingFileSystem::syncFolder(path);
    }
    ResultOf<FileInfo> stat(const std::string& path, Links links = Links::Follow) const override
    {
        if (failing(path))
            return ResultOf<FileInfo>::from(failure());
        return ForwardingFileSystem::stat(path, links);
    }
    Result makeFolder(const std::string& path) override
    {
        if (failing(path))
            return failure();
        if (!m_strMakeHead.empty() && path.compare(0, m_strMakeHead.size(), m_strMakeHead) == 0)
            return Result::failure(m_makeKind, m_strMakeReason);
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
    bool failing(const std::string& path) const
    {
        return !m_strFailHead.empty() && path.compare(0, m_strFailHead.size(), m_strFailHead) == 0;
    }
    Result failure() const { return Result::failure(m_failKind, errorKindText(m_failKind)); }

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
    ErrorKind m_makeKind = ErrorKind::Other;
    std::string m_strFailHead;
    ErrorKind m_failKind = ErrorKind::Other;
};

}  // namespace sonnelo::test
