#pragma once

#include "platform/FileSystem.h"

#include <string>
#include <vector>

// Where things live on a recorder volume and in the computer's track folder. Every
// path is built from these patterns and RecorderSong; nothing else of the volume is
// interpreted.
namespace sonnelo::layout {

constexpr int kTrackCount = 16;           // recorder tracks 1..16
constexpr int kMaxRecorderFiles = 5000;   // vek80001.wav .. vek85000.wav per song
constexpr int kMaxSongsForProposal = 98;  // a new song is proposed up to this many
constexpr std::size_t kMaxSongNameLength = 16;
constexpr const char* kSongNameCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890+-_";

// "FOLDER/2mix": the mix folder of a song folder (RecorderSong::mixFolder).
std::string mixFolder(const std::string& songFolderPath);
// The hidden names the export writes under; a dot name is never listed as a song or
// taken for a recorder file. UNIQUE is six random letters and digits.
// "VOLUME/.sonnelo-probe-UNIQUE": the writability probe at the top of the volume.
std::string probeFolder(const std::string& volumeFolder, const std::string& unique);
bool isProbeFolderName(const std::string& name);
// ".SONG.new.UNIQUE": a new song's folder while it is being built, beside its final name.
std::string newSongTempName(const std::string& song, const std::string& unique);
// The song it is built for, or empty when the name is not of that pattern. A song name
// too long for the pattern stands shortened in it (fileio::TempFile::ShortName).
std::string songOfNewSongTempName(const std::string& name);
// ".sonnelo-copy-UNIQUE.wav": a recorder file while it is being copied, in the song folder.
std::string recorderTempName(const std::string& unique);
bool isRecorderTempName(const std::string& name);
// "FOLDER/tr%02d.wav": track file t (1..16) in a computer folder; with another
// extension ("flac"), "FOLDER/tr%02d.flac".
std::string trackFilePath(const std::string& folder, int track, const char* extension = "wav");
// "vek8%04d.wav": recorder file number k (1..5000).
std::string recorderFileName(int k);

// A song is a direct entry of the volume that is a folder (links followed) and whose
// name begins with neither "." nor "(". In listing order.
std::vector<std::string> listSongs(const FileSystem& fs, const std::string& volumeFolder);
bool isSongEntry(const std::string& name, EntryType type);

// The track (1..16) that a computer file name "tr%02d.EXT" or "TR%02d.EXT" marks, or 0.
int trackOfFileName(const std::string& name);

// True when the extension (text after the last ".") is exactly one of the two forms.
bool hasExtension(const std::string& path, const char* lower, const char* upper);

// An event's source must be a plain file name inside the song folder.
bool isPlainFileName(const std::string& name);

}  // namespace sonnelo::layout
