// Report lines on DOS go through DOS standard output (handle 1), so
// `PORTCHK 1 > REPORT.TXT` writes them to the file. Unredirected, DOS puts
// them on the screen at the BIOS cursor, below what the program drew.
#include "platform/reportline.h"

#include "platform/dos/console.h"
#include "platform/textfile.h"

namespace platform {
namespace {

constexpr FileHandle kStandardOutput = 1;

}  // namespace

bool WriteReportLine(lpt::TextView text) {
  // DOS writes at the BIOS cursor: bring it to the console's, and take the
  // console's back from it afterwards.
  dos::ShowCursorPlace();
  const bool written = FileWriteLine(kStandardOutput, text) == kDosOk;
  dos::TakeCursorFromBios();
  return written;
}

// Without repeated checks on DOS there is no progress to show.
void ShowProgress(lpt::TextView) {}

}  // namespace platform
