/*
 * Finds the parallel ports from the base-address files under /proc and builds device paths under
 * the same root. Discover tries the parport numbers in order, ReadBaseFile fetches each text, and
 * ParseBaseAddress decides whether it names a usable I/O address. Both path builders share
 * systemRoot, so SetSystemRoot must come before the calls it is to affect.
 */
#include "platform/posix/discovery.h"

#include <cstdio>
#include <cstring>

namespace platform::posix::ports::discovery {
namespace {

constexpr unsigned long kHighestBase = 0xFFFF - 2;  // base + 2 must be an I/O address
constexpr size_t kMaxRootLength = 200;

char systemRoot[kMaxRootLength + 1] = "";

bool ReadBaseFile(uint8_t parport, uint16_t& base) {
  char path[kMaxRootLength + 64];
  snprintf(path, sizeof path, "%s/proc/sys/dev/parport/parport%u/base-addr", systemRoot, parport);
  FILE* file = fopen(path, "re");
  if (file == nullptr) return false;
  char text[64] = {};
  const size_t got = fread(text, 1, sizeof text - 1, file);
  fclose(file);
  text[got] = '\0';
  return ParseBaseAddress(text, base);
}

}  // namespace

bool ParseBaseAddress(const char* text, uint16_t& base) {
  unsigned long value = 0;
  const char* c = text;
  if (*c < '0' || *c > '9') return false;
  for (; *c >= '0' && *c <= '9'; ++c) {
    value = value * 10 + static_cast<unsigned long>(*c - '0');
    // Checked after each digit, so a long run of digits is refused before value can overflow.
    if (value > kHighestBase) return false;  // memory-mapped or bogus: no I/O port
  }
  // Only the first number counts: "888\t1912" stops at the tab and gives 888, or 378H.
  if (*c != '\t' && *c != ' ' && *c != '\n' && *c != '\0') return false;
  if (value == 0) return false;
  base = static_cast<uint16_t>(value);
  return true;
}

Ports Discover() {
  Ports ports;
  for (uint8_t n = 0; n < kMaxPorts; ++n) {
    uint16_t base = 0;
    // Entries stay packed: with only parport0 and parport2 present, entry 1 holds parport 2.
    if (!ReadBaseFile(n, base)) continue;
    ports.base[ports.count] = base;
    ports.parport[ports.count] = n;
    ++ports.count;
  }
  return ports;
}

platform::PortTable TableOf(const Ports& ports) {
  platform::PortTable table;
  table.count = ports.count;
  for (uint8_t i = 0; i < ports.count; ++i) table.base[i] = ports.base[i];
  return table;
}

void DevicePath(uint8_t parport, char* path, size_t pathSize) {
  snprintf(path, pathSize, "%s/dev/parport%u", systemRoot, parport);
}

void SetSystemRoot(const char* root) {
  snprintf(systemRoot, sizeof systemRoot, "%s", root != nullptr ? root : "");
}

}  // namespace platform::posix::ports::discovery
