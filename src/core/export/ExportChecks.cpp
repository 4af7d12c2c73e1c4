#include "export/ExportChecks.h"

#include "adl/CAdl.h"
#include "transfer/PathMessages.h"
#include "wave/CWave.h"

namespace sonnelo::exportcheck {

std::string copySourceProblem(const std::string& path, std::uint32_t& dataBytes)
{
    const std::string name = lastPathName(path);
    const CWave::CopySource found = CWave::ReadCopySource(path);
    dataBytes = 0;
    switch (found.fault) {
    case CWave::CopySource::Fault::Open:
        return name + ": can not be opened: " + found.systemError.reason();
    case CWave::CopySource::Fault::NoFormat:
        return name + ": can not be read as a WAV file";
    case CWave::CopySource::Fault::NoData:
        return name + ": the file has no data chunk";
    case CWave::CopySource::Fault::None:
        break;
    }
    // A size past the end (a recording cut short, a writer that never came back to set
    // it) names samples that are not there: the copy would be shorter than asked.
    if (found.DataPastEnd()) {
        const std::uint64_t held = found.fileSize > found.dataOffset ? found.fileSize - found.dataOffset : 0;
        return name + ": its data chunk says " + std::to_string(found.dataSize) + " bytes, the file holds " +
               std::to_string(held);
    }
    dataBytes = found.dataSize;
    return {};
}

std::string eventLimitProblem(const std::string& song, int held, std::size_t adding)
{
    if (adding == 0 ||
        static_cast<std::uint64_t>(held) + adding <= static_cast<std::uint64_t>(CAdl::kMaxEvents))
        return {};
    return song + " holds " + std::to_string(held) + " events; adding " + std::to_string(adding) +
           " would pass the edit list's limit of " + std::to_string(CAdl::kMaxEvents) + ".";
}

}  // namespace sonnelo::exportcheck
