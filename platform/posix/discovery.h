// The parallel ports the kernel knows: parport0..2 in /proc/sys/dev/parport
// become LPT1..LPT3, with their device nodes /dev/parportN.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/portbackend.h"

namespace platform::posix::ports::discovery {

constexpr uint8_t kMaxPorts = 3;

struct Ports {
  uint8_t count = 0;
  uint16_t base[kMaxPorts] = {};
  uint8_t parport[kMaxPorts] = {};  // N of /dev/parportN
};

Ports Discover();

// The BIOS table the programs are shown for `ports`.
platform::PortTable TableOf(const Ports& ports);

// "/dev/parportN" under the system root.
void DevicePath(uint8_t parport, char* path, size_t pathSize);

// For tests: a directory that stands for "/" (null or "" for the real one).
void SetSystemRoot(const char* root);

// The base address in a base-addr file's text ("888\t1912"); false when it
// holds no usable I/O address.
bool ParseBaseAddress(const char* text, uint16_t& base);

}  // namespace platform::posix::ports::discovery
