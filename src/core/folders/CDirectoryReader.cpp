/*
 * Turns directory listings into tree items, one level at a time. addChildren lists a branch's
 * visible subfolders and makeItem looks into each of them, just far enough to choose between
 * branch and leaf. Nothing is cached, so each call reads the disk again, and the file system
 * passed in is held by reference and must outlive the reader.
 */
#include "folders/CDirectoryReader.h"

#include "folders/CDirectoryLeaf.h"

#include <utility>

namespace sonnelo {

CDirectoryReader::CDirectoryReader(const sonnelo::FileSystem& fs, std::string strAppPath)
    : m_fs(fs)
    , m_strAppPath(std::move(strAppPath))
{ }

bool CDirectoryReader::isVisibleName(const std::string& name)
{
    if (name.empty() || name[0] == '.')
        return false;
    const std::size_t dot = name.rfind('.');
    // Without the npos test, npos + 1 would wrap to 0 and a folder named plainly "app" would be
    // hidden.
    return dot == std::string::npos || name.compare(dot + 1, std::string::npos, "app") != 0;
}

bool CDirectoryReader::isVisibleEntry(const sonnelo::FsEntry& entry)
{
    return entry.type == sonnelo::EntryType::Directory && isVisibleName(entry.name);
}

std::string CDirectoryReader::childPath(const std::string& folder, const std::string& name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder).append(1, '/').append(name);
    return path;
}

bool CDirectoryReader::isExistChild(const std::string& path) const
{
    bool found = false;
    // A folder that cannot be read shows no subfolders: it is a leaf.
    (void)m_fs.scanFolder(path, [&found](const sonnelo::FsEntry& e) {
        // The scan ends at the first match, so a later entry cannot overwrite found with false.
        found = isVisibleEntry(e);
        return !found;
    });
    return found;
}

std::vector<std::string> CDirectoryReader::visibleSubfolders(const std::string& path) const
{
    std::vector<sonnelo::FsEntry> entries;
    std::vector<std::string> names;
    if (!m_fs.listFolderEntries(path, entries))
        return names;
    for (auto& e : entries) {
        if (isVisibleEntry(e))
            names.push_back(std::move(e.name));
    }
    return names;
}

bool CDirectoryReader::isOnAppPath(const std::string& path) const
{
    // An empty path needs its own test, because find reports an empty text at position 0.
    return !path.empty() && m_strAppPath.find(path) != std::string::npos;
}

std::unique_ptr<CDirectoryItem> CDirectoryReader::makeItem(const std::string& name,
                                                           const std::string& path) const
{
    std::unique_ptr<CDirectoryItem> item;
    if (isExistChild(path))
        item = CDirectoryBranch::directoryWithPath(name, path);
    else
        item = CDirectoryLeaf::directoryWithPath(name, path);
    if (isOnAppPath(path))
        item->setAppDirectoryFlag(true);
    return item;
}

void CDirectoryReader::addChildren(CDirectoryBranch& branch) const
{
    // Children are appended without a look at those already there, so filling a branch twice would
    // double them.
    const std::vector<std::string> names = visibleSubfolders(branch.getPath());
    for (const std::string& name : names)
        branch.addChildItem(makeItem(name, childPath(branch.getPath(), name)));
}

}  // namespace sonnelo
