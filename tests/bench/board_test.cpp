/*
 * Checks the emulated board from both sides: the tests drive its registers as a program would,
 * then compare what the status register returns with the latch and outputs seen through Board().
 * They cover the select latch, the data output, device bytes read in halves, and the Error line.
 */
#include "tests/bench/bench_fixture.h"

namespace benchtest {
namespace {

using BoardTest = BenchTest;

TEST_F(BoardTest, PowersUpWithNoLineSelected) {
  EXPECT_EQ(Board().selectLine, 15);
  EXPECT_EQ(Board().addressLatch, 0xFF);
}

TEST_F(BoardTest, SelectNumberTravelsBitReversedOnD7ToD4) {
  // Pairing n with 15 - n gives each select number a different address nibble, so swapped halves
  // of the latch would show.
  for (uint8_t n = 0; n < 16; ++n) {
    const uint8_t nibble = static_cast<uint8_t>(15 - n);
    Select(n, nibble);
    const bench::BoardView view = Board();
    EXPECT_EQ(view.selectLine, n);
    EXPECT_EQ(view.addressLines, nibble) << int(n);
    EXPECT_EQ(view.addressLatch, kSelectPattern[n] | nibble) << int(n);
  }
  // 14 is 1110, reversed 0111, hence 0x70 on the data lines.
  Select(14);
  EXPECT_EQ(bench::Read(kData), 0x70);
  EXPECT_EQ(Board().selectLine, 14);
}

TEST_F(BoardTest, LatchLoadsOnlyOnARisingInitEdge) {
  Select(3);
  bench::Write(kControl, kInitBit);  // rising: loads what D7..D0 carry now
  bench::Write(kData, kSelectPattern[5]);
  EXPECT_EQ(Board().selectLine, 3) << "data changed while Init is high";
  // Init stays high while Strobe changes: a control write without a rising Init loads nothing.
  bench::Write(kControl, kInitBit | kStrobeBit);
  bench::Write(kControl, 0);  // falling edge
  EXPECT_EQ(Board().selectLine, 3);
  bench::Write(kControl, kInitBit);
  EXPECT_EQ(Board().selectLine, 5);
}

TEST_F(BoardTest, DataOutputFollowsTheDataLinesOnlyWhileAutofeedIsLow) {
  bench::Write(kControl, 0);  // Autofeed high
  bench::Write(kData, 0x11);
  EXPECT_EQ(Board().dataOutput, 0x00);
  bench::Write(kControl, kAutofeedBit);  // Autofeed low: passes what D7..D0 carry
  EXPECT_EQ(Board().dataOutput, 0x11);
  bench::Write(kData, 0x22);
  EXPECT_EQ(Board().dataOutput, 0x22);
  bench::Write(kControl, 0);
  bench::Write(kData, 0x33);
  EXPECT_EQ(Board().dataOutput, 0x22);
}

TEST_F(BoardTest, DeviceByteComesBackInTwoHalvesChosenBySelectIn) {
  Command("device 3 5A");
  Select(3);
  bench::Write(kControl, kSelectInBit);  // Select-In pin low: low half
  // Of 5A the low half A fills the high nibble; the 7 below is Error low and three bits that read
  // 1. The high half gives 57 likewise.
  EXPECT_EQ(bench::Read(kStatus), 0xA7);
  bench::Write(kControl, 0);
  EXPECT_EQ(bench::Read(kStatus), 0x57);
  for (int byte : {0x00, 0xFF, 0x5A, 0xA5, 0x80, 0x7F, 0x01, 0x08}) {
    char line[32];
    snprintf(line, sizeof line, "device 3 %02X", byte);
    Command(line);
    EXPECT_EQ(ReadByte(), byte);
    EXPECT_EQ(ReadByte(kStrobeBit), byte) << "Strobe low does not matter off line 14";
  }
}

TEST_F(BoardTest, LineWithoutDeviceReadsFloating) {
  Command("device 3 00");
  Select(4);
  // Each half reads 0111, so the two join to 0x77.
  EXPECT_EQ(ReadByte(), 0x77);  // all pins high: Busy reads 0
  Select(15);
  EXPECT_EQ(ReadByte(), 0x77);
  Command("device 3 none");
  Select(3);
  EXPECT_EQ(ReadByte(), 0x77);
}

TEST_F(BoardTest, ErrorCanBeHeldHighAndReleased) {
  EXPECT_FALSE(ErrorHigh());
  Command("error high");
  Select(2);
  EXPECT_TRUE(ErrorHigh());
  Command("error low");
  EXPECT_FALSE(ErrorHigh());
}

TEST_F(BoardTest, OtherPlugsHaveNoBoard) {
  Configure("plug=loopback");
  bench::BoardView view;
  EXPECT_FALSE(bench::ObserveBoard(1, view));
  Configure("plug=board");
  EXPECT_FALSE(bench::ObserveBoard(2, view));
}

}  // namespace
}  // namespace benchtest
