// The BIOS data area on Linux: the bytes the programs read, built from the
// ports the set-up found (or the bench's).
#include "platform/biosdata.h"

#include "platform/hostports.h"
#include "platform/posix/ports.h"

namespace platform {

uint8_t BiosDataByte(uint16_t offset) { return platform::hostports::BiosByte(platform::posix::ports::Table(), offset); }

uint16_t BiosDataWord(uint16_t offset) {
  return static_cast<uint16_t>(BiosDataByte(offset) | BiosDataByte(static_cast<uint16_t>(offset + 1)) << 8);
}

}  // namespace platform
