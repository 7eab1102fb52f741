/*
 * Holds one cursor and one attribute for the whole program and turns text into writes of single
 * cells, counted from 1. Text goes in at the cursor, wraps through NewLine and scrolls when the
 * last row is passed. Goto, Clear and NewLine leave the cursor on the screen, so Write stores its
 * cells without a range check.
 */
#include "platform/textscreen.h"

namespace platform::textscreen {
namespace {

int16_t cursorColumn = 1;
int16_t cursorRow = 1;
uint8_t currentAttribute = 0x07;

void BlankRow(int16_t row) {
  for (int16_t column = 1; column <= kColumns; ++column) WriteCell(column, row, Cell{' ', currentAttribute});
}

void ScrollUp() {
  // Works from the top down, so that each row is copied upwards before it is itself overwritten.
  for (int16_t row = 1; row < kRows; ++row) {
    for (int16_t column = 1; column <= kColumns; ++column) WriteCell(column, row, ReadCell(column, row + 1));
  }
  BlankRow(kRows);
}

bool RowInUse(int16_t row) {
  for (int16_t column = 1; column <= kColumns; ++column) {
    if (ShowsSomething(ReadCell(column, row))) return true;
  }
  return false;
}

}  // namespace

void Reset() {
  currentAttribute = 0x07;
  Clear();
}

void Clear() {
  for (int16_t row = 1; row <= kRows; ++row) BlankRow(row);
  cursorColumn = 1;
  cursorRow = 1;
}

void Goto(int16_t column, int16_t row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  cursorColumn = column;
  cursorRow = row;
}

void Write(lpt::TextView text) {
  for (uint16_t i = 0; i < text.length; ++i) {
    WriteCell(cursorColumn, cursorRow, Cell{text[i], currentAttribute});
    // The wrap comes at once, not with the next character: writing at (80, 25) already scrolls the
    // screen.
    if (++cursorColumn > kColumns) NewLine();
  }
}

void NewLine() {
  cursorColumn = 1;
  if (++cursorRow > kRows) {
    cursorRow = kRows;
    ScrollUp();
  }
}

int16_t Column() { return cursorColumn; }
int16_t Row() { return cursorRow; }
uint8_t Attribute() { return currentAttribute; }
void SetAttribute(uint8_t attribute) { currentAttribute = attribute; }

Cell At(int16_t column, int16_t row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return Cell{};
  return ReadCell(column, row);
}

int16_t LastRowInUse() {
  int16_t row = kRows;
  while (row >= 1 && !RowInUse(row)) --row;
  return row;
}

}  // namespace platform::textscreen
