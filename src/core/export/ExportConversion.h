#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace sonnelo {

class CWave;
struct ExportSource;

// How the conversion of one track file into its recorder file ended.
enum class ConvertedWrite { Done, Cancelled, SourceFailed, WriteFailed };

// Converts the source (read with the audio reader) to the song's rate, mono, 16-bit,
// and writes the samples into out, whose header CreateFile wrote. Self-contained: it
// touches nothing but the source, out and the callbacks, so conversions can run side
// by side. progress gets the sample bytes written so far. SourceFailed: reason says
// why; WriteFailed: err is the system's error number of the failed write.
ConvertedWrite convertTrackFile(CWave& out, const ExportSource& source, const std::atomic<bool>& cancel,
                                const std::function<void(std::uint64_t written)>& progress,
                                std::string& reason, int& err);

}  // namespace sonnelo
