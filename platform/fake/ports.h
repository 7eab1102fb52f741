// The fake's ports and BIOS table: its own registers, or a backend (the
// bench's) behind them; every access is traced in order and costs virtual
// time.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/portbackend.h"

namespace platform::fake {

// Virtual time each port access costs, so that busy loops make progress.
constexpr uint64_t kPortAccessMicros = 1;

// Equipment byte bits 7..6 = count; base words for LPT1..LPT3.
void SetBiosPorts(uint8_t count, uint16_t base1 = 0, uint16_t base2 = 0, uint16_t base3 = 0);
// Port I/O goes to `backend` (the bench's: bench::kPortBackend) instead of
// the fake's own registers below; its BIOS table, its limits (whether
// control reads show the register) and, where it has one, its clock then
// stand in too. The test opens and releases the backend itself (for the
// bench: bench::Configure, bench::Reset). Every access is still traced and
// costs kPortAccessMicros.
void UseBackend(const platform::PortBackend& backend);
// The fake's own registers, the backend after Reset.
const platform::PortBackend& OwnPorts();
// With its own registers: what a read of `address` gives (latest value set,
// else FFh); and an optional function that answers reads (wins when set).
void SetPortValue(uint16_t address, uint8_t value);
void SetPortReader(std::function<uint8_t(uint16_t address)> reader);

struct PortAccess {
  bool write;
  uint16_t address;
  uint8_t value;
  uint64_t micros;
  bool operator==(const PortAccess&) const = default;
};
const std::vector<PortAccess>& Trace();
void ClearTrace();
// Only the writes, as (address, value) pairs, in order.
std::vector<std::pair<uint16_t, uint8_t>> Writes();

// Each call of KeepPortForInterrupt (kept) and ForgetPortForInterrupt (not
// kept), with the length of the trace at that moment.
struct PortForInterrupt {
  bool kept;
  uint16_t controlPort;
  uint8_t control;
  uint16_t dataPort;
  uint8_t data;
  size_t traceLength;
  bool operator==(const PortForInterrupt&) const = default;
};
const std::vector<PortForInterrupt>& PortsForInterrupt();

// Whether the program called TellNoPort.
bool NoPortTold();

}  // namespace platform::fake
