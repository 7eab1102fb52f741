// LPT_BENCH under arbitrary texts and message buffers of any size. A refused
// setting must leave the bench at its defaults with a message that fits its
// buffer; a taken one must give a port table the bench can serve.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/bench.h"
#include "platform/fake/fake.h"

namespace {

void Check(bool ok, const char* what, const std::string& input) {
  if (!ok) {
    fprintf(stderr, "LPT_BENCH parser: %s for \"%s\"\n", what, input.c_str());
    abort();
  }
}

constexpr size_t kMessageSizes[] = {0, 1, 2, 12, 40, 200};
constexpr uint8_t kControlReadBack = 0xEC;  // control 0Ch at power-on, bits 7..5 read 1

}  // namespace

// Input: the message buffer's size choice, then the setting text (cut at
// its first NUL, as the environment would).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t messageSize = kMessageSizes[data[0] % (sizeof kMessageSizes / sizeof kMessageSizes[0])];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const char* settings = text.c_str();  // cut at the first NUL

  platform::fake::Reset();
  bench::Reset();
  // Exactly the size given, so that a write past it is caught.
  std::unique_ptr<char[]> message(new char[messageSize == 0 ? 1 : messageSize]);
  char* buffer = messageSize == 0 ? message.get() + 1 : message.get();
  if (messageSize > 0) buffer[0] = '\0';

  const bool taken = bench::Configure(settings, buffer, messageSize);
  if (!taken) {
    Check(bench::PortCount() == 1 && bench::PortBase(1) == 0x378, "a refused setting changed the defaults", text);
    if (messageSize > 0) {
      Check(memchr(buffer, '\0', messageSize) != nullptr, "message not terminated", text);
      const std::string head = std::string("LPT_BENCH: ").substr(0, messageSize - 1);
      Check(strncmp(buffer, head.c_str(), head.size()) == 0, "message without its prefix", text);
    }
    bench::Reset();
    return 0;
  }

  const uint8_t count = bench::PortCount();
  Check(count <= bench::kMaxPorts, "more ports than the BIOS table has", text);
  Check(bench::PortBase(0) == 0 && bench::PortBase(static_cast<uint8_t>(count + 1)) == 0,
        "an entry outside the table", text);
  for (uint8_t i = 1; i <= count; ++i) {
    const uint16_t base = bench::PortBase(i);
    if (base == 0) continue;
    Check(base <= 0xFFFD, "a port whose registers leave the I/O space", text);
    for (uint8_t k = 1; k < i; ++k) {
      const uint16_t other = bench::PortBase(k);
      Check(other == 0 || base + 3 <= other || other + 3 <= base, "two ports share a register", text);
    }
    // Every port listed is there, at power-on.
    Check(bench::Read(static_cast<uint16_t>(base + 2)) == kControlReadBack, "a listed port does not answer", text);
  }
  bench::Reset();
  return 0;
}
