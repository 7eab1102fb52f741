#include "bench/board.h"

namespace bench::board {
namespace {

constexpr uint8_t kAddressNibble = 0x0F;
constexpr uint8_t kNibbleBit3 = 0x08;
constexpr uint8_t kNibbleBit2 = 0x04;
constexpr uint8_t kNibbleBit1 = 0x02;
constexpr uint8_t kNibbleBit0 = 0x01;

struct Device {
  bool present = false;
  uint8_t byte = 0;
};

Device devices[kSelectLines];

// The select number leaves the port on D7..D4 with its bit 0 on D7.
uint8_t SelectNumberOf(uint8_t latch) {
  return static_cast<uint8_t>(((latch >> 7) & 1) | ((latch >> 5) & 2) | ((latch >> 3) & 4) |
                              ((latch >> 1) & 8));
}

}  // namespace

void Drive(Board& board, const pins::Outputs& outputs) {
  if (outputs.init && !board.initPin) board.addressLatch = outputs.data;  // rising edge only
  board.initPin = outputs.init;
  if (!outputs.autofeed) board.dataOutput = outputs.data;  // transparent while Autofeed is low
}

uint8_t SelectedLine(const Board& board) {
  return SelectNumberOf(board.addressLatch);  // 15 is "none" by itself
}

uint8_t AddressLines(const Board& board) { return board.addressLatch & kAddressNibble; }

pins::Inputs DeviceInputs(bool present, uint8_t deviceByte, const pins::Outputs& outputs) {
  pins::Inputs in = pins::kFloating;
  if (!present) return in;
  const uint8_t nibble = outputs.selectIn ? deviceByte >> 4 : deviceByte & kAddressNibble;
  // The board drives Busy inverted, so the port's own inversion gives the
  // byte back straight in status bits 7..4.
  in.busy = (nibble & kNibbleBit3) == 0;
  in.ack = (nibble & kNibbleBit2) != 0;
  in.paperEnd = (nibble & kNibbleBit1) != 0;
  in.select = (nibble & kNibbleBit0) != 0;
  return in;
}

void ClearDevices() {
  for (Device& device : devices) device = Device{};
}

void SetDevice(uint8_t line, uint8_t byte) {
  if (line >= kSelectLines) return;
  devices[line].present = true;
  devices[line].byte = byte;
}

void RemoveDevice(uint8_t line) {
  if (line < kSelectLines) devices[line] = Device{};
}

bool DeviceByte(uint8_t line, uint8_t& byte) {
  if (line >= kSelectLines || !devices[line].present) return false;
  byte = devices[line].byte;
  return true;
}

}  // namespace bench::board
