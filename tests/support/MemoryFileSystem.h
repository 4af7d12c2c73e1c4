/*
 * Keeps a file tree as a map from path to shared byte string, plus a set of folders made
 * explicitly. Opening or creating a file hands out a MemoryFile that holds the same string as the
 * map, so a write through it shows at once in bytes(), and the string outlives a rename or removal
 * of its name. Folders above a file are not stored but found by path prefix. A test fills the tree
 * with put, lets the code under test work on it, then looks at calls, has and bytes.
 */
#pragma once

#include "platform/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sonnelo::test {

// Files held in memory, for the tests that a format reaches its bytes only through
// the layer it was given: nothing here touches the disk, and every call is recorded
// ("openFile PATH", "createFile PATH", "rename FROM TO", ...). Folders exist when
// made, or when a file is in them; no links.
class MemoryFileSystem : public FileSystem {
public:
    // In call order. listFolder and listFolderEntries appear as scanFolder, through which they
    // run, and renameNoReplace as rename; put, entryType and the calls on an open file leave no
    // entry.
    std::vector<std::string> calls;

    void put(const std::string& path, std::string bytes)
    {
        // A new string each time: a file already open on this path keeps the old bytes.
        m_files[path] = std::make_shared<std::string>(std::move(bytes));
    }
    bool has(const std::string& path) const { return m_files.count(path) != 0; }
    // Throws std::out_of_range for a path that holds no file.
    const std::string& bytes(const std::string& path) const { return *m_files.at(path); }
    std::size_t fileCount() const { return m_files.size(); }
    // Matches by prefix, so "openFile /a" is also found when "/ab" was opened.
    bool called(const std::string& prefix) const
    {
        return std::any_of(calls.begin(), calls.end(),
                           [&](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; });
    }

