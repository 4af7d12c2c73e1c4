#include "cd/PcmSectorReader.h"

#include <cstring>

namespace sonnelo {

PcmSectorReader::PcmSectorReader(std::string path, std::uint64_t offset, std::uint64_t dataBytes,
                                 std::uint64_t silenceBytes, FileSystem* fs)
    : m_strPath(std::move(path))
    , m_offset(offset)
    , m_dataBytes(dataBytes)
    , m_silenceBytes(silenceBytes)
    , m_fs(fs ? *fs : FileSystem::current())
{ }

bool PcmSectorReader::open()
{
    if (m_pFile)
        return true;
    // A FIFO or device named like a WAV file would block or never end: openFile opens
    // regular files only.
    ResultOf<std::unique_ptr<File>> opened = m_fs.openFile(m_strPath, OpenMode::Read);
    if (!opened) {
        m_strError = "Cannot open " + m_strPath + ": " + opened.reason();
        return false;
    }
    m_pFile = std::move(opened.value());
    return true;
}

long PcmSectorReader::read(unsigned char* buffer, std::size_t size)
{
    if (!m_pFile && !open())
        return -1;
    const std::uint64_t total = paddedBytes();
    if (m_position >= total || size == 0)
        return 0;
    std::uint64_t want = total - m_position;
    if (want > size)
        want = size;
    // Callers read in sector-sized pieces; a long stays far above any buffer they pass.
    std::size_t done = 0;
    while (done < want && m_position + done < m_dataBytes) {
        std::uint64_t chunk = want - done;
        if (chunk > m_dataBytes - (m_position + done))
            chunk = m_dataBytes - (m_position + done);
        const ResultOf<std::size_t> got =
            m_pFile->readAt(m_offset + m_position + done, buffer + done, static_cast<std::size_t>(chunk));
        if (!got) {
            m_strError = "Cannot read " + m_strPath + ": " + got.reason();
            return -1;
        }
        if (got.value() == 0) {
            // The file is shorter than its data chunk says: better no disc than a silent hole.
            m_strError = "Cannot read " + m_strPath + ": the file ends before its sample data does";
            return -1;
        }
        done += got.value();
    }
    if (done < want)
        std::memset(buffer + done, 0, static_cast<std::size_t>(want - done));
    m_position += want;
    return static_cast<long>(want);
}

}  // namespace sonnelo
