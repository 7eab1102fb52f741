// The logger under storms of keys and of lightning on the bench, in virtual
// time. What it must keep: every event it saw while polling in its log
// exactly once, lines that parse, and the end on F10.
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "key_storm.h"
#include "platform/program.h"
#include "tests/support/dayfile.h"

namespace {

using programtest::kMs;
using programtest::kSecond;
const std::string kLog = "c:\\Zorodavi\\19990714.GEW";
const std::string kHeader = dayfiletest::kHeaderText;

struct LogLine {
  long timeMs;  // since midnight
  int strength;
};

// Every line after the header, parsed; a line that does not parse fails
// the test. The hours column must agree with the time.
std::vector<LogLine> ParseLog(const std::string& content) {
  static const std::regex kLine(
      R"(1999/07/14 @ (\d\d):(\d\d):(\d\d):(\d\d\d) +(\d+\.\d{6})  =  (\d{1,3}))");
  std::vector<LogLine> lines;
  size_t start = 0;
  bool header = true;
  while (start < content.size()) {
    const size_t end = content.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF at the end: \"" << content.substr(start) << "\"";
      break;
    }
    const std::string line = content.substr(start, end - start);
    start = end + 2;
    if (header) {
      EXPECT_EQ(line, kHeader);
      header = false;
      continue;
    }
    std::smatch m;
    if (!std::regex_match(line, m, kLine)) {
      ADD_FAILURE() << "line " << lines.size() + 1 << " does not parse: \"" << line << "\"";
      continue;
    }
    const long ms = ((std::stol(m[1]) * 60 + std::stol(m[2])) * 60 + std::stol(m[3])) * 1000 + std::stol(m[4]);
    // A stamp of 1000 ms or more (many events in one clock tick) shows as
    // 999, while the hours count all of it.
    const double hours = std::stod(m[5]);
    if (m[4] == "999") {
      EXPECT_GE(hours, ms / 3600000.0 - 0.0000006) << line;
    } else {
      EXPECT_NEAR(hours, ms / 3600000.0, 0.0000006) << line;
    }
    const int strength = std::stoi(m[6]);
    EXPECT_LE(strength, 127) << line;
    lines.push_back({ms, strength});
  }
  return lines;
}

class LoggerStorm : public ::testing::Test {
 protected:
  void SetUp() override { programtest::StartOnBench("clock=1999-07-14T10:00:00"); }
  void TearDown() override { programtest::ReleaseBench(); }

  // Takes the events whose collection is surely over into `events`: the
  // bench keeps only its last 1024.
  void TakeEvents(uint64_t settledBefore) {
    bench::EventRecord record;
    while (bench::EventAt(static_cast<uint32_t>(events.size()), record) && record.endMicros != 0 &&
           record.endMicros < settledBefore) {
      events.push_back(record);
    }
  }

  std::vector<bench::EventRecord> events;
};

constexpr long kStartMs = 10L * 3600 * 1000;

