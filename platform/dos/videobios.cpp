/*
 * Reads and sets the text cursor's shape through the video BIOS; the start and end lines travel as
 * the high and low bytes of CX, in both directions.
 */
#include "platform/videobios.h"

#include "platform/dos/dos.h"

namespace platform {
namespace {

constexpr uint8_t kSetCursorShape = 0x01;
constexpr uint8_t kReadCursor = 0x03;

}  // namespace

void ReadCursorShape(uint8_t& start, uint8_t& end) {
  dos::Registers r;
  r.ax = dos::WithHigh(kReadCursor, 0);
  dos::Interrupt<dos::kVideoBios>(r);
  start = dos::HighByte(r.cx);
  end = dos::LowByte(r.cx);
}

void SetCursorShape(uint8_t start, uint8_t end) {
  dos::Registers r;
  r.ax = dos::WithHigh(kSetCursorShape, 0);
  r.cx = dos::WithHigh(start, end);
  dos::Interrupt<dos::kVideoBios>(r);
}

}  // namespace platform
