// The report of a program that writes lines instead of drawing a screen: one
// line of text at a time, each ended, as a log, a script or a DOS prompt
// takes it.
#pragma once

#include "platform/text.h"

namespace platform {

// Writes the text (code page 437) and a line end to standard output: on
// Linux in the locale's encoding (UTF-8 in the C locale), control codes
// shown as '?'; on DOS through DOS, so a redirection (> REPORT.TXT) takes
// it. False when the line could not be
// written (a full disk, a closed pipe): the program goes on and says so in
// its exit code.
bool WriteReportLine(lpt::TextView text);

// A progress line (a pass counter) that the next progress or report line
// replaces. Shown only where standard output is a terminal, and not more
// often than a few times a second; elsewhere nothing.
void ShowProgress(lpt::TextView text);

}  // namespace platform
