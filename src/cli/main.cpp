#include "cli/CliApp.h"
#include "linux/CompositeDiscRecording.h"
#include "linux/LinuxWorkspace.h"
#include "linux/LocalFileSystem.h"
#include "platform/DiscRecording.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

std::atomic<bool> g_cancelFlg{false};

extern "C" void onInterrupt(int)
{
    // Ctrl-C cancels like the Cancel button; the job cleans up and ends.
    g_cancelFlg.store(true);
}

}  // namespace

int main(int argc, char* argv[])
{
    struct sigaction action { };
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    sonnelo::LinuxWorkspace workspace;
    sonnelo::LocalFileSystem& fs = sonnelo::LocalFileSystem::instance();
    sonnelo::FileSystem::setCurrent(&fs);
    std::unique_ptr<sonnelo::DiscRecording> disc = sonnelo::CompositeDiscRecording::makeSystem();
    sonnelo::cli::CliApp app(workspace, fs, stdout, stderr, g_cancelFlg, ::isatty(STDERR_FILENO) == 1);
    app.setDiscRecording(disc.get());
    std::vector<std::string> args(argv + 1, argv + argc);
    return app.run(args);
}
