// The program against the simulated bench: a device on a select line,
// chosen and read back by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bench/bench.h"
#include "ifctest/io_panels.h"
#include "ifctest_fixture.h"
#include "lptport/outputimages.h"
#include "platform/fake/fake.h"

namespace ifctesttest {
namespace {

using Bench = IfcTest;

bench::BoardView Board() {
  bench::BoardView view;
  EXPECT_TRUE(bench::ObserveBoard(1, view));
  return view;
}

// Select line 3 is latched as C0h (3 reversed into the high nibble).
TEST_F(Bench, SelectDeviceByHandAndReadItsByteInTwoHalves) {
  UseBenchWithDevice(3, "5A");
  platform::fake::PushText("db192\rI");
  Run();
  EXPECT_EQ(Board().addressLatch, 0xC0);
  EXPECT_EQ(Board().selectLine, 3);
  EXPECT_EQ(platform::fake::TextAt(28, 6, 1), "C");
  EXPECT_EQ(platform::fake::TextAt(73, 6, 1), "0");
  EXPECT_EQ(platform::fake::TextAt(52, 10, 2), "lo");
  EXPECT_EQ(platform::fake::AttrAt(52, 10), kBright);
  EXPECT_EQ(platform::fake::TextAt(68, 10, 11), "lo lo lo lo");
  EXPECT_EQ(platform::fake::TextAt(41, 20, 12), "$50 0101    ");

  StartFresh();
  UseBenchWithDevice(3, "5A");
  platform::fake::PushText("db192\rIL");
  Run();
  EXPECT_EQ(platform::fake::TextAt(41, 20, 36), "$5A 01011010 lo HI lo HI HI lo HI lo");
  EXPECT_EQ(ifctest::InputByte, 0x5A);
}

TEST_F(Bench, ErrorLineShownAsTheBoardDrivesIt) {
  const std::pair<const char*, const char*> kCases[] = {{"error high", "HI"}, {"error low", "lo"}};
  for (const auto& [command, level] : kCases) {
    StartFresh();
    UseBenchWithDevice(3, "5A");
    char message[100] = {};
    ASSERT_TRUE(bench::Command(command, message, sizeof message)) << message;
    platform::fake::PushText("x");
    Run();
    EXPECT_EQ(platform::fake::TextAt(27, 20, 2), level) << command;
  }
}

TEST_F(Bench, TestSignalReachesTheBoardsDataOutput) {
  UseBenchWithDevice(3, "5A");
  platform::fake::PushText("db6\r");
  PushF(platform::kKeyF5);
  platform::fake::PushKeyAt(1200000, 'x');
  Run();
  EXPECT_EQ(Board().dataOutput, lptport::DataImage);
  EXPECT_TRUE(lptport::DataImage == 6 || lptport::DataImage == 7);
  // The panel agrees with the board now that Autofeed is low.
  EXPECT_EQ(platform::fake::TextAt(42, 5, 3), lptport::DataImage == 6 ? "$06" : "$07");
}

}  // namespace
}  // namespace ifctesttest
