// Report lines on Linux: plain UTF-8 lines on standard output, so a check
// runs the same over ssh, in a pipe or in a script.
#include "platform/reportline.h"

#include <cstdio>

#include "platform/posix/terminal.h"
#include "platform/posix/utf8.h"

namespace platform {

bool WriteReportLine(lpt::TextView text) {
  // The port dialog may have drawn on the terminal: it is given back first,
  // so the lines follow on the plain stream.
  if (platform::posix::term::Active()) platform::posix::term::Finish(nullptr);
  char line[lpt::kMaxTextLength * 3 + 1] = "";
  size_t length = 0;
  platform::posix::utf8::AppendCp437(text, true, line, sizeof line, length);
  const bool written = std::fputs(line, stdout) >= 0 && std::fputc('\n', stdout) != EOF;
  // Each line is out before the next step touches the port, so a hang
  // shows where it happened; a full disk shows here too.
  const bool flushed = std::fflush(stdout) == 0;
  std::clearerr(stdout);
  return written && flushed;
}

}  // namespace platform
