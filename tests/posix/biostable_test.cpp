/*
 * Puts two ports with an empty slot between them into the ports double and reads them back through
 * the BIOS data calls.
 */
#include <gtest/gtest.h>

#include "platform/biosdata.h"
#include "tests/posix/ports_double.h"

namespace {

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
  // The double's state outlives the test, so it goes back to its defaults here.
  ports = portsdouble::Ports();
}

}  // namespace
