#pragma once

#include <string>

namespace sonnelo {

// One song on a recorder volume: the volume's folder and the song's name, and every
// path of the song built from them.
class RecorderSong {
public:
    RecorderSong() = default;
    RecorderSong(std::string volumeFolder, std::string name);

    const std::string& volumeFolder() const { return m_strVolumeFolder; }
    const std::string& name() const { return m_strName; }
    // No volume or no song chosen.
    bool empty() const { return m_strVolumeFolder.empty() || m_strName.empty(); }

    // "V/S": the song folder.
    std::string folder() const;
    // "V/S/S.adl": the song's ADL file.
    std::string adlPath() const;
    // "V/S/file": a file in the song folder (event sources, exported files).
    std::string file(const std::string& fileName) const;
    // "V/S/2mix": the song's mix folder.
    std::string mixFolder() const;

    // The name of a song's mix folder inside the song folder.
    static constexpr const char* kMixFolderName = "2mix";
    // "S.adl": the name of song S's ADL file inside its folder.
    static std::string adlFileName(const std::string& song);

    bool operator==(const RecorderSong& other) const
    {
        return m_strVolumeFolder == other.m_strVolumeFolder && m_strName == other.m_strName;
    }
    bool operator!=(const RecorderSong& other) const { return !(*this == other); }

private:
    std::string m_strVolumeFolder;
    std::string m_strName;
};

}  // namespace sonnelo
