/*
 * Checks how base-addr text becomes a port base and how the parport folders become a list of ports
 * without gaps. The parser is tested on plain strings, the discovery on files that the fixture
 * writes below a temporary root.
 */
#include "platform/posix/discovery.h"

#include "tests/ports/fakekernel.h"

namespace {

using fakekernel::KernelTest;
using platform::posix::ports::discovery::ParseBaseAddress;

TEST(BaseAddressTest, FirstDecimalNumberIsTheBase) {
  struct Case {
    const char* text;
    bool usable;
    uint16_t base;
  };
  // 65534 fits 16 bits, but the third register would lie at 65536. 4294968184 is 2^32 + 888, so a
  // parser that wrapped at 32 bits would take it for 0x378.
  const Case cases[] = {
      {"888\t1912\n", true, 0x378}, {"632\t-1\n", true, 0x278}, {"956\n", true, 0x3BC},
      {"56320\t56328", true, 0xDC00}, {"", false, 0},           {"abc\n", false, 0},
      {"0\t0\n", false, 0},           {"65534\n", false, 0},    {"4294968184\n", false, 0},
      {"888x\n", false, 0},           {" 888\n", false, 0},
  };
  for (const Case& c : cases) {
    uint16_t base = 0;
    EXPECT_EQ(ParseBaseAddress(c.text, base), c.usable) << c.text;
    if (c.usable) {
      EXPECT_EQ(base, c.base) << c.text;
    }
  }
}

using DiscoveryTest = KernelTest;

// The unreadable parport1 leaves no gap, so parport2 moves up to index 1. The base of parport3 is
// usable, yet the count stays 2 because only numbers 0 to 2 are looked at.
TEST_F(DiscoveryTest, ParportsZeroToTwoBecomeLpt1ToLpt3InOrder) {
  AddParport(0, "888\t1912\n");
  AddParport(1, "garbage\n");
  AddParport(2, "56320\t56328\n");
  AddParport(3, "632\t-1\n");
  const platform::posix::ports::discovery::Ports ports = platform::posix::ports::discovery::Discover();
  ASSERT_EQ(ports.count, 2);
  EXPECT_EQ(ports.base[0], 0x378);
  EXPECT_EQ(ports.parport[0], 0);
  EXPECT_EQ(ports.base[1], 0xDC00);
  EXPECT_EQ(ports.parport[1], 2);
}

TEST_F(DiscoveryTest, NoParportFolderMeansNoPorts) {
  EXPECT_EQ(platform::posix::ports::discovery::Discover().count, 0);
}

}  // namespace
