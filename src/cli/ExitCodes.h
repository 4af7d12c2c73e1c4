#pragma once

namespace sonnelo::cli {

// The exit status of every sonnelo-cli command.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // failed, or a question was declined
constexpr int kExitUsage = 2;
// Cancelled by SIGINT (Ctrl-C), SIGTERM or SIGHUP: 128 + the signal's number, as a shell
// reports it (130, 143, 129); see Interruption::exitStatus().

}  // namespace sonnelo::cli
