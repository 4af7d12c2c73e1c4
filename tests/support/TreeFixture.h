/*
 * Creates folders, small files and symbolic links by relative path inside a temporary folder that
 * lives as long as the builder. Each maker returns the full path of what it made.
 */
#pragma once

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace treetest {

// Builds folder trees for the folder tree tests inside a fresh temporary folder.
class TreeBuilder {
public:
    const std::filesystem::path& root() const { return m_tmp.path(); }
    std::string path(const std::string& rel) const { return (m_tmp.path() / rel).string(); }

    std::string dir(const std::string& rel) const
    {
        std::filesystem::create_directories(m_tmp.path() / rel);
        return path(rel);
    }
    std::string file(const std::string& rel) const
    {
        std::filesystem::create_directories((m_tmp.path() / rel).parent_path());
        std::ofstream(m_tmp.path() / rel) << "data";
        return path(rel);
    }
    // The target is stored as given, so a relative one resolves from the link's own folder. No
    // parent folders are made here, so call dir() first.
    std::string link(const std::string& target, const std::string& rel) const
    {
        std::filesystem::create_symlink(target, m_tmp.path() / rel);
        return path(rel);
    }

private:
    sonnelo::test::TempDir m_tmp;
};

}  // namespace treetest
