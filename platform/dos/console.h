// The DOS console beyond the contract (platform/console.h): the cells are
// the video memory itself (videocells.cpp) under the shared cell model;
// here the BIOS cursor, which the keyboard, the delay and the program's
// end bring to the model's cursor, and the place below the output.
#pragma once

namespace platform::dos {

// Takes over the screen as DOS left it: video memory by mode, cursor from
// the BIOS, attribute 07h.
void StartConsole();

// Points the cell store at the video memory of the mode the BIOS is in
// (B000h on a monochrome card, else B800h).
void FindVideoMemory();

// Moves the BIOS cursor to the console's cursor when they differ (the user
// sees the BIOS cursor; writing does not move it, to keep redraws fast).
void ShowCursorPlace();

// Takes the console's cursor from the BIOS cursor, after DOS itself wrote
// to the screen (standard output) and moved it.
void TakeCursorFromBios();

// Puts the cursor at column 1 below the rows in use, so what follows (the
// DOS prompt, a report line) does not overwrite them.
void MoveBelowOutput();

}  // namespace platform::dos
