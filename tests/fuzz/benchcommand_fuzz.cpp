// The bench's control commands under arbitrary lines, on each kind of plug,
// in virtual time. A refused command must change nothing a program could
// see and say why in a message that fits its buffer; a taken `status` must
// show on the status register.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include "bench/bench.h"
#include "platform/fake/fake.h"

namespace {

void Check(bool ok, const char* what, const std::string& line) {
  if (!ok) {
    fprintf(stderr, "bench command: %s for \"%s\"\n", what, line.c_str());
    abort();
  }
}

constexpr const char* kPlugs[] = {"plug=board", "plug=loopback", "plug=none", "ports=378,278,plug=board"};
constexpr size_t kMessageSizes[] = {0, 1, 3, 20, 160};

// What a program can see: the registers of both ports and, on a board,
// what a meter finds on it.
struct Look {
  uint8_t registers[6] = {};
  bench::BoardView board[2] = {};
  bool hasBoard[2] = {};
  uint32_t raised = 0;

  bool operator==(const Look& o) const {
    if (memcmp(registers, o.registers, sizeof registers) != 0 || raised != o.raised) return false;
    for (int i = 0; i < 2; ++i) {
      if (hasBoard[i] != o.hasBoard[i]) return false;
      const bench::BoardView &a = board[i], &b = o.board[i];
      if (a.addressLatch != b.addressLatch || a.selectLine != b.selectLine || a.addressLines != b.addressLines ||
          a.dataOutput != b.dataOutput || a.receiverCount != b.receiverCount || a.errorLine != b.errorLine) {
        return false;
      }
    }
    return true;
  }
};

Look LookNow() {
  Look look;
  const uint16_t addresses[6] = {0x378, 0x379, 0x37A, 0x278, 0x279, 0x27A};
  for (int i = 0; i < 6; ++i) look.registers[i] = bench::Read(addresses[i]);
  for (uint8_t i = 0; i < 2; ++i) look.hasBoard[i] = bench::ObserveBoard(static_cast<uint8_t>(i + 1), look.board[i]);
  look.raised = bench::EventsRaised();
  return look;
}

// "status HH" in any case, as the only taken command whose effect is one
// register value.
bool StatusValue(const std::string& line, uint8_t& value) {
  char word[16] = {};
  char hex[16] = {};
  char rest[2] = {};
  if (sscanf(line.c_str(), " %15s %15s %1s", word, hex, rest) != 2 || strcasecmp(word, "status") != 0) return false;
  value = static_cast<uint8_t>(strtoul(hex, nullptr, 16));
  return true;
}

// A taken `freeze MS` hangs the next access: here in no time, and only as
// long as the command allows.
void CheckHang(uint32_t ms) {
  if (ms < 1 || ms > 60000) abort();
}

}  // namespace

// Input: the plug choice, the message buffer's size choice, then lines. A
// byte of the line's length moves the virtual clock on after each one, so
// that strikes end and events pile up.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const char* plug = kPlugs[data[0] % (sizeof kPlugs / sizeof kPlugs[0])];
  const size_t messageSize = kMessageSizes[data[1] % (sizeof kMessageSizes / sizeof kMessageSizes[0])];

  platform::fake::Reset();
  bench::Reset();
  bench::SetHangFunction(CheckHang);
  char setup[80] = {};
  Check(bench::Configure(plug, setup, sizeof setup), "the plug setting was refused", plug);
  std::unique_ptr<char[]> message(new char[messageSize == 0 ? 1 : messageSize]);
  char* buffer = messageSize == 0 ? message.get() + 1 : message.get();

  const std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
  uint32_t raisedBefore = 0;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    const std::string line(input.c_str() + start);  // up to a NUL, as a C string
    const std::string text = line.substr(0, std::min(line.size(), end - start));
    start = end + 1;

    const Look before = LookNow();
    Check(before.raised >= raisedBefore, "the event count went back", text);
    if (messageSize > 0) buffer[0] = '\0';
    const bool taken = bench::Command(text.c_str(), buffer, messageSize);
    const Look after = LookNow();
    if (!taken) {
      Check(after == before, "a refused command changed the bench", text);
      if (messageSize > 0) {
        Check(memchr(buffer, '\0', messageSize) != nullptr, "message not terminated", text);
        Check(messageSize == 1 || buffer[0] == '\'', "message does not quote the line", text);
      }
    }
    uint8_t status = 0;
    if (taken && StatusValue(text, status)) {
      Check(after.registers[1] == ((status & 0xF8) | 0x07), "status BYTE does not show in bits 7..3", text);
    }
    raisedBefore = after.raised;
    platform::fake::Advance(static_cast<uint64_t>(text.size()) * 997);
  }
  bench::Reset();
  return 0;
}
