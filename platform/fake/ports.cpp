/*
 * Serves a program's port accesses and BIOS data lookups from one shared state, which tests fill
 * beforehand and inspect afterwards. PortRead and PortWrite first advance virtual time, then use
 * either the test's own values or the chosen backend through the hostports layer, and append the
 * access to the trace last. UseBackend switches that path and brings its BIOS table and clock
 * along, overwriting a table set earlier.
 */
#include "platform/fake/ports.h"

#include <map>

#include "platform/biosdata.h"
#include "platform/hostports.h"
#include "platform/fake/clock.h"
#include "platform/fake/machine.h"
#include "platform/portaccess.h"
#include "platform/portio.h"
#include "platform/program.h"
#include "platform/trace/porttrace.h"

namespace platform::fake {
namespace {

// Declared ahead because Ports points to it by default, while its definition needs OwnTable, which
// reads `ports`.
extern const platform::PortBackend kOwnPorts;

struct Ports {
  platform::PortTable bios;
  // Not owned: a backend given to UseBackend must outlive its use here.
  const platform::PortBackend* backend = &kOwnPorts;
  std::map<uint16_t, uint8_t> values;
  std::function<uint8_t(uint16_t)> reader;
  std::vector<PortAccess> trace;
  std::vector<PortForInterrupt> forInterrupt;
  bool noPortTold = false;
};

Ports ports;

// The fake's own registers answer at any address, whatever the BIOS table
// says, as the test set them; writes are only traced. So they stand outside
// the port layer, which the backends' accesses pass.
uint8_t ReadOwnPort(uint16_t address) {
  if (ports.reader) return ports.reader(address);
  const auto it = ports.values.find(address);
  return it != ports.values.end() ? it->second : platform::kEmptyBus;
}

uint8_t ReadNoRegister(uint8_t, platform::PortRegister) { return platform::kEmptyBus; }
void WriteNoRegister(uint8_t, platform::PortRegister, uint8_t) {}
bool OpenOwnPorts(const char*, char*, size_t, int&) { return true; }
void ReleaseOwnPorts() {}
platform::PortTable OwnTable() { return ports.bios; }  // as the test set it

// PortRead and PortWrite recognise this object by its address and bypass its register functions,
// so a copy would count as a foreign backend.
const platform::PortBackend kOwnPorts = {
    "fake", OpenOwnPorts, ReadNoRegister, WriteNoRegister, ReleaseOwnPorts, OwnTable, 0, 0, nullptr,
};

}  // namespace

void ResetPorts() {
  platform::trace::Stop();
  ports = Ports{};
  // The clock source lies outside Ports, so the assignment above does not undo it.
  UseClock(nullptr);
}

const platform::PortBackend& ActivePorts() { return *ports.backend; }

bool NoPortTold() { return ports.noPortTold; }

void SetBiosPorts(uint8_t count, uint16_t base1, uint16_t base2, uint16_t base3) {
  ports.bios.count = count;
  ports.bios.base[0] = base1;
  ports.bios.base[1] = base2;
  ports.bios.base[2] = base3;
}

void UseBackend(const platform::PortBackend& backend) {
  ports.backend = &backend;
  // The BIOS table stays as it is: OwnTable would only give back ports.bios itself.
  if (&backend == &kOwnPorts) {
    UseClock(nullptr);
    return;
  }
  // Copied once: BIOS bytes do not follow later changes in the backend's table.
  ports.bios = backend.table();
  // A simulated PC brings its clock along.
  const platform::hostports::Simulation* simulation = platform::hostports::RegisteredSimulation();
  UseClock(simulation != nullptr && simulation->ports == &backend ? simulation->clock : nullptr);
}

const platform::PortBackend& OwnPorts() { return kOwnPorts; }

void SetPortValue(uint16_t address, uint8_t value) { ports.values[address] = value; }
void SetPortReader(std::function<uint8_t(uint16_t)> reader) { ports.reader = std::move(reader); }

const std::vector<PortAccess>& Trace() { return ports.trace; }
// Earlier PortForInterrupt entries keep their traceLength, which still counts from the trace
// before clearing.
void ClearTrace() { ports.trace.clear(); }
const std::vector<PortForInterrupt>& PortsForInterrupt() { return ports.forInterrupt; }

std::vector<std::pair<uint16_t, uint8_t>> Writes() {
  std::vector<std::pair<uint16_t, uint8_t>> writes;
  for (const auto& a : ports.trace) {
    if (a.write) writes.emplace_back(a.address, a.value);
  }
  return writes;
}

}  // namespace platform::fake

namespace platform {

using platform::fake::ports;

uint8_t BiosDataByte(uint16_t offset) { return platform::hostports::BiosByte(ports.bios, offset); }
uint16_t BiosDataWord(uint16_t offset) {
  // Low byte first: with a first base of 378h, offset 08h gives 78h and 09h gives 03h, together
  // 0378h.
  return static_cast<uint16_t>(BiosDataByte(offset) | (BiosDataByte(static_cast<uint16_t>(offset + 1)) << 8));
}

void KeepPortForInterrupt(uint16_t controlPort, uint8_t control, uint16_t dataPort, uint8_t data) {
  // The trace length is also the index of the first access made after this call.
  ports.forInterrupt.push_back({true, controlPort, control, dataPort, data, ports.trace.size()});
}

void ForgetPortForInterrupt() { ports.forInterrupt.push_back({false, 0, 0, 0, 0, ports.trace.size()}); }

bool ControlReadsRegister() { return platform::hostports::ControlReadsRegister(*ports.backend); }

void TellNoPort() { ports.noPortTold = true; }

lpt::TextView PortListName() { return "the BIOS table"; }

// Every access costs virtual time and is traced, whichever backend answers.
uint8_t PortRead(uint16_t address) {
  platform::fake::Advance(platform::fake::kPortAccessMicros);
  const uint8_t value = ports.backend == &platform::fake::kOwnPorts
                            ? platform::fake::ReadOwnPort(address)
                            : platform::hostports::Read(*ports.backend, address);
  if (trace::tracing) trace::NoteRead(address, value);
  ports.trace.push_back(platform::fake::PortAccess{false, address, value, platform::fake::Now()});
  return value;
}

void PortWrite(uint16_t address, uint8_t value) {
  platform::fake::Advance(platform::fake::kPortAccessMicros);
  // Noted before the backend acts, whereas a read can be noted only once its value is known.
  if (trace::tracing) trace::NoteWrite(address, value);
  // With the fake's own registers the byte goes nowhere but the trace, so a later read still gives
  // what the test set.
  if (ports.backend != &platform::fake::kOwnPorts) platform::hostports::Write(*ports.backend, address, value);
  ports.trace.push_back(platform::fake::PortAccess{true, address, value, platform::fake::Now()});
}

}  // namespace platform