// 50 events a second for a minute: exponential gaps, strengths 1..127,
// 1..5 ms of Error each. Events that begin while the logger reads a count
// or pulses the reset are missed by design; every event it saw while
// polling must be in the log once, with its strength and its time.
TEST_F(LoggerStorm, FiftyEventsASecondForAMinute) {
  std::mt19937 random(7);
  std::exponential_distribution<double> gap(1.0 / 20.0);  // ms
  auto plan = std::make_shared<std::vector<stress::Happening>>();
  uint64_t at = 200 * kMs;
  size_t strikes = 0;
  while (at < 60 * kSecond) {
    const std::string command = "strike " + std::to_string(1 + random() % 127) + " " + std::to_string(1 + random() % 5);
    plan->push_back({at, [command] { stress::BenchCommand(command); }});
    ++strikes;
    at += static_cast<uint64_t>(gap(random) * kMs) + 1;
  }
  for (uint64_t t = kSecond; t < 61 * kSecond; t += kSecond) {
    plan->push_back({t, [this, t] {
                       platform::fake::ClearTrace();  // millions of status reads are not needed
                       TakeEvents(t - 200 * kMs);
                     }});
  }
  std::stable_sort(plan->begin(), plan->end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  stress::ScheduleChain(plan, 0);
  platform::fake::PushExtendedAt(61 * kSecond, platform::kKeyF10);

  const platform::fake::RunResult result = platform::fake::Run(ProgramMain);
  ASSERT_EQ(result.end, platform::fake::RunResult::End::Returned) << result.reportLine;
  EXPECT_EQ(result.exitCode, 0);
  TakeEvents(UINT64_MAX);
  ASSERT_EQ(events.size(), bench::EventsRaised()) << "events fell out of the bench's record";

  // The logger is surely back at its poll 20 ms after the end of an event
  // it collected (count read, the 15 ms reset pause, file): an event that begins
  // then must be collected. Events that begin while it is busy may be
  // missed, or may add their count to the next event's, as the receiver
  // keeps counting until its reset.
  // Events one after the other with no low phase between (a strike that
  // starts as the one before ends) read as one on the pins.
  std::vector<const bench::EventRecord*> collected;
  size_t polled = 0;
  size_t lost = 0;
  uint64_t busyUntil = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const bench::EventRecord& event = events[i];
    // Error low for less than a few status reads is no end a poll can see.
    const bool runsOn = i + 1 < events.size() && events[i + 1].startMicros < event.endMicros + 10;
    if (event.startMicros >= busyUntil && !runsOn) {
      ++polled;
      if (!event.collected && ++lost <= 5) {
        ADD_FAILURE() << "an event at " << event.startMicros << " us, while the logger polled, was not collected";
      }
    }
    if (event.collected) {
      collected.push_back(&event);
      busyUntil = event.endMicros + 20 * kMs;
    }
  }
  EXPECT_EQ(lost, 0u);
  EXPECT_EQ(collected.size(), bench::EventsCollected());

  const std::vector<LogLine> lines = ParseLog(platform::fake::FileContent(kLog));
  ASSERT_EQ(lines.size(), collected.size()) << "log lines against events collected";
  const bench::EventRecord* previous = nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bench::EventRecord& event = *collected[i];
    // What events missed since the one before may have left in the count.
    int carried = 0;
    for (const bench::EventRecord* e = previous ? previous + 1 : events.data(); e != &event; ++e) carried += e->strength;
    previous = &event;
    EXPECT_GE(lines[i].strength, event.strength) << "line " << i + 1;
    EXPECT_LE(lines[i].strength, std::min(127, event.strength + carried)) << "line " << i + 1;
    // The stamp is the clock when the poll saw Error high; the clock's
    // hundredths move in BIOS ticks of about 55 ms, and events within one
    // tick are stamped 11 ms apart.
    const long eventMs = kStartMs + static_cast<long>(event.startMicros / kMs);
    EXPECT_GE(lines[i].timeMs, eventMs - 60) << "line " << i + 1;
    EXPECT_LE(lines[i].timeMs, eventMs + 60) << "line " << i + 1;
  }
  std::printf("logger storm: %zu strikes, %zu events raised, %zu while polling, %zu logged\n", strikes,
              events.size(), polled, lines.size());
  RecordProperty("events_checked", static_cast<int>(events.size()));
}

// Random keys over a steady drizzle of lightning: help, reset and test
// signal come and go, and still every line parses, every event collected
// is logged once, and F10 ends the program.
TEST_F(LoggerStorm, RandomKeysWhileItStrikes) {
  stress::KeySource source(21);
  auto plan = std::make_shared<std::vector<stress::Happening>>();
  uint64_t at = 100 * kMs;
  bool inDialog = false;  // help or test signal: the next key ends it
  size_t keys = 0;
  for (; keys < 4000; ++keys) {
    stress::Key key = source.Next();
    if (!inDialog && key == stress::kF10) key = stress::kF9;
    stress::PushAt(at, key);
    if (inDialog) {
      inDialog = false;
    } else if (key == stress::kF1 || key == stress::kF5) {
      inDialog = true;
    }
    at += (inDialog ? source.Between(10, 2500) : source.Between(1, 30)) * kMs;
  }
  if (inDialog) {
    stress::PushAt(at, 'x');
    at += 10 * kMs;
    ++keys;
  }
  platform::fake::PushExtendedAt(at, platform::kKeyF10);
  ++keys;
  for (uint64_t t = 150 * kMs; t < at; t += source.Between(20, 400) * kMs) {
    const std::string command = "strike " + std::to_string(source.Between(0, 127)) + " " +
                                std::to_string(source.Between(1, 5));
    plan->push_back({t, [command] { stress::BenchCommand(command); }});
  }
  stress::ScheduleChain(plan, 0);

  const platform::fake::RunResult result = platform::fake::Run(ProgramMain);
  ASSERT_EQ(result.end, platform::fake::RunResult::End::Returned) << result.reportLine;
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(platform::fake::PendingKeys(), 0u);
  const std::vector<LogLine> lines = ParseLog(platform::fake::FileContent(kLog));
  EXPECT_EQ(lines.size(), bench::EventsCollected());
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_GE(lines[i].timeMs, lines[i - 1].timeMs) << "line " << i + 1;
  std::printf("logger key storm: %zu keys, %u events raised, %zu logged\n", keys, bench::EventsRaised(),
              lines.size());
}

}  // namespace
