#include "platform/fake/ports.h"

#include <map>

#include "platform/biosdata.h"
#include "platform/fake/clock.h"
#include "platform/fake/machine.h"
#include "platform/portaccess.h"
#include "platform/portio.h"
#include "platform/program.h"
#include "platform/trace/porttrace.h"

namespace platform::fake {
namespace {

extern const platform::PortBackend kOwnPorts;

struct Ports {
  uint8_t bios[256] = {};
  const platform::PortBackend* backend = &kOwnPorts;
  std::map<uint16_t, uint8_t> values;
  std::function<uint8_t(uint16_t)> reader;
  std::vector<PortAccess> trace;
  std::vector<PortForInterrupt> forInterrupt;
};

Ports ports;

// The fake's own registers: reads answer as the test set them, writes are
// only traced.
uint8_t ReadOwnPort(uint16_t address) {
  if (ports.reader) return ports.reader(address);
  const auto it = ports.values.find(address);
  return it != ports.values.end() ? it->second : 0xFF;
}

void WriteOwnPort(uint16_t, uint8_t) {}
bool OpenOwnPorts(const char*, char*, size_t, int&) { return true; }
void ReleaseOwnPorts() {}
platform::PortTable OwnTable() { return platform::PortTable{}; }  // the test sets the BIOS table itself

const platform::PortBackend kOwnPorts = {
    "fake", OpenOwnPorts, ReadOwnPort, WriteOwnPort, ReleaseOwnPorts, OwnTable, nullptr, nullptr, 0, 0,
};

}  // namespace

void ResetPorts() {
  platform::trace::Stop();
  ports = Ports{};
}

const platform::PortBackend& ActivePorts() { return *ports.backend; }

void SetBiosPorts(uint8_t count, uint16_t base1, uint16_t base2, uint16_t base3) {
  ports.bios[platform::kBiosEquipmentHigh] = static_cast<uint8_t>(count << 6);
  const uint16_t bases[3] = {base1, base2, base3};
  for (int i = 0; i < 3; ++i) {
    ports.bios[platform::kBiosLptBases + 2 * i] = static_cast<uint8_t>(bases[i] & 0xFF);
    ports.bios[platform::kBiosLptBases + 2 * i + 1] = static_cast<uint8_t>(bases[i] >> 8);
  }
}

void UseBackend(const platform::PortBackend& backend) {
  ports.backend = &backend;
  if (&backend == &kOwnPorts) return;
  const platform::PortTable table = backend.table();
  SetBiosPorts(table.count, table.base[0], table.base[1], table.base[2]);
}

const platform::PortBackend& OwnPorts() { return kOwnPorts; }

void SetPortValue(uint16_t address, uint8_t value) { ports.values[address] = value; }
void SetPortReader(std::function<uint8_t(uint16_t)> reader) { ports.reader = std::move(reader); }

const std::vector<PortAccess>& Trace() { return ports.trace; }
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

uint8_t BiosDataByte(uint16_t offset) { return offset < 256 ? ports.bios[offset] : 0; }
uint16_t BiosDataWord(uint16_t offset) {
  return static_cast<uint16_t>(BiosDataByte(offset) | (BiosDataByte(static_cast<uint16_t>(offset + 1)) << 8));
}

void KeepPortForInterrupt(uint16_t controlPort, uint8_t control, uint16_t dataPort, uint8_t data) {
  ports.forInterrupt.push_back({true, controlPort, control, dataPort, data, ports.trace.size()});
}

void ForgetPortForInterrupt() { ports.forInterrupt.push_back({false, 0, 0, 0, 0, ports.trace.size()}); }

bool ControlReadsRegister() { return (ports.backend->limits & kPortControlReadIsCopy) == 0; }

// Every access costs virtual time and is traced, whichever backend answers.
uint8_t PortRead(uint16_t address) {
  platform::fake::Advance(platform::fake::kPortAccessMicros);
  const uint8_t value = ports.backend->read(address);
  if (trace::tracing) trace::NoteRead(address, value);
  ports.trace.push_back(platform::fake::PortAccess{false, address, value, platform::fake::Now()});
  return value;
}

void PortWrite(uint16_t address, uint8_t value) {
  platform::fake::Advance(platform::fake::kPortAccessMicros);
  if (trace::tracing) trace::NoteWrite(address, value);
  ports.backend->write(address, value);
  ports.trace.push_back(platform::fake::PortAccess{true, address, value, platform::fake::Now()});
}

}  // namespace platform
