// The hosted platforms' port layer: which accesses reach a backend, as what,
// and the BIOS bytes built from a table.
#include <gtest/gtest.h>

#include <vector>

#include "platform/hostports.h"

namespace {

using platform::PortRegister;

// One call that got through to the backend. A read is logged with value 0, so the defaulted
// comparison can check whole sequences of calls at once.
struct Access {
  bool write;
  uint8_t port;
  PortRegister reg;
  uint8_t value;
  bool operator==(const Access&) const = default;
};

// Shared by the tests below through the recorder's functions, so a test that checks it must clear
// it first.
std::vector<Access> reached;
platform::PortTable table;

// The answer encodes both arguments, so a wrong port index or register shows in the value: port 2
// with register 2 gives 22h.
uint8_t Read(uint8_t port, PortRegister reg) {
  reached.push_back({false, port, reg, 0});
  return static_cast<uint8_t>(0x10 * port + static_cast<uint8_t>(reg));
}
void Write(uint8_t port, PortRegister reg, uint8_t value) { reached.push_back({true, port, reg, value}); }
// The recorder is const, but its ports follow whatever the running test last assigned to the
// table.
platform::PortTable Table() { return table; }
bool Open(const char*, char*, size_t, int&) { return true; }
void Release() {}

const platform::PortBackend kRecorder = {"recorder", Open, Read, Write, Release, Table, 0, 0, nullptr};

TEST(HostPorts, AddressesBecomePortAndRegister) {
  reached.clear();
  // The empty entry keeps its place, so 3BCh is port index 2 and reads 20h, not 10h. Its base of 0
  // must not claim addresses 0 to 2 either.
  table = {3, {0x378, 0, 0x3BC}};  // an empty second entry, as ports=378,0,3BC gives
  const struct {
    uint16_t address;
    uint8_t value;  // read back: 10h * port + register, or the empty bus
  } cases[] = {
      {0x378, 0x00}, {0x379, 0x01}, {0x37A, 0x02}, {0x3BC, 0x20}, {0x3BE, 0x22},
      {0x37B, 0xFF}, {0x377, 0xFF}, {0x000, 0xFF}, {0x002, 0xFF}, {0x3BF, 0xFF},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::hostports::Read(kRecorder, c.address), c.value) << c.address;
  // The first five cases are registers of listed ports; the other five must give FFh without a
  // backend call.
  EXPECT_EQ(reached.size(), 5u) << "only registers reach the backend";
}

TEST(HostPorts, StatusWritesAndStrayWritesStopHere) {
  reached.clear();
  table = {1, {0x278, 0, 0}};
  platform::hostports::Write(kRecorder, 0x278, 0x55);
  platform::hostports::Write(kRecorder, 0x279, 0x66);
  platform::hostports::Write(kRecorder, 0x27A, 0x0C);
  platform::hostports::Write(kRecorder, 0x378, 0x77);
  // The write to 279h is dropped as a status register, and the one to 378h because this table
  // lists only 278h.
  const std::vector<Access> expected = {{true, 0, PortRegister::kData, 0x55},
                                        {true, 0, PortRegister::kControl, 0x0C}};
  EXPECT_EQ(reached, expected);
}

TEST(HostPorts, EntriesBeyondTheCountAreNoPorts) {
  reached.clear();
  // 278h stands in the array, but a count of 1 ends the table before it.
  table = {1, {0x378, 0x278, 0}};
  EXPECT_EQ(platform::hostports::Read(kRecorder, 0x278), platform::kEmptyBus);
  EXPECT_TRUE(reached.empty());
}

// The count sits in bits 7..6 of offset 11h, so 2 ports give 80h. Bases start at offset 08h, low
// byte first: 378h is 78h, then 03h.
TEST(HostPorts, BiosBytesHoldTheCountAndTheBasesAndZeroElsewhere) {
  const struct {
    platform::PortTable table;
    uint16_t offset;
    uint8_t byte;
  } cases[] = {
      {{0, {0, 0, 0}}, 0x11, 0x00},
      {{1, {0x378, 0, 0}}, 0x11, 0x40},
      {{2, {0x378, 0x278, 0}}, 0x11, 0x80},
      {{3, {0x378, 0x278, 0x3BC}}, 0x11, 0xC0},
      {{3, {0x378, 0x278, 0xDC00}}, 0x08, 0x78},
      {{3, {0x378, 0x278, 0xDC00}}, 0x09, 0x03},
      {{3, {0x378, 0x278, 0xDC00}}, 0x0A, 0x78},
      {{3, {0x378, 0x278, 0xDC00}}, 0x0B, 0x02},
      {{3, {0x378, 0x278, 0xDC00}}, 0x0C, 0x00},
      {{3, {0x378, 0x278, 0xDC00}}, 0x0D, 0xDC},
      {{3, {0x378, 0x278, 0xDC00}}, 0x0E, 0x00},  // no fourth entry
      {{3, {0x378, 0x278, 0xDC00}}, 0x10, 0x00},
      {{3, {0x378, 0x278, 0xDC00}}, 0x07, 0x00},
      {{3, {0x378, 0x278, 0xDC00}}, 0x100, 0x00},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::hostports::BiosByte(c.table, c.offset), c.byte)
        << "count " << int(c.table.count) << " offset " << std::hex << c.offset;
  }
}

}  // namespace
