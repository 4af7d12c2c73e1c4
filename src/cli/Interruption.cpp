/*
 * Keeps the last stop signal in a process-wide atomic and raises the caller's cancel flag from the
 * handler, so that the command can end itself and then tell which signal it was.
 */
#include "cli/Interruption.h"

#include <csignal>
#include <initializer_list>

namespace sonnelo::cli {

namespace {

std::atomic<int> g_signal{0};
std::atomic<bool>* g_cancel = nullptr;

extern "C" void onStopSignal(int sig)
{
    // Only lock-free atomic stores here: they are safe in a handler.
    g_signal.store(sig);
    if (g_cancel != nullptr)
        g_cancel->store(true);
}

}  // namespace

void Interruption::install(std::atomic<bool>& cancel)
{
    // Set before the handlers are registered, so the first signal already finds its flag.
    g_cancel = &cancel;
    struct sigaction action { };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
}

int Interruption::signalNumber()
{
    const int sig = g_signal.load();
    // No signal has the number 0, so 0 can mean that none came.
    return sig == 0 ? SIGINT : sig;
}

const char* Interruption::signalName()
{
    switch (signalNumber()) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "SIGINT";
    }
}

void Interruption::note(int sig)
{
    onStopSignal(sig);
}

void Interruption::reset()
{
    // The cancel flag is left as it is.
    g_signal.store(0);
}

}  // namespace sonnelo::cli
