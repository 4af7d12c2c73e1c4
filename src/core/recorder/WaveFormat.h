#pragma once

#include "platform/CdAudioFormat.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <string>

namespace sonnelo {

// What a WAV file's header says, read once by whoever needs to judge the file.
struct WaveFormat {
    bool opened = false;  // the file opened as a WAV file (".wav" or ".WAV")
    bool read = false;    // and its format could be read; zeros without a "fmt " chunk
    std::uint16_t channels = 0;
    std::uint16_t bits = 0;
    std::uint32_t rate = 0;
    std::uint16_t formatTag = 0;  // 1 PCM, 3 float, 6 A-law, 7 mu-law, 0xFFFE extensible
    bool pcm = false;             // tag 1, or extensible with the PCM sub-format
    std::uint64_t fileBytes = 0;  // the file's length
    std::uint32_t dataBytes = 0;  // the data chunk's size, at most the file's length
};

// Reads the format of the file, read-only; all zeros when it cannot be opened (with
// Links::Refuse, also when the name is a symbolic link). fs: the installed file layer
// when null.
WaveFormat readWaveFormat(const std::string& path, Links links = Links::Follow, FileSystem* fs = nullptr);

// The name of a format tag for a message ("IEEE float", "A-law", ...).
std::string formatTagName(const WaveFormat& format);

// A track the recorder plays: 16-bit mono.
constexpr bool isRecorderTrack(const WaveFormat& format)
{
    return format.channels == 1 && format.bits == 16;
}

// Audio a CD can hold as it is: 16-bit stereo at 44100 Hz.
constexpr bool isCdAudio(const WaveFormat& format)
{
    return format.read && cdaudio::isCdAudio(format.channels, format.bits, format.rate);
}

// A WAV file with a format of its own that is not CD audio (told apart from one that
// is missing or holds no format).
constexpr bool isOtherThanCdAudio(const WaveFormat& format)
{
    return format.read && format.channels != 0 && !isCdAudio(format);
}

}  // namespace sonnelo
