// The cursor shape on a terminal: there are no scan lines, only a cursor
// shown or hidden. The shape is kept so that a program reads back what it
// set, starting from a VGA's default underline (6, 7).
#include "platform/videobios.h"

#include "platform/posix/terminal.h"

namespace platform {
namespace {

constexpr uint8_t kCursorOffBit = 0x20;  // CH bit 5: no cursor

uint8_t shapeStart = 6;
uint8_t shapeEnd = 7;

}  // namespace

void ReadCursorShape(uint8_t& start, uint8_t& end) {
  start = shapeStart;
  end = shapeEnd;
}

void SetCursorShape(uint8_t start, uint8_t end) {
  shapeStart = start;
  shapeEnd = end;
  platform::posix::term::SetCursorVisible((start & kCursorOffBit) == 0 && (start & 0x1F) <= (end & 0x1F));
}

}  // namespace platform
