#include "recorder/WaveFormat.h"

#include "wave/CWave.h"

#include <algorithm>

namespace sonnelo {

WaveFormat readWaveFormat(const std::string& path)
{
    WaveFormat format;
    CWave wave;
    if (!wave.OpenFile(path, true))
        return format;
    format.opened = true;
    format.read = wave.GetFormat(format.channels, format.bits, format.rate);
    format.dataBytes = wave.GetChunkSize(CWave::kKindData);
    format.fileBytes = wave.GetFileSize();
    format.dataBytes =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(format.dataBytes, format.fileBytes));
    wave.CloseFile();
    return format;
}

}  // namespace sonnelo
