#include "platform/portio.h"

namespace platform {

uint8_t PortRead(uint16_t address) {
  uint8_t value;
  asm volatile("inb %w[port], %[val]" : [val] "=a"(value) : [port] "Nd"(address));
  return value;
}

void PortWrite(uint16_t address, uint8_t value) {
  asm volatile("outb %[val], %w[port]" : : [val] "a"(value), [port] "Nd"(address));
}

}  // namespace platform
