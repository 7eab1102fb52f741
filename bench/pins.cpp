#include "bench/pins.h"

namespace bench::pins {
namespace {

constexpr uint8_t kStrobeBit = 0x01;
constexpr uint8_t kAutofeedBit = 0x02;
constexpr uint8_t kInitBit = 0x04;
constexpr uint8_t kSelectInBit = 0x08;

constexpr uint8_t kErrorBit = 0x08;
constexpr uint8_t kSelectBit = 0x10;
constexpr uint8_t kPaperEndBit = 0x20;
constexpr uint8_t kAckBit = 0x40;
constexpr uint8_t kBusyBit = 0x80;

// Bits 2..0 have no line; an SPP port without interrupt pending reads them 1.
constexpr uint8_t kStatusUnusedBits = 0x07;
// Bits 7..5 of the control register are not latched on an SPP port and read 1.
constexpr uint8_t kControlUnlatchedBits = 0xE0;

}  // namespace

Outputs OutputsOf(uint8_t dataLatch, uint8_t controlLatch) {
  Outputs out;
  out.data = dataLatch;
  out.strobe = (controlLatch & kStrobeBit) == 0;      // Strobe is inverted by the port
  out.autofeed = (controlLatch & kAutofeedBit) == 0;  // Autofeed is inverted by the port
  out.init = (controlLatch & kInitBit) != 0;
  out.selectIn = (controlLatch & kSelectInBit) == 0;  // Select-In is inverted by the port
  return out;
}

uint8_t StatusOf(const Inputs& in) {
  uint8_t status = kStatusUnusedBits;
  if (in.error) status |= kErrorBit;
  if (in.select) status |= kSelectBit;
  if (in.paperEnd) status |= kPaperEndBit;
  if (in.ack) status |= kAckBit;
  if (!in.busy) status |= kBusyBit;  // Busy is inverted by the port
  return status;
}

Inputs InputsForStatus(uint8_t status) {
  Inputs in;
  in.error = (status & kErrorBit) != 0;
  in.select = (status & kSelectBit) != 0;
  in.paperEnd = (status & kPaperEndBit) != 0;
  in.ack = (status & kAckBit) != 0;
  in.busy = (status & kBusyBit) == 0;  // Busy is inverted by the port
  return in;
}

uint8_t ControlReadBack(uint8_t controlLatch) {
  return static_cast<uint8_t>(controlLatch | kControlUnlatchedBits);
}

}  // namespace bench::pins
