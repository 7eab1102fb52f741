/*
 * Translates port addresses into a backend's port and register, and a backend's port table into
 * the bytes a BIOS would show. Read and Write both rely on Resolve and ask for the table at each
 * access. It also holds the one registered simulation.
 */
#include "platform/hostports.h"

#include "platform/biosdata.h"
#include "platform/hosttime.h"

namespace platform::hostports {
namespace {

constexpr uint8_t kMaxPorts = 3;
constexpr unsigned kPortCountShift = 6;  // equipment byte bits 7..6

// Set to null before any dynamic initialization, so a registration from a static constructor is
// not overwritten.
const Simulation* registered = nullptr;

}  // namespace

bool Resolve(const PortTable& table, uint16_t address, uint8_t& port, PortRegister& reg) {
  const uint8_t count = table.count > kMaxPorts ? kMaxPorts : table.count;
  for (uint8_t i = 0; i < count; ++i) {
    const uint16_t base = table.base[i];
    // Base 0 marks an empty entry. Without the lower bound, a smaller address would give a
    // negative difference and match. Base 378h and address 37Ah give register 2.
    if (base != 0 && address >= base && address - base < kPortRegisterCount) {
      port = i;
      reg = static_cast<PortRegister>(address - base);
      return true;
    }
  }
  return false;
}

uint8_t Read(const PortBackend& backend, uint16_t address) {
  uint8_t port = 0;
  PortRegister reg = PortRegister::kData;
  if (!Resolve(backend.table(), address, port, reg)) return kEmptyBus;
  return backend.read(port, reg);
}

void Write(const PortBackend& backend, uint16_t address, uint8_t value) {
  uint8_t port = 0;
  PortRegister reg = PortRegister::kData;
  if (!Resolve(backend.table(), address, port, reg) || reg == PortRegister::kStatus) return;
  backend.write(port, reg, value);
}

uint8_t BiosByte(const PortTable& table, uint16_t offset) {
  if (offset == kBiosEquipmentHigh) {
    const uint8_t ports = table.count > kMaxPorts ? kMaxPorts : table.count;
    // Two ports give 80h.
    return static_cast<uint8_t>(ports << kPortCountShift);
  }
  if (offset >= kBiosLptBases && offset < kBiosLptBases + 2 * kMaxPorts) {
    // Offset 0Bh lies 3 past the first base: 3 / 2 picks entry 1, and the odd remainder its high
    // byte.
    const uint16_t base = table.base[(offset - kBiosLptBases) / 2];
    return static_cast<uint8_t>((offset - kBiosLptBases) % 2 == 0 ? base & 0xFF : base >> 8);
  }
  return 0;
}

bool ControlReadsRegister(const PortBackend& backend) { return (backend.limits & kPortControlReadIsCopy) == 0; }

const ClockSource kHostClock = {"host", platform::HostLocalTime};

// Keeps the address only, so the object must outlive its use.
void RegisterSimulation(const Simulation& simulation) { registered = &simulation; }

const Simulation* RegisteredSimulation() { return registered; }

}  // namespace platform::hostports
