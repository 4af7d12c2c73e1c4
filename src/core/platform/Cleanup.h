#pragma once

#include <string>

namespace sonnelo {

class Alerts;
class FileSystem;

// Removes a file that an operation made and does not keep (cut short, cancelled, or with
// nothing in it). When the system refuses, the user hears which file stays behind and
// why: left silently, it would look like a finished one.
void removeUnfinishedFile(FileSystem& fs, Alerts& alerts, const std::string& path);

// Removes a folder made only to test that the volume can be written. When the system
// refuses, the user hears it: a folder left there makes every later test fail.
void removeProbeFolder(FileSystem& fs, Alerts& alerts, const std::string& path);

}  // namespace sonnelo
