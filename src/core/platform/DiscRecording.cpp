#include "platform/DiscRecording.h"

#include "audio/AudioSource.h"
#include "recorder/WaveFormat.h"
#include "wave/CBufferedFile.h"
#include "wave/CWave.h"

#include <algorithm>

namespace sonnelo {

namespace {

// A file that is not a WAV file of CD audio: its length after conversion to CD audio,
// or none when the reader cannot open it or it is not mono or stereo.
std::optional<AudioTrack> convertedTrack(const std::string& path)
{
    AudioSource source;
    if (!source.open(path))
        return std::nullopt;
    const AudioFormat& format = source.format();
    if (format.channels < 1 || format.channels > 2 || format.frames == 0 || format.rate == 0)
        return std::nullopt;
    const AudioTarget cd;
    AudioTrack track;
    track.filePath = path;
    track.dataBytes = convertedFrames(format.frames, format.rate, cd.rate) * AudioTrack::kFrameBytes;
    track.converts = true;
    return track;
}

}  // namespace

std::optional<AudioTrack> DiscRecording::audioTrackForFile(const std::string& path)
{
    // Read-only: measuring must never rewrite the user's file, and a write-protected
    // recorder disk must still be usable. WAV files of CD audio keep going byte for byte;
    // anything else the audio reader opens is converted.
    if (!isCdAudio(readWaveFormat(path)))
        return convertedTrack(path);

    // The data body's offset: the chunk is found on a stream of our own, whose position
    // then sits at the body.
    CBufferedFile stream;
    if (!stream.Open(path, CBufferedFile::Mode::Read))
        return std::nullopt;
    CWave wave;
    const std::uint32_t size = wave.MoveChunk(stream, CWave::kKindData);
    if (size == 0 || size == CWave::kFailCount)
        return std::nullopt;  // no data chunk, or no sound in it: nothing to burn
    const std::uint64_t offset = stream.Tell();
    const std::uint64_t fileSize = stream.Size();
    if (offset >= fileSize)
        return std::nullopt;
    // A data size beyond the end of the file (a recording cut short) burns what is there.
    const std::uint64_t bytes = std::min<std::uint64_t>(size, fileSize - offset);
    return AudioTrack{path, offset, bytes};
}

}  // namespace sonnelo
