#include "tests/bench/bench_fixture.h"

namespace benchtest {
namespace {

class ReceiverTest : public BenchTest {
 protected:
  void SetUp() override {
    BenchTest::SetUp();
    Select(14);
  }

  // What the logger does for one event it has seen: wait for Error low,
  // read the count, send the reset pulses.
  static uint8_t CollectSeenEvent() {
    while (ErrorHigh()) platform::fake::Advance(100);
    // Bits 6..0 carry the count, hence its ceiling of 127.
    const uint8_t count = ReadByte() & 0x7F;
    StrobePulse();
    StrobePulse();
    return count;
  }
};

TEST_F(ReceiverTest, EventRaisesErrorThenCountThenStrobeClearsIt) {
  Command("strike 42 5");
  EXPECT_TRUE(ErrorHigh());
  EXPECT_EQ(ReadByte(), 0) << "the count is ready only when Error falls";
  platform::fake::Advance(4900);
  EXPECT_TRUE(ErrorHigh());
  platform::fake::Advance(100);
  EXPECT_FALSE(ErrorHigh());
  EXPECT_EQ(ReadByte(), 42);
  EXPECT_EQ(ReadByte(), 42) << "reading does not clear";
  StrobePulse();
  EXPECT_EQ(ReadByte(), 0);
}

TEST_F(ReceiverTest, DefaultStrikeLastsTwoMilliseconds) {
  Command("strike 1");
  platform::fake::Advance(1999);
  EXPECT_TRUE(ErrorHigh());
  platform::fake::Advance(1);
  EXPECT_FALSE(ErrorHigh());
}

// Each 3000 us step outlasts the 2000 us default strike, so these are three events; 100 + 20 gives
// 120, and another 100 stops at 127 instead of 220.
TEST_F(ReceiverTest, CountAddsUpEventsAndSaturatesAt127) {
  Command("strike 100");
  platform::fake::Advance(3000);
  EXPECT_EQ(ReadByte(), 100);
  Command("strike 20");
  platform::fake::Advance(3000);
  EXPECT_EQ(ReadByte(), 120);
  Command("strike 100");
  platform::fake::Advance(3000);
  EXPECT_EQ(ReadByte(), 127);
  EXPECT_EQ(bench::EventsRaised(), 3u);
}

// The first strike alone would end at 5000 us; the second begins at 2000 and moves the end to
// 7000, and the strengths add to 30.
TEST_F(ReceiverTest, OverlappingStrikesJoinOneEvent) {
  Command("strike 10 5");
  platform::fake::Advance(2000);
  Command("strike 20 5");
  platform::fake::Advance(4900);
  EXPECT_TRUE(ErrorHigh());
  platform::fake::Advance(100);
  EXPECT_FALSE(ErrorHigh());
  EXPECT_EQ(ReadByte(), 30);
  ASSERT_EQ(bench::EventsRaised(), 1u);
  bench::EventRecord record;
  ASSERT_TRUE(bench::EventAt(0, record));
  EXPECT_EQ(record.startMicros, 0u);
  EXPECT_EQ(record.endMicros, 7000u);
  EXPECT_EQ(record.strength, 30);
  EXPECT_FALSE(bench::EventAt(1, record));
}

// Error never falls between a strike and one that begins the moment it
// ends, so the receiver counts them as one event.
TEST_F(ReceiverTest, StrikeBeginningAsTheLastEndsJoinsIt) {
  Command("strike 10 5");
  platform::fake::Advance(5000);
  Command("strike 20 5");
  EXPECT_TRUE(ErrorHigh());
  platform::fake::Advance(5000);
  EXPECT_FALSE(ErrorHigh());
  EXPECT_EQ(ReadByte(), 30);
  EXPECT_EQ(bench::EventsRaised(), 1u);
}

TEST_F(ReceiverTest, StrobeClearsOnlyWhileLine14IsSelected) {
  Command("strike 9");
  platform::fake::Advance(3000);
  Select(13);
  StrobePulse();
  Select(14);
  EXPECT_EQ(ReadByte(), 9);
  EXPECT_EQ(ReadByte(kStrobeBit), 0) << "a read with Strobe held low clears first";
  EXPECT_EQ(ReadByte(), 0);
}

// The further pulses find a count of 0 and must not raise the collected total above 1.
TEST_F(ReceiverTest, EventIsCollectedOnceWhenSeenReadAndCleared) {
  Command("strike 33 3");
  ASSERT_TRUE(ErrorHigh());
  EXPECT_EQ(CollectSeenEvent(), 33);
  StrobePulse();
  EXPECT_EQ(ReadByte(), 0);
  StrobePulse();
  EXPECT_EQ(bench::EventsCollected(), 1u);
  bench::EventRecord record;
  ASSERT_TRUE(bench::EventAt(0, record));
  EXPECT_TRUE(record.seen);
  EXPECT_TRUE(record.collected);
}

// Error has fallen before the first poll, so the count still reads 33 but the event stays unseen.
TEST_F(ReceiverTest, EventMissedWhileNobodyLookedIsNotCollected) {
  Command("strike 33 3");
  platform::fake::Advance(10000);
  EXPECT_EQ(CollectSeenEvent(), 33);
  EXPECT_EQ(bench::EventsRaised(), 1u);
  EXPECT_EQ(bench::EventsCollected(), 0u);
  bench::EventRecord record;
  ASSERT_TRUE(bench::EventAt(0, record));
  EXPECT_FALSE(record.seen);
}

TEST_F(ReceiverTest, ClearBeforeTheCountWasReadCollectsNothing) {
  Command("strike 5");
  ASSERT_TRUE(ErrorHigh());
  platform::fake::Advance(3000);
  StrobePulse();
  EXPECT_EQ(bench::EventsCollected(), 0u);
}

TEST_F(ReceiverTest, EveryPortHearsTheStormButKeepsItsOwnCount) {
  Configure("ports=378,278");
  Select(14);
  bench::Write(0x278, kSelectPattern[14]);
  bench::Write(0x27A, 0);
  bench::Write(0x27A, kInitBit);
  bench::Write(0x27A, 0);
  Command("strike 7");
  EXPECT_TRUE(bench::Read(0x279) & kErrorStatusBit);
  platform::fake::Advance(3000);
  StrobePulse();  // port 1 only
  EXPECT_EQ(Board(1).receiverCount, 0);
  EXPECT_EQ(Board(2).receiverCount, 7);
}

}  // namespace
}  // namespace benchtest
