/*
 * Lets libsndfile work on a File through five static callbacks, each of which gets its object back
 * from the user data pointer. Reads and writes go to the object's own position and advance it;
 * seek moves it. The library's callbacks can return only numbers, so the first file error is kept
 * in the object for the owner to ask for afterwards.
 */
#include "audio/SndfileIo.h"

#include <cstdio>

namespace sonnelo {

SNDFILE* SndfileIo::open(int mode, SF_INFO& info)
{
    // One table serves all objects, since it holds only functions; `this`, passed below, tells
    // them apart. The object must therefore outlive the returned handle.
    static SF_VIRTUAL_IO io = {&SndfileIo::length, &SndfileIo::seek, &SndfileIo::read, &SndfileIo::write,
                               &SndfileIo::tell};
    m_pos = 0;
    return sf_open_virtual(&io, mode, &info, this);
}

void SndfileIo::Keep(const Result& failure)
{
    // Later failures are often consequences of the first, so they do not replace it.
    if (m_failure.ok())
        m_failure = failure;
}

sf_count_t SndfileIo::length(void* self)
{
    auto* io = static_cast<SndfileIo*>(self);
    const ResultOf<std::uint64_t> size = io->m_file.size();
    if (!size) {
        io->Keep(size.result());
        return -1;
    }
    return static_cast<sf_count_t>(size.value());
}

sf_count_t SndfileIo::seek(sf_count_t offset, int whence, void* self)
{
    auto* io = static_cast<SndfileIo*>(self);
    // A base of 0 serves SEEK_SET. From the end of a 100-byte file, an offset of -10 gives
    // position 90.
    sf_count_t base = 0;
    if (whence == SEEK_CUR) {
        base = io->m_pos;
    } else if (whence == SEEK_END) {
        base = length(self);
        if (base < 0)
            return -1;
    }
    // A target before the start is refused and leaves the position unchanged.
    if (base + offset < 0)
        return -1;
    io->m_pos = base + offset;
    return io->m_pos;
}

sf_count_t SndfileIo::read(void* buffer, sf_count_t count, void* self)
{
    auto* io = static_cast<SndfileIo*>(self);
    if (count <= 0)
        return 0;
    const ResultOf<std::size_t> got =
        io->m_file.readAt(static_cast<std::uint64_t>(io->m_pos), buffer, static_cast<std::size_t>(count));
    if (!got) {
        io->Keep(got.result());
        // To the library this looks like the end of the file; only the kept failure tells the two
        // apart.
        return 0;
    }
    io->m_pos += static_cast<sf_count_t>(got.value());
    return static_cast<sf_count_t>(got.value());
}

sf_count_t SndfileIo::write(const void* buffer, sf_count_t count, void* self)
{
    auto* io = static_cast<SndfileIo*>(self);
    if (count <= 0)
        return 0;
    const Result written =
        io->m_file.writeAt(static_cast<std::uint64_t>(io->m_pos), buffer, static_cast<std::size_t>(count));
    if (!written) {
        io->Keep(written);
        return 0;
    }
    io->m_pos += count;
    return count;
}

sf_count_t SndfileIo::tell(void* self)
{
    return static_cast<SndfileIo*>(self)->m_pos;
}

}  // namespace sonnelo
