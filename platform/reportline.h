// The report of a program that writes lines instead of drawing a screen: one
// line of text at a time, each ended, as a log, a script or a DOS prompt
// takes it.
#pragma once

#include "platform/text.h"

namespace platform {

// Writes the text (code page 437) and a line end. On Linux it goes to
// standard output as UTF-8, control codes shown as '?'; on DOS onto the text
// screen at the cursor, scrolling past the last row. A closed output loses
// the line; there is no failure to report.
void WriteReportLine(lpt::TextView text);

}  // namespace platform
