#include "platform/biosdata.h"

#include "platform/posix/biostable.h"
#include "platform/posix/ports.h"

namespace platform::posix::bios {
namespace {

constexpr uint8_t kMaxPorts = 3;
constexpr unsigned kPortCountShift = 6;  // equipment byte bits 7..6

}  // namespace

uint8_t TableByte(uint8_t count, const uint16_t (&bases)[3], uint16_t offset) {
  if (offset == platform::kBiosEquipmentHigh) {
    const uint8_t ports = count > kMaxPorts ? kMaxPorts : count;
    return static_cast<uint8_t>(ports << kPortCountShift);
  }
  if (offset >= platform::kBiosLptBases && offset < platform::kBiosLptBases + 2 * kMaxPorts) {
    const uint16_t base = bases[(offset - platform::kBiosLptBases) / 2];
    return static_cast<uint8_t>((offset - platform::kBiosLptBases) % 2 == 0 ? base & 0xFF : base >> 8);
  }
  return 0;
}

}  // namespace platform::posix::bios

namespace platform {
namespace {

uint8_t ByteFromPorts(uint16_t offset) {
  const uint16_t bases[3] = {platform::posix::ports::Base(1), platform::posix::ports::Base(2), platform::posix::ports::Base(3)};
  return platform::posix::bios::TableByte(platform::posix::ports::Count(), bases, offset);
}

}  // namespace

uint8_t BiosDataByte(uint16_t offset) { return ByteFromPorts(offset); }

uint16_t BiosDataWord(uint16_t offset) {
  return static_cast<uint16_t>(ByteFromPorts(offset) | ByteFromPorts(static_cast<uint16_t>(offset + 1)) << 8);
}

}  // namespace platform
