// The text cursor's shape, as INT 10h services 01h and 03h handle it: a start
// and an end scan line. A start line below the end line (start > end, e.g.
// 0Fh and 00h) shows no cursor on a VGA; platforms without scan lines map
// that to a hidden cursor and every other shape to a visible one.
#pragma once

#include <cstdint>

namespace platform {

// The shape in force (INT 10h AH=03h: CH start, CL end).
void ReadCursorShape(uint8_t& start, uint8_t& end);

// Sets the shape (INT 10h AH=01h).
void SetCursorShape(uint8_t start, uint8_t end);

}  // namespace platform
