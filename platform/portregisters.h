// Where the three registers of a PC parallel port lie from its base address,
// and what a read finds where no register answers. Named here once for the
// core, the platforms and the bench.
#pragma once

#include <cstdint>

namespace platform {

constexpr uint16_t kDataOffset = 0;
constexpr uint16_t kStatusOffset = 1;
constexpr uint16_t kControlOffset = 2;
constexpr uint16_t kPortRegisterCount = 3;

// An address no port decodes: the bus floats high.
constexpr uint8_t kEmptyBus = 0xFF;

enum class PortRegister : uint8_t {
  kData = kDataOffset,
  kStatus = kStatusOffset,
  kControl = kControlOffset,
};

}  // namespace platform
