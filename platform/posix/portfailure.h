// How a failed port set-up is told: one line for the user and the exit code.
#pragma once

#include <cstddef>
#include <cstdio>

#include "platform/exitcodes.h"

namespace platform::posix::ports {

using platform::kExitAccessFailed;
using platform::kExitBadSetting;
using platform::kExitNoDevice;
using platform::kExitNoPermission;
using platform::kExitPortBusy;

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

}  // namespace platform::posix::ports
