// The one port-access layer of the hosted platforms (the Linux terminal and
// the test fake): every register access of a program passes Read or Write
// here on its way to the backend, which is given the port and register and
// only moves the byte. Here too: the BIOS bytes built from a backend's table,
// and the simulation (the bench) that registers itself from outside the
// platform.
#pragma once

#include <cstdint>

#include "platform/pcclock.h"
#include "platform/portbackend.h"

namespace platform::hostports {

// The entry of `table` whose registers hold `address`, and which register.
bool Resolve(const PortTable& table, uint16_t address, uint8_t& port, PortRegister& reg);

// One register access through `backend`: an address that is no register of
// its ports reads FFh and takes no write, nor does the status register.
// Every access of the programs passes here; the port trace sees them as
// the backend it wraps (platform/trace: Traced) or, on the fake, at its
// PortRead and PortWrite.
uint8_t Read(const PortBackend& backend, uint16_t address);
void Write(const PortBackend& backend, uint16_t address, uint8_t value);

// The byte at 0040h:offset of a PC whose BIOS lists `table`: the equipment
// byte at 11h (ports in bits 7..6), the base words at 08h, 0Ah, 0Ch; every
// other byte 0.
uint8_t BiosByte(const PortTable& table, uint16_t offset);

// True when a control read of `backend` gives the register itself.
bool ControlReadsRegister(const PortBackend& backend);

// A clock the platform may read the date and time from.
struct ClockSource {
  const char* name;
  pcclock::Reading (*read)();
};

// The host's local time (platform/hosttime.h).
extern const ClockSource kHostClock;

// A simulated PC put in place of the hardware when `variable` is set in the
// environment: its port backend (opened with the variable's value as its
// settings) and its own clock.
struct Simulation {
  const char* variable;
  const PortBackend* ports;
  const ClockSource* clock;
};

// Called by the simulation itself at start (a static registration), so the
// platform never names it. One at most; null when none was linked.
void RegisterSimulation(const Simulation& simulation);
const Simulation* RegisteredSimulation();

}  // namespace platform::hostports