    EntryType entryType(const std::string& path) const override
    {
        if (has(path))
            return EntryType::RegularFile;
        return isFolder(path) ? EntryType::Directory : EntryType::Missing;
    }
    Result listFolder(const std::string& path, std::vector<std::string>& names) const override
    {
        std::vector<FsEntry> entries;
        Result r = listFolderEntries(path, entries);
        names.clear();
        for (const FsEntry& e : entries)
            names.push_back(e.name);
        return r;
    }
    Result listFolderEntries(const std::string& path, std::vector<FsEntry>& entries) const override
    {
        entries.clear();
        Result r = scanFolder(path, [&](const FsEntry& e) {
            entries.push_back(e);
            return true;
        });
        // The map yields names in byte order, with "a10" before "a2"; hence the sort.
        sortNatural(entries);
        return r;
    }
    Result scanFolder(const std::string& path,
                      const std::function<bool(const FsEntry&)>& visit) const override
    {
        // calls is not mutable, so the const methods that record themselves have to cast.
        const_cast<MemoryFileSystem*>(this)->calls.push_back("scanFolder " + path);
        if (!isFolder(path))
            return Result::failure(ErrorKind::Missing, errorKindText(ErrorKind::Missing));
        const std::string prefix = path + "/";
        // Visits the files directly in the folder. For "/a" the prefix is "/a/": "/a/x" is visited
        // as "x", while "/a/b/y" is skipped for the slash after the prefix. The visitor ends the
        // scan by returning false, which still counts as success.
        for (const auto& [name, bytes] : m_files)
            if (name.compare(0, prefix.size(), prefix) == 0 &&
                name.find('/', prefix.size()) == std::string::npos)
                if (!visit(FsEntry{name.substr(prefix.size()), EntryType::RegularFile}))
                    break;
        return Result::success();
    }
    Result makeFolder(const std::string& path) override
    {
        calls.push_back("makeFolder " + path);
        // A folder that exists only through its files counts as present too.
        if (entryType(path) != EntryType::Missing)
            return Result::failure(ErrorKind::Exists, errorKindText(ErrorKind::Exists));
        m_folders.insert(path);
        return Result::success();
    }
    Result removeFolder(const std::string& path) override
    {
        calls.push_back("removeFolder " + path);
        // Only folders from makeFolder are in this set; files under the path are not touched.
        return m_folders.erase(path) != 0
                   ? Result::success()
                   : Result::failure(ErrorKind::Missing, errorKindText(ErrorKind::Missing));
    }
    Result removeFile(const std::string& path) override
    {
        calls.push_back("removeFile " + path);
        return m_files.erase(path) != 0
                   ? Result::success()
                   : Result::failure(ErrorKind::Missing, errorKindText(ErrorKind::Missing));
    }
    // Mode and links are ignored: the file can be read and written however it was opened.
    ResultOf<std::unique_ptr<File>> openFile(const std::string& path, OpenMode, Links) override
    {
        calls.push_back("openFile " + path);
        const auto found = m_files.find(path);
        if (found == m_files.end())
            return ResultOf<std::unique_ptr<File>>::failure(
                isFolder(path) ? ErrorKind::NotRegularFile : ErrorKind::Missing,
                isFolder(path) ? "not a regular file" : errorKindText(ErrorKind::Missing));
        return ResultOf<std::unique_ptr<File>>::success(std::make_unique<MemoryFile>(found->second));
    }
    ResultOf<std::unique_ptr<File>> createFile(const std::string& path) override
    {
        calls.push_back("createFile " + path);
        // Creation is exclusive: a file or folder already at that path makes it fail.
        if (entryType(path) != EntryType::Missing)
            return ResultOf<std::unique_ptr<File>>::failure(ErrorKind::Exists,
                                                            errorKindText(ErrorKind::Exists));
        auto bytes = std::make_shared<std::string>();
        m_files[path] = bytes;
        return ResultOf<std::unique_ptr<File>>::success(std::make_unique<MemoryFile>(bytes));
    }
    Result rename(const std::string& from, const std::string& to) override
    {
        calls.push_back("rename " + from + " " + to);
        const auto found = m_files.find(from);
        if (found == m_files.end())
            return Result::failure(ErrorKind::Missing, errorKindText(ErrorKind::Missing));
        // The string is held before the entry goes, since erase invalidates found. Storing it only
        // after the erase also keeps a file that is renamed to its own name.
        auto bytes = found->second;
        m_files.erase(found);
        m_files[to] = bytes;
        return Result::success();
    }
    Result renameNoReplace(const std::string& from, const std::string& to) override
    {
        // Checked before anything is recorded, so a refused move leaves no entry in calls.
        if (entryType(to) != EntryType::Missing)
            return Result::failure(ErrorKind::Exists, errorKindText(ErrorKind::Exists));
        return rename(from, to);
    }
    Result syncFolder(const std::string& path) override
    {
        calls.push_back("syncFolder " + path);
        return Result::success();
    }
    ResultOf<FileInfo> stat(const std::string& path, Links) const override
    {
        const_cast<MemoryFileSystem*>(this)->calls.push_back("stat " + path);
        FileInfo info;
        info.type = entryType(path);
        if (info.type == EntryType::Missing)
            return ResultOf<FileInfo>::failure(ErrorKind::Missing, errorKindText(ErrorKind::Missing));
        if (has(path))
            info.size = bytes(path).size();
        return ResultOf<FileInfo>::success(info);
    }
    // Succeeds each time, also for a path that is already locked or does not exist.
    ResultOf<std::unique_ptr<FileLock>> tryLock(const std::string& path, LockMode) override
    {
        calls.push_back("tryLock " + path);
        return ResultOf<std::unique_ptr<FileLock>>::success(std::make_unique<FileLock>());
    }

private:
    // Shares its bytes with the name: a renamed file keeps them, as an open file would.
    class MemoryFile final : public File {
    public:
        explicit MemoryFile(std::shared_ptr<std::string> bytes)
            : m_bytes(std::move(bytes))
        { }
        ResultOf<std::size_t> readAt(std::uint64_t offset, void* buffer, std::size_t count) override
        {
            // Reading at or past the end gives zero bytes, not an error, and this test keeps the
            // subtraction below from wrapping. With 10 bytes held, 5 asked for at offset 8 give 2.
            if (offset >= m_bytes->size())
                return ResultOf<std::size_t>::success(0);
            const std::size_t n = std::min<std::size_t>(count, m_bytes->size() - offset);
            std::memcpy(buffer, m_bytes->data() + offset, n);
            return ResultOf<std::size_t>::success(n);
        }
        Result writeAt(std::uint64_t offset, const void* buffer, std::size_t count) override
        {
            // Grows the file to fit, zero-filling any gap: 4 bytes held and 2 written at offset 6
            // make 8, with bytes 4 and 5 zero.
            if (m_bytes->size() < offset + count)
                m_bytes->resize(offset + count, '\0');
            std::memcpy(&(*m_bytes)[offset], buffer, count);
            return Result::success();
        }
        ResultOf<std::uint64_t> size() override { return ResultOf<std::uint64_t>::success(m_bytes->size()); }
        Result truncate(std::uint64_t length) override
        {
            // Also lengthens, with zero bytes.
            m_bytes->resize(length, '\0');
            return Result::success();
        }
        Result syncData() override { return Result::success(); }
        Result sync() override { return Result::success(); }
        ResultOf<std::uint32_t> permissions() override { return ResultOf<std::uint32_t>::success(m_nMode); }
        Result setPermissions(std::uint32_t permissions) override
        {
            m_nMode = permissions;
            return Result::success();
        }
        Result close() override { return Result::success(); }

    private:
        std::shared_ptr<std::string> m_bytes;
        // Kept per open file, not per path: opening the path again starts from 0644.
        std::uint32_t m_nMode = 0644;
    };

    bool isFolder(const std::string& path) const
    {
        if (m_folders.count(path) != 0)
            return true;
        // The slash keeps "/ab/x" from making "/a" a folder. Deeper files count too: "/a/b/c"
        // makes both "/a" and "/a/b" folders.
        const std::string prefix = path + "/";
        return std::any_of(m_files.begin(), m_files.end(),
                           [&](const auto& f) { return f.first.compare(0, prefix.size(), prefix) == 0; });
    }

    std::map<std::string, std::shared_ptr<std::string>> m_files;
    std::set<std::string> m_folders;
};

}  // namespace sonnelo::test
