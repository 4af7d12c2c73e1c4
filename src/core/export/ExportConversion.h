#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace sonnelo {

class CWave;
class FileSystem;
struct ExportSource;

// How the conversion of one track file into its recorder file ended.
enum class ConvertedWrite { Done, Cancelled, SourceFailed, WriteFailed };

// Converts the source (read with the audio reader through fs) to the song's rate, mono, 16-bit,
// and writes the samples into out, whose header CreateFile wrote. Self-contained: it
// touches nothing but the source, out and the callbacks, so conversions can run side
// by side (each on a worker of the conversion pool). progress gets the sample bytes
// written so far, on the thread that converts. SourceFailed: reason says why;
// WriteFailed: out.GetSystemError() holds the system's failure, when it gave one.
ConvertedWrite convertTrackFile(FileSystem& fs, CWave& out, const ExportSource& source,
                                const std::atomic<bool>& cancel,
                                const std::function<void(std::uint64_t written)>& progress,
                                std::string& reason);

}  // namespace sonnelo
