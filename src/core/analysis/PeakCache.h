#pragma once

#include "analysis/Peaks.h"
#include "platform/FileSystem.h"
#include "platform/Result.h"

#include <optional>
#include <string>

namespace sonnelo {

// The peaks of source files kept between runs, one file each in a folder of the user's
// cache. An entry is named by the source's path on its volume ("Song01/vek80001.wav",
// the same wherever the disk is mounted) and holds the size and modification time the
// source had when it was read: a source that has changed since is read again, and its
// entry replaced. An entry that is cut short, or whose check sum or any field does
// not match, is taken for missing. Entries are written aside and renamed into place,
// so a reader meets a whole old entry or a whole new one.
class PeakCache {
public:
    PeakCache(FileSystem& fs, std::string folder)
        : m_fs(fs)
        , m_strFolder(std::move(folder))
    { }

    const std::string& folder() const { return m_strFolder; }
    // Where the entry of a source lives.
    std::string entryPath(const std::string& volumePath) const;

    // The stored peaks of the source as it is now (info: its stat), bucketFrames to the
    // bucket; nothing when there is no such entry or it is damaged or stale.
    std::optional<Peaks> load(const std::string& volumePath, const FileInfo& info,
                              std::uint32_t bucketFrames) const;
    // Writes the entry, making the cache folder when it is not there yet. The first store
    // of this object also removes the temporaries an earlier run left behind (a crash
    // while writing an entry), those older than kLeftoverAge: a younger one may be
    // another instance's write under way.
    static constexpr std::int64_t kLeftoverAgeNs = std::int64_t(10) * 60 * 1000 * 1000 * 1000;
    Result store(const std::string& volumePath, const FileInfo& info, const Peaks& peaks);

    // The entry's bytes, and reading them back (nothing when they are not a whole entry of
    // that source); for the cache and its tests.
    static std::string encode(const std::string& volumePath, const FileInfo& info, const Peaks& peaks);
    static std::optional<Peaks> decode(const std::string& bytes, const std::string& volumePath,
                                       const FileInfo& info, std::uint32_t bucketFrames);

private:
    Result makeFolder();
    void removeOldTemporaries();

    FileSystem& m_fs;
    std::string m_strFolder;
    bool m_sweptFlg = false;
};

// The cache folder: $XDG_CACHE_HOME/sonnelo, or ~/.cache/sonnelo when that is unset
// or not an absolute path; "" when neither is known.
std::string peakCacheFolder(const char* xdgCacheHome, const char* home);
// The same, from this process's environment.
std::string defaultPeakCacheFolder();

}  // namespace sonnelo
