// Report lines on DOS go onto the text screen at the cursor, as a DOS
// program's output does; the screen scrolls past its last row.
#include "platform/reportline.h"

#include "platform/console.h"

namespace platform {

void WriteReportLine(lpt::TextView text) {
  WriteChars(text);
  LineEnd();
}

}  // namespace platform
