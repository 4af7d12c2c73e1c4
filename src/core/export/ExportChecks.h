#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Checks of the export that judge one thing before anything is made on the volume; each
// answers "" when it passes, else the message of the refusal.
namespace sonnelo::exportcheck {

// A WAV track file opened exactly as the copy opens it (CWave::ReadCopySource): a format,
// a data chunk, and every byte the data chunk names inside the file. dataBytes is what
// the copy will move. The message begins with the file's name.
std::string copySourceProblem(const std::string& path, std::uint32_t& dataBytes);

// The edit list takes at most CAdl::kMaxEvents events: a song holding held of them takes
// adding more only within that.
std::string eventLimitProblem(const std::string& song, int held, std::size_t adding);

}  // namespace sonnelo::exportcheck
