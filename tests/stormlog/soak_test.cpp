// Ten thousand lightning events across a midnight on the bench, in virtual
// time: every event lands in the right day's file once, in order, with its
// strength, under one header per file.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "logger_fixture.h"
#include "platform/keyboard.h"
#include "stormstat/lib/dayline.h"

namespace stormlogtest {
namespace {

constexpr int kEvents = 10000;

uint8_t StrengthOf(int event) { return static_cast<uint8_t>((event * 37 + 11) % 128); }

// Most events 100 ms apart, every tenth 10 ms after the one before, so
// some pairs fall within one clock tick.
uint64_t GapBefore(int event) { return event % 10 == 9 ? 10 * kMs : 100 * kMs; }

// One strike at a time is scheduled, the next from the one before: the
// fake looks at every pending action on each port access.
void ScheduleStrike(int event, uint64_t at) {
  platform::fake::At(at, [event, at] {
    platform::fake::ClearTrace();  // the trace of ten million reads is not needed
    char command[32];
    std::snprintf(command, sizeof command, "strike %u 1", StrengthOf(event));
    char message[200] = {};
    ASSERT_TRUE(bench::Command(command, message, sizeof message)) << message;
    if (event + 1 < kEvents) {
      ScheduleStrike(event + 1, at + GapBefore(event + 1));
    } else {
      platform::fake::PushExtendedAt(at + 200 * kMs, platform::kKeyF10);
    }
  });
}

std::vector<std::string> Lines(const std::string& content) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    const size_t end = content.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(content.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST_F(LoggerTest, TenThousandEventsAcrossMidnight) {
  Bench("clock=1999-07-14T23:50:00");
  ScheduleStrike(0, 100 * kMs);
  ASSERT_EQ(Run().end, platform::fake::RunResult::End::Returned);

  EXPECT_EQ(bench::EventsRaised(), static_cast<uint32_t>(kEvents));
  EXPECT_EQ(bench::EventsCollected(), static_cast<uint32_t>(kEvents));

  const auto files = platform::fake::Files();
  ASSERT_EQ(files.size(), 2u);
  const struct {
    std::string name, date;
  } days[] = {{"c:\\Zorodavi\\19990714.GEW", "1999/07/14"}, {"c:\\Zorodavi\\19990715.GEW", "1999/07/15"}};

  int event = 0;
  for (const auto& day : days) {
    const std::vector<std::string> lines = Lines(platform::fake::FileContent(day.name));
    ASSERT_GE(lines.size(), 2u) << day.name;
    EXPECT_EQ(lines[0] + "\r\n", kHeader) << day.name;
    std::string previousTime;
    for (size_t i = 1; i < lines.size(); ++i, ++event) {
      const std::string& line = lines[i];
      ASSERT_EQ(line.substr(0, 13), day.date + " @ ") << day.name << " line " << i << ": " << line;
      ASSERT_EQ(line.substr(37, 5), "  =  ") << line;
      ASSERT_EQ(line.substr(42), std::to_string(StrengthOf(event))) << "event " << event << ": " << line;
      const std::string time = line.substr(13, 12);
      ASSERT_GT(time, previousTime) << "event " << event;
      stormstat::EventLine parsed;
      std::string why;
      ASSERT_EQ(stormstat::ParseLine(line, parsed, &why), stormstat::LineKind::Event) << line << ": " << why;
      previousTime = time;
    }
  }
  EXPECT_EQ(event, kEvents);
}

}  // namespace
}  // namespace stormlogtest
