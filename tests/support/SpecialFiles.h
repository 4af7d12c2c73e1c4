#pragma once

#include "support/TempDir.h"

#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace sonnelo::test {

// Things that are not regular files, each under a name ending in ext, for the tests
// that every open refuses them without blocking: a FIFO with no writer (a blocking
// open would hang), the /dev/null character device (through a link, so it carries the
// extension), a listening socket, a folder and a link to a FIFO.
class SpecialFiles {
public:
    struct Entry {
        std::string kind;
        std::string path;
    };

    SpecialFiles(const TempDir& dir, const std::string& ext)
    {
        const std::string fifo = dir.file("fifo" + ext);
        ::mkfifo(fifo.c_str(), 0666);
        m_entries.push_back({"FIFO", fifo});

        const std::string null = dir.file("null" + ext);
        ::symlink("/dev/null", null.c_str());
        m_entries.push_back({"character device", null});

        const std::string sock = dir.file("sock" + ext);
        m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, sock.c_str(), sizeof address.sun_path - 1);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 1);
        m_entries.push_back({"socket", sock});

        const std::string folder = dir.file("folder" + ext);
        ::mkdir(folder.c_str(), 0777);
        m_entries.push_back({"folder", folder});

        const std::string link = dir.file("fifolink" + ext);
        ::symlink(fifo.c_str(), link.c_str());
        m_entries.push_back({"link to a FIFO", link});
    }
    ~SpecialFiles()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    SpecialFiles(const SpecialFiles&) = delete;
    SpecialFiles& operator=(const SpecialFiles&) = delete;

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
    int m_socket = -1;
};

}  // namespace sonnelo::test
