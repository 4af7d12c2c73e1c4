#pragma once

#include "cli/CliApp.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace sonnelo::test {

// What one sonnelo-cli run gave: its exit status and everything it printed.
struct CliRun {
    int code;
    std::string out;
    std::string err;
};

inline std::string readAll(std::FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    return text;
}

// Runs the command line front end with its output caught in temporary files; relative
// song folders from currentFolder when given, the CD commands on disc when given.
inline CliRun runCli(Workspace& ws, FileSystem& fs, const std::vector<std::string>& args,
                     const std::atomic<bool>& cancel, const std::string& currentFolder = {},
                     DiscRecording* disc = nullptr)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    cli::CliApp app(ws, fs, out, err, cancel, false);
    if (!currentFolder.empty())
        app.setCurrentFolder(currentFolder);
    app.setDiscRecording(disc);
    const int code = app.run(args);
    CliRun run{code, readAll(out), readAll(err)};
    std::fclose(out);
    std::fclose(err);
    return run;
}

}  // namespace sonnelo::test
