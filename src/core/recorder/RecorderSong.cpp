/*
 * Joins a volume folder and a song name into the paths of a song, each path inside the song
 * growing from folder(). The parts are joined without any check, so test empty() first: with both
 * parts empty, folder() gives "/".
 */
#include "recorder/RecorderSong.h"

#include "recorder/RecorderLayout.h"

#include <utility>

namespace sonnelo {

RecorderSong::RecorderSong(std::string volumeFolder, std::string name)
    : m_strVolumeFolder(std::move(volumeFolder))
    , m_strName(std::move(name))
{ }

std::string RecorderSong::folder() const
{
    return m_strVolumeFolder + "/" + m_strName;
}

std::string RecorderSong::adlPath() const
{
    return folder() + "/" + adlFileName(m_strName);
}

std::string RecorderSong::adlFileName(const std::string& song)
{
    return song + ".adl";
}

std::string RecorderSong::file(const std::string& fileName) const
{
    return folder() + "/" + fileName;
}

std::string RecorderSong::mixFolder() const
{
    return layout::mixFolder(folder());
}

}  // namespace sonnelo
