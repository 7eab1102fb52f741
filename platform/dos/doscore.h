// What the DOS platform files share among themselves beyond the contract
// headers: the console's cursor bookkeeping, which the keyboard, the delay
// and the program's end bring to the screen.
#pragma once

#include <cstdint>

namespace platform::dos {

// Takes over the screen as DOS left it: video segment by mode, cursor from
// the BIOS, attribute 07h.
void StartConsole();

// Moves the BIOS cursor to the console's cursor when they differ (the user
// sees the BIOS cursor; writing does not move it, to keep redraws fast).
void ShowCursorPlace();

// Takes the console's cursor from the BIOS cursor, after DOS itself wrote
// to the screen (standard output) and moved it.
void TakeCursorFromBios();

// Puts the cursor at column 1 below the lowest row that shows anything, so
// what follows (the DOS prompt, a report line) does not overwrite it.
void MoveBelowOutput();

}  // namespace platform::dos
