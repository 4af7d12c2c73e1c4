#pragma once

namespace sonnelo::cli {

// The exit status of every sonnelo-cli command.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // failed, or a question was declined
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;  // cancelled with Ctrl-C, as a shell reports SIGINT

}  // namespace sonnelo::cli
