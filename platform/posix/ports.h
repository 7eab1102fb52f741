// Where the Linux platform's ports come from: the simulated bench when
// LPT_BENCH is set, else the parallel ports the kernel knows
// (/proc/sys/dev/parport, /dev/parportN), reached through ppdev or, with
// LPT_ACCESS=direct, through ioperm and in/out instructions; or, with
// LPT_ACCESS=gpio, one port on GPIO lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/hostports.h"
#include "platform/portbackend.h"

namespace platform::posix::ports {

// Reads LPT_BENCH and LPT_ACCESS and makes the ports ready (bench configured
// and its FIFO opened; or ports discovered, ppdev devices opened and claimed,
// or ioperm granted and root given up). Runs before the terminal is touched.
// On failure returns false, with a one-line message naming the setting or
// device and the likely fix, and the exit code to end with: 2 a bad setting,
// 10 no permission, 11 the port is held by a driver or another program,
// 12 no such device (driver not loaded), 13 another access failure. A PC
// without ports is no failure: Count() is then 0.
bool SetUp(char* message, size_t messageSize, int& exitCode);

// A backend the build adds among LPT_ACCESS's choices (GPIO), by a static
// registration in its own file, so this one names no library.
void RegisterAccess(const platform::PortBackend& backend);

// The backend SetUp chose, where every register access goes (through
// platform/hostports): before the set-up and after the release one without
// ports (reads FFh).
const platform::PortBackend& Active();

// The simulated PC SetUp put in place of the hardware (the bench, whose
// clock the programs then read), or null.
const platform::hostports::Simulation* Simulation();

// The BIOS table the platform shows the programs: count 0..3 and entries
// 1..3 (0 where the table has an empty entry).
platform::PortTable Table();
uint8_t Count();
uint16_t Base(uint8_t number);

// Releases claimed ports (the port keeps its last bytes). Safe to call more
// than once and from the exit path.
void Release();

}  // namespace platform::posix::ports
