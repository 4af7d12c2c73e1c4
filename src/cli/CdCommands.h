#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace sonnelo {
class DiscRecording;
class FileSystem;
}  // namespace sonnelo

namespace sonnelo::cli {

// The CD commands of sonnelo-cli, with the rules of the CD writer panel:
//
//   drives                                            index, name, medium type, state, free blocks
//   cd-image [--pregap SECONDS] [--yes] OUT.cue WAV...
//   burn [--drive INDEX] [--pregap SECONDS] [--yes] WAV...
//   erase [--drive INDEX] [--yes]
//   eject [--drive INDEX]
//
// Tracks are 16-bit stereo 44.1 kHz WAV files in the order given, at most 99, within
// the medium's free blocks; every track gets the pre-gap SECONDS (2 unless given).
// Questions (burn, erase, replacing an image) get their default answer, Cancel, unless
// --yes answers OK. Alerts and progress go to err, results to out; cancel is the
// Ctrl-C flag. Returns the exit status (0 done, 1 failed or declined, 2 usage,
// 130 cancelled), or -1 when command is none of these.
int runCdCommand(const std::string& command, const std::vector<std::string>& args, DiscRecording& disc,
                 FileSystem& fs, std::FILE* out, std::FILE* err, const std::atomic<bool>& cancel,
                 bool errIsTerminal);

// The usage lines of the CD commands, for the program's usage text.
const char* cdUsageText();

// What `sonnelo-cli COMMAND --help` prints for one CD command; empty for any other.
std::string cdCommandUsageText(const std::string& command);

}  // namespace sonnelo::cli
