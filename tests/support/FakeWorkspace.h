/*
 * Replaces the machine's real state with stored values, pairing each query with a setter so that
 * the answers can change between calls. Queries return copies, so a caller's changes don't reach
 * the stored values. Free space is kept per folder, while one fragment size serves all folders.
 * Nothing is locked, so a setter must not run while another thread is querying.
 */
#pragma once

#include "platform/Workspace.h"

#include <map>
#include <string>
#include <vector>

namespace sonnelo::test {

// Workspace with settable answers; counts how often the media were asked for.
class FakeWorkspace : public Workspace {
public:
    std::vector<Volume> removableMedia() const override;
    ResultOf<std::uint64_t> freeBytes(const std::string& folder) const override;
    // 4096 unless set.
    ResultOf<std::uint64_t> fragmentBytes(const std::string& folder) const override;
    std::string applicationFolder() const override { return m_applicationFolder; }
    LocalDate localDate() const override { return m_date; }
    std::string mountChangeFile() const override { return m_mountChangeFile; }

    void setMedia(std::vector<Volume> media) { m_media = std::move(media); }
    // Free bytes of a folder; folders without an entry answer with an error.
    void setFreeBytes(const std::string& folder, std::uint64_t bytes) { m_free[folder] = bytes; }
    void setFragmentBytes(std::uint64_t bytes) { m_fragment = bytes; }
    void setApplicationFolder(std::string folder) { m_applicationFolder = std::move(folder); }
    void setLocalDate(LocalDate date) { m_date = date; }
    void setMountChangeFile(std::string path) { m_mountChangeFile = std::move(path); }

    int mediaQueries() const { return m_mediaQueries; }

private:
    std::vector<Volume> m_media;
    std::map<std::string, std::uint64_t> m_free;
    std::uint64_t m_fragment = 4096;
    std::string m_applicationFolder = "/usr/bin";
    LocalDate m_date{2024, 1, 1};
    std::string m_mountChangeFile;
    // Mutable because removableMedia is const and still has to count its calls.
    mutable int m_mediaQueries = 0;
};

}  // namespace sonnelo::test
