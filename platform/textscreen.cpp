#include "platform/textscreen.h"

namespace platform::textscreen {
namespace {

Cell cells[kRows][kColumns];
int16_t cursorColumn = 1;
int16_t cursorRow = 1;
uint8_t currentAttribute = 0x07;
uint32_t changes = 0;

void Put(int16_t column, int16_t row, Cell cell) {
  Cell& target = cells[row - 1][column - 1];
  if (!(target == cell)) {
    target = cell;
    ++changes;
  }
}

void ScrollUp() {
  for (int16_t row = 1; row < kRows; ++row) {
    for (int16_t column = 1; column <= kColumns; ++column) {
      Put(column, row, cells[row][column - 1]);
    }
  }
  for (int16_t column = 1; column <= kColumns; ++column) {
    Put(column, kRows, Cell{' ', currentAttribute});
  }
}

}  // namespace

void Reset() {
  currentAttribute = 0x07;
  Clear();
}

void Clear() {
  for (int16_t row = 1; row <= kRows; ++row) {
    for (int16_t column = 1; column <= kColumns; ++column) {
      Put(column, row, Cell{' ', currentAttribute});
    }
  }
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
    Put(cursorColumn, cursorRow, Cell{text[i], currentAttribute});
    if (++cursorColumn > kColumns) {
      cursorColumn = 1;
      if (++cursorRow > kRows) {
        cursorRow = kRows;
        ScrollUp();
      }
    }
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
  return cells[row - 1][column - 1];
}

uint32_t ChangeCount() { return changes; }

}  // namespace platform::textscreen
