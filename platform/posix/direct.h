// Ports reached with in/out instructions after ioperm (x86, root), for every
// control bit that ppdev does not pass on.
#pragma once

#include <cstdint>

#include "platform/posix/discovery.h"
#include "platform/posix/portfailure.h"

namespace posixports::direct {

// Grants access to the three registers of every port found (root gives
// itself up right after, in the set-up).
bool Open(const discovery::Ports& ports, const Failure& failure);

// Only the granted registers are touched: any other address reads FFh.
uint8_t Read(uint16_t address);
void Write(uint16_t address, uint8_t value);

void Release();

}  // namespace posixports::direct
