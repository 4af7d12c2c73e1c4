#include "platform/DiscRecording.h"

#include "audio/AudioSource.h"
#include "audio/ConversionText.h"
#include "audio/HeaderCheck.h"
#include "recorder/WaveFormat.h"
#include "wave/CBufferedFile.h"
#include "wave/CWave.h"

#include "platform/FileSystem.h"

#include <algorithm>

namespace sonnelo {

namespace {

// A file that is not a WAV file of CD audio: its length after conversion to CD audio,
// or why there is none: the reader cannot open it, it is not mono or stereo, or it holds
// less than a frame of CD audio.
AudioTrackCheck convertedTrack(const std::string& path)
{
    AudioTrackCheck check;
    AudioSource source;
    if (!source.open(path)) {
        check.reason = source.refusal();
        return check;
    }
    const AudioFormat& format = source.format();
    const AudioTarget cd;
    if (format.channels < 1 || format.channels > 2) {
        check.reason = channelsText(format.channels) + "; a CD track takes mono or stereo";
        return check;
    }
    if (format.frames == 0 || format.rate == 0) {
        check.reason = source.refusal().empty() ? "no audio, it holds no samples" : source.refusal();
        return check;
    }
    const std::uint64_t frames = convertedFrames(format.frames, format.rate, cd.rate);
    if (frames == 0) {
        check.reason = "no audio, less than one frame at " + std::to_string(cd.rate) + " Hz";
        return check;
    }
    AudioTrack track;
    track.filePath = path;
    track.dataBytes = frames * AudioTrack::kFrameBytes;
    track.converts = true;
    check.track = track;
    return check;
}

// Why a WAV file of CD audio gives no data to copy: what its header shows, else the
// reason given.
AudioTrackCheck noCdData(const std::string& path, const std::string& otherwise)
{
    AudioTrackCheck check;
    check.reason = headerProblem(path);
    if (check.reason.empty())
        check.reason = otherwise;
    return check;
}

}  // namespace

AudioTrackCheck checkAudioTrack(const std::string& path)
{
    if (FileSystem::current().stat(path).kind() == ErrorKind::Missing) {
        AudioTrackCheck check;
        check.missing = true;
        return check;
    }
    // Read-only: measuring must never rewrite the user's file, and a write-protected
    // recorder disk must still be usable. WAV files of CD audio keep going byte for byte;
    // anything else the audio reader opens is converted.
    if (!isCdAudio(readWaveFormat(path)))
        return convertedTrack(path);

    // The data body's offset: the chunk is found on a stream of our own, whose position
    // then sits at the body.
    CBufferedFile stream;
    if (!stream.Open(path, CBufferedFile::Mode::Read))
        return convertedTrack(path);  // the audio reader says why it cannot be opened
    CWave wave;
    const std::uint32_t size = wave.MoveChunk(stream, CWave::kKindData);
    if (size == CWave::kFailCount)
        return noCdData(path, "no audio, it has no data chunk");
    const std::uint64_t offset = stream.Tell();
    const std::uint64_t fileSize = stream.Size();
    if (size == 0 || offset >= fileSize)
        return noCdData(path, "no audio, it holds no samples");  // nothing to burn
    // A data size beyond the end of the file (a recording cut short) burns what is there.
    const std::uint64_t bytes = std::min<std::uint64_t>(size, fileSize - offset);
    AudioTrackCheck check;
    check.track = AudioTrack{path, offset, bytes};
    return check;
}

std::optional<AudioTrack> DiscRecording::audioTrackForFile(const std::string& path)
{
    return checkAudioTrack(path).track;
}

}  // namespace sonnelo
