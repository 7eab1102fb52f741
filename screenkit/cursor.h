// The text cursor's shape: saved once at start-up, hidden while the programs
// wait for command keys, shown again with the saved shape for input fields
// and at the end.
#pragma once

#include <cstdint>

namespace cursor {

void ReadShape(uint8_t& start, uint8_t& end);
void SaveCursor();  // the module's start-up
void HideCursor();
void RestoreCursor();

}  // namespace cursor
