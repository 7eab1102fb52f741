// The PC text console: an 80 x 25 screen of character and attribute cells.
//
// Columns 1..80 and rows 1..25, column first, as the programs count them.
// Characters are code page 437 bytes and are put into cells as they are: no
// byte is taken as a control code by WriteChars (the bell and the line end
// have calls of their own).
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace platform {

constexpr int16_t kScreenColumns = 80;
constexpr int16_t kScreenRows = 25;

constexpr uint8_t kAttrNormal = 0x07;   // light grey on black
constexpr uint8_t kAttrBright = 0x0F;   // white on black
constexpr uint8_t kAttrInverse = 0x70;  // black on light grey

// Blanks every cell in the current attribute and puts the cursor at (1, 1).
void ClearScreen();

// Puts the cursor at (column, row); a place outside 80 x 25 is ignored and
// the cursor stays where it is.
void GotoXY(int16_t column, int16_t row);
int16_t CursorColumn();
int16_t CursorRow();

// Writes the characters at the cursor in the current attribute. The cursor
// advances; past column 80 it goes on in column 1 of the next row, and past
// column 80 of row 25 the screen scrolls up one row.
void WriteChars(lpt::TextView text);

// The attribute byte that the next characters get (bits 0..3 foreground,
// bit 3 intensity, 4..6 background, 7 blink).
uint8_t TextAttr();
void SetTextAttr(uint8_t attribute);

// Sounds the console bell (character 07h); moves nothing.
void Bell();

// Carriage return and line feed: column 1 of the next row, scrolling up on
// row 25.
void LineEnd();

}  // namespace platform
