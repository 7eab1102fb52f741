// Ports reached through the kernel's ppdev driver: each /dev/parportN opened
// and claimed exclusively, each register access one ioctl.
#pragma once

#include <cstdint>

#include "platform/posix/discovery.h"
#include "platform/posix/portfailure.h"

namespace posixports::ppdev {

// Opens and claims every port found; on a failure the ports opened so far
// are let go again.
bool Open(const discovery::Ports& ports, const Failure& failure);

uint8_t Read(uint16_t address);
void Write(uint16_t address, uint8_t value);

void Release();

}  // namespace posixports::ppdev
