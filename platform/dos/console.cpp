// The BIOS cursor and bell of the DOS console. The cells, the console's
// cursor, wrap and scroll are the shared cell model's (platform/textscreen.h
// over the video memory); the BIOS moves only the visible cursor.
#include "platform/dos/console.h"

#include "platform/console.h"
#include "platform/dos/dos.h"
#include "platform/textscreen.h"

namespace platform {
namespace {

constexpr uint8_t kSetCursorPlace = 0x02;
constexpr uint8_t kReadCursor = 0x03;
constexpr uint8_t kTeletype = 0x0E;
constexpr uint8_t kBellCharacter = 0x07;

int16_t biosColumn = 0;  // where the BIOS cursor stands; 0 = not known
int16_t biosRow = 0;

}  // namespace

namespace dos {

void StartConsole() {
  FindVideoMemory();
  TakeCursorFromBios();
}

void TakeCursorFromBios() {
  Registers r;
  r.ax = WithHigh(kReadCursor, 0);
  Interrupt<kVideoBios>(r);
  const int16_t row = static_cast<int16_t>(HighByte(r.dx) + 1);
  const int16_t column = static_cast<int16_t>(LowByte(r.dx) + 1);
  if (row <= kScreenRows && column <= kScreenColumns) {
    textscreen::Goto(column, row);
    biosRow = row;
    biosColumn = column;
  }
}

void ShowCursorPlace() {
  const int16_t column = textscreen::Column();
  const int16_t row = textscreen::Row();
  if (column == biosColumn && row == biosRow) return;
  Registers r;
  r.ax = WithHigh(kSetCursorPlace, 0);
  r.dx = WithHigh(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
  Interrupt<kVideoBios>(r);
  biosColumn = column;
  biosRow = row;
}

void MoveBelowOutput() {
  const int16_t lowest = textscreen::LastRowInUse();
  if (lowest == 0) return;
  textscreen::Goto(1, lowest);
  textscreen::NewLine();
}

}  // namespace dos

// The BIOS teletype sounds the bell for 07h and leaves the cursor alone.
void Bell() {
  dos::Registers r;
  r.ax = dos::WithHigh(kTeletype, kBellCharacter);
  dos::Interrupt<dos::kVideoBios>(r);
}

}  // namespace platform
