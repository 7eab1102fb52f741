#include <gtest/gtest.h>

#include "platform/biosdata.h"
#include "platform/posix/biostable.h"
#include "tests/posix/ports_double.h"

namespace {

struct BiosCase {
  uint8_t count;
  uint16_t bases[3];
  uint16_t offset;
  uint8_t byte;
};

TEST(BiosTable, HoldsTheCountAndTheBasesAndZeroElsewhere) {
  const BiosCase cases[] = {
      {0, {0, 0, 0}, 0x11, 0x00},
      {1, {0x378, 0, 0}, 0x11, 0x40},
      {2, {0x378, 0x278, 0}, 0x11, 0x80},
      {3, {0x378, 0x278, 0x3BC}, 0x11, 0xC0},
      {3, {0x378, 0x278, 0xDC00}, 0x08, 0x78},
      {3, {0x378, 0x278, 0xDC00}, 0x09, 0x03},
      {3, {0x378, 0x278, 0xDC00}, 0x0A, 0x78},
      {3, {0x378, 0x278, 0xDC00}, 0x0B, 0x02},
      {3, {0x378, 0x278, 0xDC00}, 0x0C, 0x00},
      {3, {0x378, 0x278, 0xDC00}, 0x0D, 0xDC},
      {3, {0x378, 0x278, 0xDC00}, 0x0E, 0x00},  // no fourth entry
      {3, {0x378, 0x278, 0xDC00}, 0x10, 0x00},
      {3, {0x378, 0x278, 0xDC00}, 0x07, 0x00},
      {3, {0x378, 0x278, 0xDC00}, 0x100, 0x00},
  };
  for (const BiosCase& c : cases) {
    EXPECT_EQ(platform::posix::bios::TableByte(c.count, c.bases, c.offset), c.byte)
        << "count " << int(c.count) << " offset " << std::hex << c.offset;
  }
}

TEST(BiosData, ReadsTheTableOfThePortsFound) {
  portsdouble::Ports& ports = portsdouble::State();
  ports.count = 2;
  ports.bases[0] = 0x378;
  ports.bases[1] = 0;  // an empty entry, as ports=378,0,278 gives
  ports.bases[2] = 0x278;
  EXPECT_EQ(platform::BiosDataByte(platform::kBiosEquipmentHigh) >> 6, 2);
  EXPECT_EQ(platform::BiosDataWord(platform::kBiosLptBases), 0x378);
  EXPECT_EQ(platform::BiosDataWord(platform::kBiosLptBases + 2), 0);
  EXPECT_EQ(platform::BiosDataWord(platform::kBiosLptBases + 4), 0x278);
  ports = portsdouble::Ports();
}

}  // namespace
