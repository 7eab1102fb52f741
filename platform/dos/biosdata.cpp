/*
 * Reads BIOS data straight from segment 0040h, so offset 08h gives LPT1's base address.
 */
#include "platform/biosdata.h"

#include "platform/dos/dos.h"

namespace platform {

uint8_t BiosDataByte(uint16_t offset) { return dos::FarReadByte(dos::kBiosDataSegment, offset); }

uint16_t BiosDataWord(uint16_t offset) { return dos::FarReadWord(dos::kBiosDataSegment, offset); }

}  // namespace platform
