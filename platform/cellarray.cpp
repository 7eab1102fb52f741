/*
 * Holds the screen in memory and counts real cell changes.
 */
#include "platform/cellarray.h"

#include "platform/cellstore.h"

namespace platform::textscreen {
namespace {

Cell cells[kRows][kColumns];
uint32_t changes = 0;

}  // namespace

Cell ReadCell(int16_t column, int16_t row) { return cells[row - 1][column - 1]; }

void WriteCell(int16_t column, int16_t row, Cell cell) {
  // Places count from 1, so column 80, row 25 is cells[24][79]; nothing checks the range here.
  Cell& target = cells[row - 1][column - 1];
  if (!(target == cell)) {
    target = cell;
    ++changes;
  }
}

uint32_t ChangeCount() { return changes; }

}  // namespace platform::textscreen
