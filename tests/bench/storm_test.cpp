/*
 * Runs ten simulated minutes of storm on the fake clock and judges the event log it leaves: how
 * many events, how strong, in what order, and whether a seed brings the same ones back.
 * TenMinutesOf resets the clock before it configures, so that two runs can be compared by start
 * time.
 */
#include <vector>

#include "tests/bench/bench_fixture.h"

namespace benchtest {
namespace {

// EventAt returns false at the first index without a record, which ends the loop.
std::vector<bench::EventRecord> Events() {
  std::vector<bench::EventRecord> events;
  bench::EventRecord record;
  for (uint32_t i = 0; bench::EventAt(i, record); ++i) events.push_back(record);
  return events;
}

class StormTest : public BenchTest {
 protected:
  static std::vector<bench::EventRecord> TenMinutesOf(const std::string& settings) {
    platform::fake::Reset();
    Configure(settings);
    platform::fake::Advance(10 * 60 * 1000000ull);
    bench::EventsRaised();
    return Events();
  }
};

TEST_F(StormTest, RaisesAboutNEventsAMinuteWithStrengthsUpTo127) {
  const std::vector<bench::EventRecord> events = TenMinutesOf("storm=60,seed=7");
  // 600 expected; a Poisson count stays within four standard deviations.
  EXPECT_GT(events.size(), 500u);
  // The deviation is the square root of 600, about 24.5; four of them make 98, hence 500 to 700.
  EXPECT_LT(events.size(), 700u);
  uint64_t lastEnd = 0;
  bool strong = false;
  for (const bench::EventRecord& e : events) {
    EXPECT_GE(e.strength, 1);
    EXPECT_LE(e.strength, 127);
    strong = strong || e.strength > 100;
    EXPECT_GE(e.startMicros, lastEnd) << "events do not overlap";
    EXPECT_GT(e.endMicros, e.startMicros);
    lastEnd = e.endMicros;
  }
  EXPECT_TRUE(strong);
}

TEST_F(StormTest, SeedRepeatsTheStorm) {
  auto starts = [](const std::vector<bench::EventRecord>& events) {
    std::vector<uint64_t> s;
    for (const bench::EventRecord& e : events) s.push_back(e.startMicros);
    return s;
  };
  const auto first = starts(TenMinutesOf("storm=20,seed=3"));
  EXPECT_EQ(starts(TenMinutesOf("storm=20,seed=3")), first);
  EXPECT_NE(starts(TenMinutesOf("storm=20,seed=4")), first);
  // Leaving the seed out must equal seed=1.
  EXPECT_EQ(starts(TenMinutesOf("storm=20")), starts(TenMinutesOf("storm=20,seed=1")));
}

TEST_F(StormTest, NoStormNoEvents) {
  EXPECT_TRUE(TenMinutesOf("").empty());
}

}  // namespace
}  // namespace benchtest
