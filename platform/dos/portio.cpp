// The port's registers through the processor's own in and out.
#include "platform/portio.h"

#include "platform/dos/dos.h"

namespace platform {

uint8_t PortRead(uint16_t address) { return dos::InByte(address); }

void PortWrite(uint16_t address, uint8_t value) { dos::OutByte(address, value); }

}  // namespace platform
