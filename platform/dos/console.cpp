// The console writes straight into the text-mode video memory, one word per
// cell (character, attribute); the BIOS moves only the visible cursor.
#include "platform/console.h"

#include "platform/dos/dos.h"
#include "platform/dos/doscore.h"

namespace platform {
namespace {

constexpr uint16_t kColourTextSegment = 0xB800;
constexpr uint16_t kMonoTextSegment = 0xB000;
constexpr uint16_t kBiosVideoMode = 0x49;
constexpr uint8_t kMonoTextMode = 7;

constexpr uint8_t kSetCursorPlace = 0x02;
constexpr uint8_t kReadCursor = 0x03;
constexpr uint8_t kTeletype = 0x0E;
constexpr uint8_t kBellCharacter = 0x07;

constexpr uint16_t kCellBytes = 2;
constexpr uint16_t kRowBytes = kScreenColumns * kCellBytes;

uint16_t videoSegment = kColourTextSegment;
int16_t cursorColumn = 1;
int16_t cursorRow = 1;
uint8_t attribute = kAttrNormal;
int16_t biosColumn = 0;  // where the BIOS cursor stands; 0 = not known
int16_t biosRow = 0;

uint16_t CellOffset(int16_t column, int16_t row) {
  return static_cast<uint16_t>(((row - 1) * kScreenColumns + (column - 1)) * kCellBytes);
}

uint16_t CellWord(uint8_t character) { return dos::WithHigh(attribute, character); }

void BlankRow(int16_t row) {
  const uint16_t blank = CellWord(' ');
  for (int16_t column = 1; column <= kScreenColumns; ++column) {
    dos::FarWriteWord(videoSegment, CellOffset(column, row), blank);
  }
}

void ScrollUp() {
  const uint16_t end = CellOffset(1, kScreenRows);
  for (uint16_t offset = 0; offset < end; offset += kCellBytes) {
    dos::FarWriteWord(videoSegment, offset, dos::FarReadWord(videoSegment, offset + kRowBytes));
  }
  BlankRow(kScreenRows);
}

void NextRow() {
  cursorColumn = 1;
  if (++cursorRow > kScreenRows) {
    cursorRow = kScreenRows;
    ScrollUp();
  }
}

// A cell shows something when it holds a glyph or a coloured background.
bool RowShowsSomething(int16_t row) {
  for (int16_t column = 1; column <= kScreenColumns; ++column) {
    const uint16_t cell = dos::FarReadWord(videoSegment, CellOffset(column, row));
    const uint8_t character = dos::LowByte(cell);
    const uint8_t background = dos::HighByte(cell) & 0x70;
    if ((character != ' ' && character != 0) || background != 0) return true;
  }
  return false;
}

}  // namespace

namespace dos {

void StartConsole() {
  if (FarReadByte(kBiosDataSegment, kBiosVideoMode) == kMonoTextMode) {
    videoSegment = kMonoTextSegment;
  }
  TakeCursorFromBios();
}

void TakeCursorFromBios() {
  Registers r;
  r.ax = WithHigh(kReadCursor, 0);
  Interrupt<kVideoBios>(r);
  const int16_t row = static_cast<int16_t>(HighByte(r.dx) + 1);
  const int16_t column = static_cast<int16_t>(LowByte(r.dx) + 1);
  if (row <= kScreenRows && column <= kScreenColumns) {
    cursorRow = row;
    cursorColumn = column;
    biosRow = row;
    biosColumn = column;
  }
}

void ShowCursorPlace() {
  if (cursorColumn == biosColumn && cursorRow == biosRow) return;
  Registers r;
  r.ax = WithHigh(kSetCursorPlace, 0);
  r.dx = WithHigh(static_cast<uint8_t>(cursorRow - 1), static_cast<uint8_t>(cursorColumn - 1));
  Interrupt<kVideoBios>(r);
  biosColumn = cursorColumn;
  biosRow = cursorRow;
}

void MoveBelowOutput() {
  int16_t lowest = kScreenRows;
  while (lowest >= 1 && !RowShowsSomething(lowest)) --lowest;
  if (lowest < 1) return;
  cursorRow = lowest;
  NextRow();
}

}  // namespace dos

void ClearScreen() {
  for (int16_t row = 1; row <= kScreenRows; ++row) BlankRow(row);
  cursorColumn = 1;
  cursorRow = 1;
}

void GotoXY(int16_t column, int16_t row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  cursorColumn = column;
  cursorRow = row;
}

int16_t CursorColumn() { return cursorColumn; }
int16_t CursorRow() { return cursorRow; }

void WriteChars(lpt::TextView text) {
  for (uint16_t i = 0; i < text.length; ++i) {
    dos::FarWriteWord(videoSegment, CellOffset(cursorColumn, cursorRow), CellWord(text[i]));
    if (++cursorColumn > kScreenColumns) NextRow();
  }
}

uint8_t TextAttr() { return attribute; }
void SetTextAttr(uint8_t value) { attribute = value; }

// The BIOS teletype sounds the bell for 07h and leaves the cursor alone.
void Bell() {
  dos::Registers r;
  r.ax = dos::WithHigh(kTeletype, kBellCharacter);
  dos::Interrupt<dos::kVideoBios>(r);
}

void LineEnd() { NextRow(); }

}  // namespace platform
