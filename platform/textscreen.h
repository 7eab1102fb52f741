// The 80 x 25 cell model behind every console: characters with attributes,
// the cursor, wrap at column 80 and scroll after row 25. The Linux terminal
// and the test fake draw from it. The DOS console does without it: it writes
// the cells straight into video memory (B800h, B000h on a mono card).
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace platform::textscreen {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  constexpr bool operator==(const Cell&) const = default;
};

constexpr int16_t kColumns = 80;
constexpr int16_t kRows = 25;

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

// Counts every change of a cell, so a drawer can tell that nothing changed
// since it last looked without comparing the screen.
uint32_t ChangeCount();

}  // namespace platform::textscreen
