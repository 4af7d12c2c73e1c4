#pragma once

#include "platform/FileSystem.h"

#include <sndfile.h>

namespace sonnelo {

// A File as libsndfile's virtual I/O: the library keeps one position, which lives here,
// and every byte it reads or writes goes through the file layer. No descriptor is
// handed to the library, so it never closes one behind the owner's back.
class SndfileIo {
public:
    explicit SndfileIo(File& file)
        : m_file(file)
    { }
    SndfileIo(const SndfileIo&) = delete;
    SndfileIo& operator=(const SndfileIo&) = delete;

    // Opens the library's handle on the file; null when the library refuses it.
    SNDFILE* open(int mode, SF_INFO& info);
    // The first read, write or size failure the library met (a success when none).
    const Result& failure() const { return m_failure; }

private:
    static sf_count_t length(void* self);
    static sf_count_t seek(sf_count_t offset, int whence, void* self);
    static sf_count_t read(void* buffer, sf_count_t count, void* self);
    static sf_count_t write(const void* buffer, sf_count_t count, void* self);
    static sf_count_t tell(void* self);
    void Keep(const Result& failure);

    File& m_file;
    sf_count_t m_pos = 0;
    Result m_failure = Result::success();
};

}  // namespace sonnelo
