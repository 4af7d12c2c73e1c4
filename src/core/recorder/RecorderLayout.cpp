/*
 * Builds the names and paths used on a recorder volume and in the computer's track folder, and
 * recognises them again. A hidden name's builder and its test share the same constants, while the
 * unique part and the shortening of long names come from fileio::TempFile, so a change to a
 * pattern reaches both sides. Apart from listSongs, which reads a folder and filters it through
 * isSongEntry, the functions work on strings alone and touch no disk.
 */
#include "recorder/RecorderLayout.h"

#include "platform/TempFile.h"

#include <cstdio>

namespace sonnelo::layout {

std::string mixFolder(const std::string& songFolderPath)
{
    return songFolderPath + "/2mix";
}

namespace {

constexpr char kProbePrefix[] = ".sonnelo-probe-";
constexpr char kNewSongMark[] = ".new.";
constexpr char kCopyPrefix[] = ".sonnelo-copy-";
constexpr char kCopySuffix[] = ".wav";

bool startsWith(const std::string& text, const std::string& head)
{
    // compare stops at the end of a shorter text and then reports a difference, so no length test
    // is needed, and the substr in isProbeFolderName cannot start past the end.
    return text.compare(0, head.size(), head) == 0;
}

bool isUnique(const std::string& text)
{
    return fileio::TempFile::IsUniquePart(text);
}

}  // namespace

std::string probeFolder(const std::string& volumeFolder, const std::string& unique)
{
    return volumeFolder + "/" + kProbePrefix + unique;
}

bool isProbeFolderName(const std::string& name)
{
    const std::string prefix = kProbePrefix;
    return startsWith(name, prefix) && isUnique(name.substr(prefix.size()));
}

std::string newSongTempName(const std::string& song, const std::string& unique)
{
    // One dot, the five bytes of the mark and six unique characters make 12, so a song name of up
    // to 243 bytes stays whole.
    const std::size_t otherBytes = 1 + (sizeof kNewSongMark - 1) + fileio::TempFile::kUniqueLength;
    return "." + fileio::TempFile::ShortName(song, otherBytes) + kNewSongMark + unique;
}

std::string songOfNewSongTempName(const std::string& name)
{
    const std::size_t markLength = sizeof kNewSongMark - 1;
    const std::size_t uniqueLength = fileio::TempFile::kUniqueLength;
    // The shortest match has 13 bytes, with a song name of one byte. The test also keeps the
    // subtraction below from wrapping.
    if (name.size() < 1 + 1 + markLength + uniqueLength || name[0] != '.')
        return std::string();
    // The mark is located from the end, so a song name may contain the mark itself:
    // ".a.new.b.new.abc123" has 19 bytes, the mark is at 19 - 6 - 5 = 8, and the song is
    // "a.new.b".
    const std::size_t mark = name.size() - uniqueLength - markLength;
    if (name.compare(mark, markLength, kNewSongMark) != 0 || !isUnique(name.substr(mark + markLength)))
        return std::string();
    const std::string song = name.substr(1, mark - 1);
    return isPlainFileName(song) ? song : std::string();
}

std::string recorderTempName(const std::string& unique)
{
    return kCopyPrefix + unique + kCopySuffix;
}

bool isRecorderTempName(const std::string& name)
{
    const std::size_t prefixLength = sizeof kCopyPrefix - 1;
    const std::size_t suffixLength = sizeof kCopySuffix - 1;
    // With the exact length settled, prefix, unique part and suffix cannot overlap and the
    // positions below are in range.
    if (name.size() != prefixLength + fileio::TempFile::kUniqueLength + suffixLength)
        return false;
    return startsWith(name, kCopyPrefix) &&
           name.compare(name.size() - suffixLength, suffixLength, kCopySuffix) == 0 &&
           isUnique(name.substr(prefixLength, fileio::TempFile::kUniqueLength));
}

std::string trackFilePath(const std::string& folder, int track, const char* extension)
{
    char name[32];
    std::snprintf(name, sizeof name, "/tr%02d.", track);
    return folder + name + extension;
}

std::string recorderFileName(int k)
{
    char name[32];
    // Padding to four digits gives vek80001.wav for 1 and vek85000.wav for 5000.
    std::snprintf(name, sizeof name, "vek8%04d.wav", k);
    return name;
}

bool isSongEntry(const std::string& name, EntryType type)
{
    return type == EntryType::Directory && !name.empty() && name[0] != '.' && name[0] != '(';
}

std::vector<std::string> listSongs(const FileSystem& fs, const std::string& volumeFolder)
{
    std::vector<FsEntry> entries;
    std::vector<std::string> songs;
    // A folder that cannot be read gives an empty list, the same as a volume without songs.
    if (!fs.listFolderEntries(volumeFolder, entries))
        return songs;
    for (const auto& e : entries) {
        if (isSongEntry(e.name, e.type))
            songs.push_back(e.name);
    }
    return songs;
}

int trackOfFileName(const std::string& name)
{
    // "tr" or "TR", two digits, ".", any extension.
    if (name.size() < 6 || name[4] != '.')
        return 0;
    // Both letters must have the same case: "Tr01.wav" marks no track.
    const bool lower = name[0] == 't' && name[1] == 'r';
    const bool upper = name[0] == 'T' && name[1] == 'R';
    if (!lower && !upper)
        return 0;
    if (name[2] < '0' || name[2] > '9' || name[3] < '0' || name[3] > '9')
        return 0;
    const int track = (name[2] - '0') * 10 + (name[3] - '0');
    // Two digits can say 00 to 99, so "tr00.wav" and "tr17.wav" end here as 0.
    return track >= 1 && track <= kTrackCount ? track : 0;
}

bool hasExtension(const std::string& path, const char* lower, const char* upper)
{
    const auto dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    // A last dot that stands before the last slash belongs to a folder name: "a.wav/take" has no
    // extension.
    const auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > dot)
        return false;
    const std::string ext = path.substr(dot + 1);
    return ext == lower || ext == upper;
}

bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace sonnelo::layout
