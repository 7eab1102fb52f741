// The board routines against the simulated board, which knows the wiring
// only from its own description of the lines.
#include <gtest/gtest.h>

#include <cstdio>

#include "bench/bench.h"
#include "lptport/board.h"
#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "testerkit/testsignal.h"
#include "platform/fake/fake.h"

namespace {

// Sets up the lptport routines against a simulated board on port 378h. The bench keeps its
// settings outside the fixture object, so TearDown has to reset it.
class BoardOnBench : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::fake::Reset();
    char message[200] = {};
    ASSERT_TRUE(bench::Configure("ports=378,plug=board", message, sizeof message)) << message;
    platform::fake::UseBackend(bench::kPortBackend);
    lptport::DataPort = 0x378;
    lptport::StatusPort = 0x379;
    lptport::ControlPort = 0x37A;
    lptport::DataImage = 0;
    lptport::ControlImage = 0;
    // Assigning the images reaches no register, so both are written out here; each test then
    // starts with registers and images agreeing at 0.
    lptport::WriteControlImage();
    lptport::WriteDataImage();
  }
  void TearDown() override { bench::Reset(); }

  static void Device(int line, int byte) {
    char command[40];
    std::snprintf(command, sizeof command, "device %d %02X", line, byte);
    char message[200] = {};
    // A failed assert leaves only this helper; the calling test runs on without the device.
    ASSERT_TRUE(bench::Command(command, message, sizeof message)) << message;
  }

  static bench::BoardView Board() {
    bench::BoardView view;
    EXPECT_TRUE(bench::ObserveBoard(1, view));
    return view;
  }
};

TEST_F(BoardOnBench, SelectsTheLineAndAddressAsNumbered) {
  struct Case {
    int16_t select, nibble;
    uint8_t line, address;
  };
  // Numbers outside 0 to 15 end up at 15, below as well as above: select 20 and nibble -2 both do.
  const Case cases[] = {{0, 0, 0, 0}, {1, 9, 1, 9}, {6, 3, 6, 3}, {13, 15, 13, 15},
                        {14, 0, 14, 0}, {15, 4, 15, 4}, {20, -2, 15, 15}};
  for (const Case& c : cases) {
    lptport::SelectBoardLine(c.select, c.nibble);
    const bench::BoardView view = Board();
    EXPECT_EQ(view.selectLine, c.line) << c.select;
    EXPECT_EQ(view.addressLines, c.address) << c.nibble;
  }
}

TEST_F(BoardOnBench, ReadsTheSelectedDevicesByte) {
  const uint8_t bytes[] = {0x5A, 0x00, 0xFF, 0x81, 0x7E};
  for (uint8_t byte : bytes) {
    Device(3, byte);
    Device(4, static_cast<uint8_t>(~byte));
    EXPECT_EQ(lptport::ReadBoardByte(3, 0), byte);
    EXPECT_EQ(lptport::ReadBoardByte(4, 0), static_cast<uint8_t>(~byte));
  }
  // The board's data output did not see the address bytes.
  EXPECT_EQ(Board().dataOutput, 0);
}

TEST_F(BoardOnBench, TestSignalReachesTheDataOutput) {
  platform::fake::SetPollJumps(false);
  int highSeen = -1;
  int lowSeen = -1;
  // Half periods last about 499 ms: 250 ms lies in the high half, 750 ms and the key at 900 ms in
  // the low one. A value still at -1 means the look never ran.
  platform::fake::At(250'000, [&] { highSeen = Board().dataOutput; });
  platform::fake::At(750'000, [&] { lowSeen = Board().dataOutput; });
  platform::fake::PushKeyAt(900'000, ' ');
  platform::fake::Run(testerkit::RunTestSignal);
  EXPECT_EQ(highSeen, 1);
  EXPECT_EQ(lowSeen, 0);
  EXPECT_EQ(Board().dataOutput, 0);
}

}  // namespace
