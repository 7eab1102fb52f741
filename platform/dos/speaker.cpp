// The speaker hangs on timer channel 2, gated by bits 0 and 1 of port 61h.
// Delays are measured on timer channel 0, which the BIOS runs as the clock
// tick (mode 3, count 65536): its counter gives sub-tick precision, so a
// 15 ms wait takes about 15 ms rather than a whole 55 ms tick.
#include "platform/speaker.h"

#include "platform/dos/console.h"
#include "platform/dos/dos.h"

namespace platform {
namespace {

constexpr uint16_t kPitChannel0 = 0x40;
constexpr uint16_t kPitChannel2 = 0x42;
constexpr uint16_t kPitCommand = 0x43;
constexpr uint16_t kSystemControlPort = 0x61;

constexpr uint8_t kLatchChannel0 = 0x00;
constexpr uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr uint8_t kSpeakerGateAndData = 0x03;

constexpr uint32_t kPitClockHz = 1193181;
constexpr uint16_t kLowestFrequencyHz = 19;  // 1193181 / 18 does not fit 16 bits

constexpr uint32_t kPitClocksPerTick = 65536;

// Latch and read counter 0 with interrupts off, so that nobody else's access
// to the timer comes between the two bytes.
uint16_t Channel0Count() {
  uint16_t count;
  asm volatile(
      "pushfl\n\t"
      "cli\n\t"
      "movb %[latch], %%al\n\t"
      "outb %%al, %[command]\n\t"
      "inb %[channel], %%al\n\t"
      "movb %%al, %%ah\n\t"
      "inb %[channel], %%al\n\t"
      "xchgb %%al, %%ah\n\t"
      "popfl"
      : "=&a"(count)
      : [latch] "i"(kLatchChannel0), [command] "i"(kPitCommand), [channel] "i"(kPitChannel0)
      : "memory", "cc");
  return count;
}

uint32_t PitClocksOf(uint16_t milliseconds) {
  return static_cast<uint32_t>(milliseconds) * (kPitClockHz / 1000) +
         static_cast<uint32_t>(milliseconds) * (kPitClockHz % 1000) / 1000;
}

}  // namespace

void SpeakerOn(uint16_t frequencyHz) {
  if (frequencyHz < kLowestFrequencyHz) return;
  const uint16_t divisor = static_cast<uint16_t>(kPitClockHz / frequencyHz);
  dos::OutByte(kPitCommand, kChannel2SquareWave);
  dos::OutByte(kPitChannel2, dos::LowByte(divisor));
  dos::OutByte(kPitChannel2, dos::HighByte(divisor));
  dos::OutByte(kSystemControlPort, dos::InByte(kSystemControlPort) | kSpeakerGateAndData);
}

void SpeakerOff() {
  dos::OutByte(kSystemControlPort, dos::InByte(kSystemControlPort) & ~kSpeakerGateAndData);
}

void DelayMs(uint16_t milliseconds) {
  dos::ShowCursorPlace();
  const uint32_t wanted = PitClocksOf(milliseconds);
  uint32_t elapsed = 0;
  uint16_t lastCount = Channel0Count();
  uint32_t lastTicks = dos::BiosTicks();
  uint32_t tickChanges = 0;
  while (elapsed < wanted) {
    const uint16_t count = Channel0Count();
    // In mode 3 the counter runs down by 2 per clock, twice per tick.
    elapsed += static_cast<uint16_t>(lastCount - count) / 2;
    lastCount = count;
    // Ticks bound the wait in case channel 0 runs in another mode; counted
    // as changes, so the midnight roll-over does not end a wait early.
    const uint32_t ticks = dos::BiosTicks();
    if (ticks != lastTicks) {
      lastTicks = ticks;
      ++tickChanges;
      if ((tickChanges - 1) * kPitClocksPerTick >= wanted) break;
    }
  }
}

}  // namespace platform
