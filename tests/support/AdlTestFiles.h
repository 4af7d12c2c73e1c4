/*
 * Moves whole files between disk and strings in binary mode, so line ends and null bytes stay as
 * they are; an unreadable file gives an empty string, a failed write throws.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// Raw file bytes for the ADL tests.
namespace adltest {

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also catches errors that appear only then.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace adltest
