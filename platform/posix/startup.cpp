/*
 * Turns a failed start step into one line on standard error and an exit code. In each step the
 * callee writes its reason into a local buffer, and Refuse reports it and releases the ports.
 * exitCode is set only when a step returns false.
 */
#include "platform/posix/startup.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/exitcodes.h"
#include "platform/posix/journal.h"
#include "platform/posix/localetext.h"
#include "platform/posix/ports.h"
#include "platform/posix/programend.h"
#include "platform/posix/settings.h"
#include "platform/posix/terminal.h"

namespace platform::posix::startup {
namespace {

constexpr size_t kMessageSize = 512;

}  // namespace

void Report(const char* message) {
  // In the locale's encoding, like the screen: a path in the message may
  // come before the terminal was looked at.
  localetext::ChooseLocale();
  // Room for MB_LEN_MAX bytes per input byte plus the terminator: where that is 16, a 10-byte
  // message gets 161.
  std::string shown(std::strlen(message) * MB_LEN_MAX + 1, '\0');
  size_t length = 0;
  localetext::AppendUtf8(message, shown.data(), shown.size(), length);
  // A refusal ends the program: under a service manager an error.
  std::fprintf(stderr, "%s%s: %s\n", journal::Prefix(stderr, journal::Priority::kError),
               platform::posix::settings::ProgramName(), shown.c_str());
}

int Refuse(const char* message, int exitCode) {
  Report(message);
  // CheckTerminal gets here too, before PreparePorts has claimed anything.
  platform::posix::ports::Release();
  return exitCode;
}

bool CheckTerminal(int& exitCode) {
  char message[kMessageSize] = "";
  if (platform::posix::term::CheckTerminalType(message, sizeof message)) return true;
  exitCode = Refuse(message, platform::kExitUnusableTerminal);
  return false;
}

bool PreparePorts(int& exitCode) {
  char message[kMessageSize] = "";
  int code = platform::kExitFailed;
  if (!platform::posix::ports::SetUp(message, sizeof message, code)) {
    // A refusal must not end as success: a code of 0 becomes kExitFailed.
    exitCode = Refuse(message, code != 0 ? code : platform::kExitFailed);
    return false;
  }
  return true;
}

bool TakeTerminal(int& exitCode) {
  char message[kMessageSize] = "";
  if (platform::posix::term::Start(message, sizeof message)) return true;
  // The ports are already set up by now, so Refuse has them to give back.
  exitCode = Refuse(message, platform::kExitFailed);
  return false;
}

}  // namespace platform::posix::startup
