#include "cd/CdTrackFeeds.h"
#include "cd/CueBinDiscRecording.h"
#include "cli/CliApp.h"
#include "cli/Interruption.h"
#include "linux/CompositeDiscRecording.h"
#include "linux/LinuxWorkspace.h"
#include "linux/LocalFileSystem.h"
#include "platform/DiscRecording.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <new>
#include <unistd.h>

namespace {

// Ctrl-C, SIGTERM and SIGHUP cancel like the Cancel button; the job cleans up and ends.
std::atomic<bool> g_cancelFlg{false};

// The program's body; main is its last edge.
int runCli(int argc, char* argv[])
{
    sonnelo::LinuxWorkspace workspace;
    sonnelo::LocalFileSystem& fs = sonnelo::LocalFileSystem::instance();
    sonnelo::FileSystem::setCurrent(&fs);
    std::unique_ptr<sonnelo::DiscRecording> disc = sonnelo::CompositeDiscRecording::makeSystem(
        sonnelo::CdTrackFeeds::instance(), std::make_unique<sonnelo::CueBinDiscRecording>());
    sonnelo::cli::CliApp app(workspace, fs, stdout, stderr, g_cancelFlg, ::isatty(STDERR_FILENO) == 1);
    app.setDiscRecording(disc.get());
    std::vector<std::string> args(argv + 1, argv + argc);
    return app.run(args);
}

}  // namespace

int main(int argc, char* argv[])
{
    sonnelo::cli::Interruption::install(g_cancelFlg);
    // Whatever gets through, even before a command runs, is one line and a failure, never
    // an abort. The texts are fixed: nothing is allocated to print them.
    try {
        return runCli(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("sonnelo-cli: out of memory\n", stderr);
    } catch (const std::exception& error) {
        std::fputs("sonnelo-cli: ", stderr);
        std::fputs(error.what(), stderr);
        std::fputs("\n", stderr);
    } catch (...) {
        std::fputs("sonnelo-cli: stopped by an unknown error\n", stderr);
    }
    return 1;
}
