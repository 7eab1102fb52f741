// The lines portcheck writes: one per step, then the verdict. Pure: each
// takes a result and gives its text.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "portcheck/loopback.h"
#include "portcheck/registers.h"

namespace portcheck {

// "Checking LPT1 at 0378h"
lpt::Text PortLine(int16_t number, uint16_t base);

// "Data register, walking one: passed", or with the first byte that did not
// come back: "...: FAILED, wrote 04h, read 00h (D2)".
lpt::Text DataLine(DataPatterns which, const LatchCheck& check);

// "Control register bits 0..3: passed", the bits named by their lines; with
// `driverCopy` it says that only the driver's copy was read.
lpt::Text ControlLine(const LatchCheck& check, bool driverCopy);

// "D2 -> pin 12 Paper end: stuck high"
lpt::Text WireLine(uint8_t wire, const WireVerdict& verdict);

lpt::Text NoPlugLine();

// "Port restored: data 00h, control 0Ch"
lpt::Text RestoredLine(uint8_t data, uint8_t control);

struct Summary {
  bool dataPassed = true;
  bool controlPassed = true;
  bool plugFound = false;
  uint8_t faultyWires = 0;  // bit n for Dn
};

// True when every check passed: the program's exit code 0.
constexpr bool AllPassed(const Summary& summary) {
  return summary.dataPassed && summary.controlPassed && summary.plugFound && summary.faultyWires == 0;
}

// "Verdict: passed", "Verdict: FAILED: data register, D2",
// "Verdict: no loopback plug: the registers passed, the lines were not tested".
lpt::Text VerdictLine(const Summary& summary);

}  // namespace portcheck
