#pragma once

#include "platform/FileSystem.h"

#include <string>

// A song whose edit list lost its name in a power cut. On FAT and exFAT the rename that
// puts a new edit list in place removes the old SONG.adl first; a cut between the two
// steps leaves only the complete, synced temporary ".SONG.adl.XXXXXX.tmp" beside the
// missing name. Readers read that temporary in place (reading never writes); the next
// export into the song puts it back under its name; nothing removes it as a leftover.
namespace sonnelo::editlist {

// The file reads as a whole edit list.
bool isWhole(const FileSystem& fs, const std::string& path);

// The file a reader of the song takes: adlPath, or while nothing has that name the
// newest whole temporary of ours beside it (fileio::TempFile::CompleteOrphan); adlPath
// when there is none either.
std::string pathToRead(const FileSystem& fs, const std::string& adlPath);

// Puts that temporary back under adlPath (a rename that never replaces, a sync of the
// folder); nothing to do when adlPath is there or no whole temporary is.
Result restore(FileSystem& fs, const std::string& adlPath);

}  // namespace sonnelo::editlist
