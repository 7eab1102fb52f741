#include "tests/bench/bench_fixture.h"

namespace benchtest {
namespace {

using PortTest = BenchTest;

TEST_F(PortTest, RegistersReadBackAsAnSppPortShowsThem) {
  Configure("plug=none");
  EXPECT_EQ(bench::Read(kData), 0x00);
  EXPECT_EQ(bench::Read(kControl), 0xEC);  // BIOS leaves 0Ch; bits 7..5 read 1
  bench::Write(kData, 0xA5);
  bench::Write(kControl, 0x15);
  EXPECT_EQ(bench::Read(kData), 0xA5);
  EXPECT_EQ(bench::Read(kControl), 0xF5);
  bench::Write(kStatus, 0x00);  // read-only
  EXPECT_EQ(bench::Read(kStatus), 0x7F);
}

TEST_F(PortTest, OpenInputsFloatHighWhateverTheOutputs) {
  Configure("plug=none");
  for (int value : {0x00, 0xFF}) {
    bench::Write(kData, static_cast<uint8_t>(value));
    bench::Write(kControl, static_cast<uint8_t>(value));
    EXPECT_EQ(bench::Read(kStatus), 0x7F) << value;  // Busy pin high reads 0
  }
}

TEST_F(PortTest, StatusCommandSetsTheOpenLinesAsRead) {
  Configure("plug=none");
  Command("status 80");
  EXPECT_EQ(bench::Read(kStatus), 0x87);
  Command("status 08");
  EXPECT_EQ(bench::Read(kStatus), 0x0F);
  Command("status 00");
  EXPECT_EQ(bench::Read(kStatus), 0x07);  // bits 2..0 are the port's own
}

TEST_F(PortTest, LoopbackPlugWiresFiveDataLinesToTheInputs) {
  Configure("plug=loopback");
  struct Case {
    uint8_t data;
    uint8_t status;
  };
  const Case cases[] = {
      {0x00, 0x87},  // all low: Busy pin low reads 1
      {0x01, 0x8F},  // D0 -> Error, bit 3
      {0x02, 0x97},  // D1 -> Select, bit 4
      {0x04, 0xA7},  // D2 -> Paper end, bit 5
      {0x08, 0xC7},  // D3 -> Acknowledge, bit 6
      {0x10, 0x07},  // D4 -> Busy, bit 7 inverted
      {0x1F, 0x7F},
      {0xE0, 0x87},  // D5..D7 go nowhere
  };
  for (const Case& c : cases) {
    bench::Write(kData, c.data);
    EXPECT_EQ(bench::Read(kStatus), c.status) << "data " << int(c.data);
  }
}

TEST_F(PortTest, EachListedPortHasItsOwnLatchesAndOtherAddressesAreAnEmptyBus) {
  Configure("ports=378,0,278,plug=loopback");
  EXPECT_EQ(bench::PortCount(), 3);
  EXPECT_EQ(bench::PortBase(1), 0x378);
  EXPECT_EQ(bench::PortBase(2), 0);
  EXPECT_EQ(bench::PortBase(3), 0x278);
  bench::Write(0x378, 0x01);
  bench::Write(0x278, 0x02);
  EXPECT_EQ(bench::Read(0x379), 0x8F);
  EXPECT_EQ(bench::Read(0x279), 0x97);
  for (uint16_t address : {0x000, 0x001, 0x37B, 0x377, 0x3BC}) {
    bench::Write(address, 0x00);
    EXPECT_EQ(bench::Read(address), 0xFF) << address;
  }
  EXPECT_EQ(bench::Read(0x379), 0x8F);
}

}  // namespace
}  // namespace benchtest
