// Software interrupts and segment access of real-mode DOS, shared by the DOS
// platform files. Everything here is inline: the platform is the only user.
#pragma once

#include <cstdint>

namespace platform::dos {

constexpr uint8_t kVideoBios = 0x10;
constexpr uint8_t kKeyboardBios = 0x16;
constexpr uint8_t kDosServices = 0x21;

constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kBiosTickCount = 0x6C;  // timer ticks since midnight, a dword

// The general registers an interrupt takes and gives, with the two flags the
// services report through.
struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
  bool carry = false;
  bool zero = false;
};

constexpr uint16_t WithHigh(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>((high << 8) | low);
}
constexpr uint8_t HighByte(uint16_t value) { return static_cast<uint8_t>(value >> 8); }
constexpr uint8_t LowByte(uint16_t value) { return static_cast<uint8_t>(value); }

// Calls INT kVector with the registers; DS and ES stay the program's own
// segment, so a buffer passes as its offset.
template <uint8_t kVector>
inline void Interrupt(Registers& r) {
  asm volatile("int %[vector]"
               : "=@ccc"(r.carry), "=@ccz"(r.zero), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx),
                 "+d"(r.dx), "+S"(r.si), "+D"(r.di)
               : [vector] "i"(kVector)
               : "memory", "cc");
}

// The offset of an object in the program's one segment (a .COM file keeps
// code, data and stack in one 64 KB segment).
inline uint16_t OffsetOf(const void* object) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object));
}

inline uint8_t FarReadByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w[seg], %%fs\n\tmovb %%fs:(%[off]), %[val]"
               : [val] "=q"(value)
               : [seg] "r"(segment), [off] "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

inline uint16_t FarReadWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w[seg], %%fs\n\tmovw %%fs:(%[off]), %[val]"
               : [val] "=r"(value)
               : [seg] "r"(segment), [off] "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

inline void FarWriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %w[seg], %%fs\n\tmovw %[val], %%fs:(%[off])"
               :
               : [seg] "r"(segment), [off] "r"(static_cast<uint32_t>(offset)), [val] "r"(value)
               : "memory");
}

inline uint32_t FarReadDword(uint16_t segment, uint16_t offset) {
  uint32_t value;
  asm volatile("movw %w[seg], %%fs\n\tmovl %%fs:(%[off]), %[val]"
               : [val] "=r"(value)
               : [seg] "r"(segment), [off] "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

// One move: the timer interrupt cannot come between its two halves.
inline uint32_t BiosTicks() { return FarReadDword(kBiosDataSegment, kBiosTickCount); }

// The processor's port instructions: the parallel port's registers, the
// timer and the speaker gate.
inline uint8_t InByte(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w[port], %[val]" : [val] "=a"(value) : [port] "Nd"(port));
  return value;
}

inline void OutByte(uint16_t port, uint8_t value) {
  asm volatile("outb %[val], %w[port]" : : [val] "a"(value), [port] "Nd"(port));
}

inline uint16_t CodeSegment() {
  uint16_t segment;
  asm("movw %%cs, %[seg]" : [seg] "=r"(segment));
  return segment;
}

}  // namespace platform::dos
