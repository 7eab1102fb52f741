// Where the 80 x 25 cells of the screen are kept, chosen when a program is
// linked: an array in memory on Linux and in the test fake (cellarray.cpp),
// the text-mode video memory on DOS (dos/videocells.cpp). The cell model
// (textscreen.h) keeps the cursor, wraps and scrolls over these two calls.
#pragma once

#include <cstdint>

namespace platform::textscreen {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  constexpr bool operator==(const Cell&) const = default;
};

constexpr int16_t kColumns = 80;
constexpr int16_t kRows = 25;

// (column, row) 1-based and inside the screen: the cell model checks.
Cell ReadCell(int16_t column, int16_t row);
void WriteCell(int16_t column, int16_t row, Cell cell);

}  // namespace platform::textscreen
