#pragma once

#include <atomic>

namespace sonnelo::cli {

// SIGINT, SIGTERM and SIGHUP stop a command alike: each sets the cancel token, the job
// removes what it started, and the command ends with 128 + the signal's number, as a
// shell reports a process that signal ended.
class Interruption {
public:
    // Handlers for the three signals that set cancel; cancel must outlive the process.
    static void install(std::atomic<bool>& cancel);
    // The signal that came last; SIGINT when none did (the token was set another way).
    static int signalNumber();
    static const char* signalName();
    static int exitStatus() { return 128 + signalNumber(); }
    // As if sig had come: for the handler and for tests.
    static void note(int sig);
    static void reset();
};

}  // namespace sonnelo::cli
