// The cells themselves are the shared cell model's (platform/cellconsole.cpp
// writes them); the fake keeps what has no cell: the cursor's shape and the
// bells.
#include "platform/fake/console.h"

#include "platform/console.h"
#include "platform/fake/hosttext.h"
#include "platform/fake/machine.h"
#include "platform/textscreen.h"
#include "platform/videobios.h"

namespace platform::fake {
namespace {

constexpr uint8_t kCursorOffBit = 0x20;  // INT 10h: start line bit 5 hides the cursor

struct Console {
  uint8_t cursorStart = 6;
  uint8_t cursorEnd = 7;
  size_t cursorShapeCalls = 0;
  size_t bells = 0;
};

Console console;

platform::textscreen::Cell CellAt(int column, int row) {
  return platform::textscreen::At(static_cast<int16_t>(column), static_cast<int16_t>(row));
}

}  // namespace

// The cells belong to the shared text screen and the cursor shape to this file, so a fresh screen
// needs both resets.
void ResetConsole() {
  console = Console{};
  platform::textscreen::Reset();
}

uint8_t CharAt(int column, int row) { return CellAt(column, row).character; }
uint8_t AttrAt(int column, int row) { return CellAt(column, row).attribute; }
std::string TextAt(int column, int row, int length) {
  std::string out;
  // Characters above 7Fh take more than one UTF-8 byte, so the string can hold more bytes than
  // `length` has columns.
  for (int c = column; c < column + length; ++c) AppendCp437(out, CharAt(c, row));
  return out;
}
std::string RowText(int row) { return TextAt(1, row, platform::textscreen::kColumns); }
std::string ScreenText() {
  std::string out;
  for (int row = 1; row <= platform::textscreen::kRows; ++row) {
    std::string line = RowText(row);
    // In an all-blank row nothing is found and npos + 1 wraps to 0, which erases the whole line;
    // the row still counts as an empty line in the result.
    line.erase(line.find_last_not_of(' ') + 1);
    if (row > 1) out.push_back('\n');
    out += line;
  }
  return out;
}
int CursorColumn() { return platform::textscreen::Column(); }
int CursorRow() { return platform::textscreen::Row(); }
uint8_t CurrentAttr() { return platform::textscreen::Attribute(); }
bool CursorHidden() {
  // Either form hides it: a start line of 20h has the off bit set, and 7..6 starts below its end.
  // The starting shape 6..7 passes both tests and is visible.
  return console.cursorStart > console.cursorEnd || (console.cursorStart & kCursorOffBit) != 0;
}
void CursorShape(uint8_t& start, uint8_t& end) {
  start = console.cursorStart;
  end = console.cursorEnd;
}
size_t CursorShapeCalls() { return console.cursorShapeCalls; }

size_t BellCount() { return console.bells; }

}  // namespace platform::fake

namespace platform {

using platform::fake::console;

void Bell() { ++console.bells; }

void ReadCursorShape(uint8_t& start, uint8_t& end) { platform::fake::CursorShape(start, end); }

void SetCursorShape(uint8_t start, uint8_t end) {
  console.cursorStart = start;
  console.cursorEnd = end;
  // Counts calls, not changes: setting the same shape again still adds one.
  ++console.cursorShapeCalls;
}

}  // namespace platform
