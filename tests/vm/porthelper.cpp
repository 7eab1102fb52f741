// The test's own look at a port of the emulated PC, from outside the
// programs: what the three registers hold, or one register set before a
// program starts. Root only (ioperm).
//
//   vm_porthelper BASE                      prints "data 3C status D8 control C4"
//   vm_porthelper BASE data|control VALUE   writes the register (hex)
#include <sys/io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned kRegisters = 3;
constexpr unsigned kStatusOffset = 1;
constexpr unsigned kControlOffset = 2;

bool ParseHex(const char* text, unsigned long highest, unsigned long& value) {
  char* end = nullptr;
  value = std::strtoul(text, &end, 16);
  return *text != '\0' && *end == '\0' && value <= highest;
}

int Usage() {
  std::fprintf(stderr, "usage: vm_porthelper BASE [data|control VALUE]   (hex)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long base = 0;
  if ((argc != 2 && argc != 4) || !ParseHex(argv[1], 0xFFFF - kRegisters, base)) return Usage();
  if (ioperm(base, kRegisters, 1) != 0) {
    std::perror("vm_porthelper: ioperm");
    return 1;
  }
  const auto port = static_cast<unsigned short>(base);
  if (argc == 2) {
    const unsigned data = inb(port);
    const unsigned status = inb(static_cast<unsigned short>(port + kStatusOffset));
    const unsigned control = inb(static_cast<unsigned short>(port + kControlOffset));
    std::printf("data %02X status %02X control %02X\n", data, status, control);
    return 0;
  }
  unsigned long value = 0;
  if (!ParseHex(argv[3], 0xFF, value)) return Usage();
  if (std::strcmp(argv[2], "data") == 0) {
    outb(static_cast<unsigned char>(value), port);
  } else if (std::strcmp(argv[2], "control") == 0) {
    outb(static_cast<unsigned char>(value), static_cast<unsigned short>(port + kControlOffset));
  } else {
    return Usage();
  }
  return 0;
}
