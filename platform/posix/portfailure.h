// How a failed port set-up is told: one line for the user and the exit code.
#pragma once

#include <cstddef>
#include <cstdio>

namespace posixports {

// Exit codes of a failed set-up (3, 5 and 101 are the runtime stops' own).
constexpr int kExitBadSetting = 2;
constexpr int kExitNoPermission = 10;
constexpr int kExitPortBusy = 11;
constexpr int kExitNoDevice = 12;
constexpr int kExitAccessFailed = 13;

struct Failure {
  char* message;
  size_t messageSize;
  int& exitCode;

  template <typename... Args>
  bool Report(int code, const char* format, Args... args) const {
    snprintf(message, messageSize, format, args...);
    exitCode = code;
    return false;
  }
};

}  // namespace posixports
