// The 80 x 25 cell model behind every console: the cursor, the attribute,
// wrap at column 80, scroll after row 25, and which rows are in use, over
// the cells of the store the platform links (cellstore.h): an array the
// Linux terminal and the test fake draw from, video memory on DOS.
#pragma once

#include <cstdint>

#include "platform/cellstore.h"
#include "platform/text.h"

namespace platform::textscreen {

// Back to the power-on state: blank cells in 07h, cursor (1, 1).
void Reset();

void Clear();
void Goto(int16_t column, int16_t row);  // outside the screen: ignored
void Write(lpt::TextView text);
void NewLine();  // CR LF, with the scroll on row 25

int16_t Column();
int16_t Row();
uint8_t Attribute();
void SetAttribute(uint8_t attribute);

// The cell at (column, row), 1-based; a place outside gives a blank.
Cell At(int16_t column, int16_t row);

// A cell shows something when it holds a glyph (00h, 20h and FFh are
// blank on a PC) or a coloured background.
constexpr bool ShowsSomething(Cell cell) {
  const bool blank = cell.character == ' ' || cell.character == 0 || cell.character == 0xFF;
  return !blank || (cell.attribute & 0x70) != 0;
}

// The lowest row in use (one that shows something), 0 when none is: what
// follows the program's screen at its end (the DOS prompt, the report, the
// reprint on Linux) goes below it.
int16_t LastRowInUse();

}  // namespace platform::textscreen
