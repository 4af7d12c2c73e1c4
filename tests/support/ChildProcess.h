#pragma once

#include <functional>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sonnelo::test {

// Runs fn in a forked child whose files cannot grow past limitBytes: a write beyond
// it fails with EFBIG, as on a full disk, and the parent is not affected. Returns fn's
// result (0..125), or 200 + signal when the child died, 255 when fork failed.
inline int runWithFileSizeLimit(rlim_t limitBytes, const std::function<int()>& fn)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return 255;
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit {
            limitBytes, limitBytes
        };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(126);
        const int result = fn();
        ::_exit(result);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 255;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 200 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace sonnelo::test
