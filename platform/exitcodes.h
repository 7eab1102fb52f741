// The programs' exit codes, on every platform. A runtime stop ends with the
// DOS error number of the failed file step instead (3, 4, 5, 6, 101).
#pragma once

#include <cstdint>

namespace platform {

constexpr uint8_t kExitOk = 0;                // a regular end (F10, no port, the warning refused)
constexpr uint8_t kExitFailed = 1;            // portcheck's verdict; no key can come any more; no terminal
constexpr uint8_t kExitBadSetting = 2;        // a bad setting or argument, refused before the terminal
constexpr uint8_t kExitNoPermission = 10;     // a real port: no permission
constexpr uint8_t kExitPortBusy = 11;         // a real port: held by a driver or another program
constexpr uint8_t kExitNoDevice = 12;         // a real port: no such device (driver not loaded)
constexpr uint8_t kExitAccessFailed = 13;     // a real port: another failure
constexpr uint8_t kExitUnusableTerminal = 14; // TERM unset, unknown or without cursor addressing

}  // namespace platform
