#include "linux/PcmSectorReader.h"

#include "linux/PosixIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sonnelo {

PcmSectorReader::PcmSectorReader(std::string path, std::uint64_t offset, std::uint64_t dataBytes,
                                 std::uint64_t silenceBytes)
    : m_strPath(std::move(path))
    , m_offset(offset)
    , m_dataBytes(dataBytes)
    , m_silenceBytes(silenceBytes)
{ }

PcmSectorReader::~PcmSectorReader()
{
    if (m_fd >= 0)
        fileio::Close(m_fd);
}

bool PcmSectorReader::open()
{
    if (m_fd >= 0)
        return true;
    // A FIFO or device named like a WAV file would block or never end: regular files only.
    m_fd = fileio::OpenRegular(m_strPath.c_str(), O_RDONLY);
    if (m_fd < 0) {
        m_strError = "Cannot open " + m_strPath + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

long PcmSectorReader::read(unsigned char* buffer, std::size_t size)
{
    if (m_fd < 0 && !open())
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
        const ssize_t got = fileio::PreadFull(m_fd, buffer + done, static_cast<std::size_t>(chunk),
                                              static_cast<std::int64_t>(m_offset + m_position + done));
        if (got < 0) {
            m_strError = "Cannot read " + m_strPath + ": " + std::strerror(errno);
            return -1;
        }
        if (got < static_cast<ssize_t>(chunk)) {
            // The file is shorter than its data chunk says: better no disc than a silent hole.
            m_strError = "Cannot read " + m_strPath + ": the file ends before its sample data does";
            return -1;
        }
        done += static_cast<std::size_t>(got);
    }
    if (done < want)
        std::memset(buffer + done, 0, static_cast<std::size_t>(want - done));
    m_position += want;
    return static_cast<long>(want);
}

}  // namespace sonnelo
