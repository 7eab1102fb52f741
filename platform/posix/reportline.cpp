// Report lines on Linux: plain lines on standard output in the locale's
// encoding, so a check runs the same over ssh, in a pipe or in a script. A progress line goes
// only to a terminal, overwritten in place with a carriage return.
#include "platform/reportline.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "platform/hosttime.h"
#include "platform/posix/localetext.h"
#include "platform/posix/terminal.h"

namespace platform {
namespace {

constexpr uint64_t kProgressGapMicros = 100000;

size_t progressShown = 0;  // characters of the progress line on the terminal
uint64_t progressAtMicros = 0;

// Blanks the progress line, so what follows starts in column 1 on a clean row.
void ClearProgress() {
  if (progressShown == 0) return;
  std::fputc('\r', stdout);
  for (size_t i = 0; i < progressShown; ++i) std::fputc(' ', stdout);
  std::fputc('\r', stdout);
  progressShown = 0;
}

size_t Encode(lpt::TextView text, char* line, size_t size) {
  size_t length = 0;
  line[0] = '\0';
  platform::posix::localetext::AppendCp437(text, line, size, length);
  return length;
}

// The port dialog is over: the terminal given back with what the dialog
// left on it (nothing after a choice, which clears the screen; the warning
// after a refusal, so the verdict stands below it), and the lines follow on
// the plain stream.
void EndDialog() {
  if (!platform::posix::term::Active()) return;
  platform::posix::term::Finish(nullptr);
}

}  // namespace

bool WriteReportLine(lpt::TextView text) {
  EndDialog();
  ClearProgress();
  char line[lpt::kMaxTextLength * MB_LEN_MAX + 1];
  Encode(text, line, sizeof line);
  const bool written = std::fputs(line, stdout) >= 0 && std::fputc('\n', stdout) != EOF;
  // Each line is out before the next step touches the port, so a hang
  // shows where it happened; a full disk shows here too.
  const bool flushed = std::fflush(stdout) == 0;
  std::clearerr(stdout);
  return written && flushed;
}

void ShowProgress(lpt::TextView text) {
  static const bool toTerminal = isatty(STDOUT_FILENO) != 0;
  if (!toTerminal) return;
  const uint64_t now = platform::HostMicros();
  if (progressShown != 0 && now - progressAtMicros < kProgressGapMicros) return;
  progressAtMicros = now;
  EndDialog();
  char line[lpt::kMaxTextLength * MB_LEN_MAX + 1];
  const size_t length = Encode(text, line, sizeof line);
  ClearProgress();
  std::fputs(line, stdout);
  std::fflush(stdout);
  std::clearerr(stdout);
  progressShown = length;
}

}  // namespace platform
