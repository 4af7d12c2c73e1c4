#pragma once

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sonnelo::test {

// Starts program with args in a child: standard input from /dev/null, standard output
// and error into the files named (created or emptied; "/dev/null" drops them). The
// child's pid, -1 when fork failed; an exec that fails exits 127.
inline pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& outPath, const std::string& errPath)
{
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0)
            ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// A file's whole content; empty when it cannot be read.
inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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
