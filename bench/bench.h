// The simulated bench: PC parallel ports with what hangs on them (nothing, a
// loopback plug, or the interface board with the thunderstorm receiver on
// select line 14), modelled at the connector's pins. It sits behind the
// platform's port I/O like any other backend, so a program cannot tell it
// from real hardware. Time comes from platform::HostMicros(), so the test
// fake's virtual time drives it in tests. No allocation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/hostports.h"
#include "platform/portregisters.h"

namespace bench {

// The bench as a port backend: opened with the settings of LPT_BENCH
// (Configure, then StartControl), released by Reset; it shows its own BIOS
// table. A test that configured the bench itself may hand this to the fake
// without opening it. The bench registers itself with the platform as the
// simulation LPT_BENCH turns on, with kClock as the simulated PC's clock.
extern const platform::PortBackend kPortBackend;

// The simulated PC clock (clock= or the host's local time at start), with
// hundredths in steps of the BIOS tick.
extern const platform::hostports::ClockSource kClock;

constexpr uint8_t kMaxPorts = 3;

// Takes the settings of LPT_BENCH ("ports=378,278,plug=board,..."; see the
// README). On a bad setting returns false and puts a one-line message that
// names it into `message`; the bench then keeps its defaults.
bool Configure(const char* settings, char* message, size_t messageSize);

// Back to the defaults (ports=378, plug=board, host clock, no storm, no FIFO).
void Reset();

// The simulated BIOS table: number of ports (0..3) and entry 1..3 (0 for an
// empty entry, as `ports=378,0` gives).
uint8_t PortCount();
uint16_t PortBase(uint8_t number);

// Opens the control FIFO when `control=PATH` was given; false with a message
// when it cannot be opened. Called once before the program runs.
bool StartControl(char* message, size_t messageSize);

// A register access of simulated port `index` (0..2), as the backend makes it.
uint8_t ReadRegister(uint8_t index, platform::PortRegister reg);
void WriteRegister(uint8_t index, platform::PortRegister reg, uint8_t value);

// A register access at an I/O address, through the platform's port layer as
// a program's would go: addresses that are no register of a simulated port
// read FFh (an empty bus) and ignore writes.
uint8_t Read(uint16_t address);
void Write(uint16_t address, uint8_t value);

// How an access after `freeze MS` hangs: sleeps MS ms of real time. Tests
// in virtual time put a stand-in here (nullptr: the sleep again).
void SetHangFunction(void (*hang)(uint32_t ms));

// Carries out one control command ("strike 42 5", "error high", "device 3 5A",
// "status 7F"); false with a message for a bad one, which changes nothing.
bool Command(const char* line, char* message, size_t messageSize);

// How many events the receiver has raised so far, and how many of those
// were collected (Error seen high, then the count read and reset): a test of
// the logger compares them with its log. An event is one high phase of the
// Error line; strikes that overlap join the event in progress.
uint32_t EventsRaised();
uint32_t EventsCollected();

struct EventRecord {
  uint64_t startMicros = 0;  // HostMicros() when Error rose
  uint64_t endMicros = 0;    // when it fell; 0 while it is high
  uint8_t strength = 0;      // its strikes' strengths added up, at most 127
  bool seen = false;         // a status read found Error high during it
  bool collected = false;    // after its end the count was read on line 14, then cleared
};

// Event `index` (0 = the first since Configure); false when there is no such
// event or the log (the last 1024) no longer holds it.
bool EventAt(uint32_t index, EventRecord& record);

// The board on port `number` (1..3) as a meter would find it; false when the
// port has no board.
struct BoardView {
  uint8_t addressLatch = 0;
  uint8_t selectLine = 0;  // 0..14 active, 15 none
  uint8_t addressLines = 0;
  uint8_t dataOutput = 0;
  uint8_t receiverCount = 0;
  bool errorLine = false;
};
bool ObserveBoard(uint8_t number, BoardView& view);

}  // namespace bench
