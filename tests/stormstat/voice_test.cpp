// The watch's journal lines on a clock the test sets, through the hour the
// autumn change repeats: a time of its second pass is marked as the reports
// mark it, and the note that says what the mark means comes once.
#include "stormstat/front/alerts/voice.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "fixture.h"

namespace {

using stormstat::TrueMillis;
using stormstattest::kHeader;
using stormstattest::Line;
using stormstattest::TempFolder;

constexpr TrueMillis kMinute = 60'000;

// The watch's lines of a test, and its kept state in a folder of the test.
class WatchLines {
 public:
  explicit WatchLines(const std::string& stateFolder) : old_(std::cout.rdbuf(lines_.rdbuf())) {
    const char* state = getenv("STATE_DIRECTORY");
    if (state != nullptr) oldState_ = state;
    hadState_ = state != nullptr;
    setenv("STATE_DIRECTORY", stateFolder.c_str(), 1);
  }
  ~WatchLines() {
    std::cout.rdbuf(old_);
    if (hadState_) {
      setenv("STATE_DIRECTORY", oldState_.c_str(), 1);
    } else {
      unsetenv("STATE_DIRECTORY");
    }
  }
  WatchLines(const WatchLines&) = delete;
  WatchLines& operator=(const WatchLines&) = delete;

  // The lines since the last call, each without its leading stamp (that is
  // the system's clock, not the test's).
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    std::string line;
    std::istringstream in(lines_.str());
    while (std::getline(in, line)) taken.push_back(line.substr(line.find(' ') + 1));
    lines_.str("");
    return taken;
  }

 private:
  std::ostringstream lines_;
  std::streambuf* old_;
  std::string oldState_;
  bool hadState_ = false;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// 02:10 of the first pass, then 02:05 of the second (the file goes back in
// time): the watch started at 02:06 winter time tells the storm since the
// second 02:05, and a strike that comes at 02:06:30.
TEST(WatchLinesTest, TheRepeatedHoursSecondPassIsMarkedAndExplainedOnce) {
  stormstattest::ZoneForTest zone(stormstattest::kCentralEurope);
  TempFolder days, state;
  const stormstat::Date autumn{2026, 10, 25};
  const TrueMillis midnightUtc = TrueMillis{stormstat::DayNumber(autumn)} * stormstat::kMillisPerDay;
  const auto winter = [&](int hour, int minute) { return midnightUtc + ((hour - 1) * 60 + minute) * kMinute; };
  days.Write("20261025.GEW", std::string(kHeader) + "\r\n" + Line(2026, 10, 25, 2, 10, 0, 0, 10) + "\r\n" +
                                  Line(2026, 10, 25, 2, 5, 0, 0, 20) + "\r\n");
  WatchLines lines(state.Path());
  TrueMillis now = winter(2, 6);
  stormstat::LiveEngine engine(days.Path(), stormstat::AlertSettings{}, [&] { return now; }, [&] { return now; });
  std::string error;
  const std::unique_ptr<stormstat::AlertVoice> voice =
      stormstat::AlertVoice::Start(stormstat::AlertOptions{}, engine, stormstat::AlertVoice::Role::Watch, error);
  ASSERT_TRUE(voice) << error;
  engine.Subscribe(*voice);
  engine.Turn(now);
  const std::string note = "* 02:00-03:00 of 2026-10-25 the second time, after summer time ended (+01:00)";
  std::vector<std::string> said = lines.Take();
  ASSERT_EQ(said.size(), 3u) << Joined(said);
  EXPECT_EQ(said[0].substr(said[0].find(':') + 2, 37), "storm since 02:05:00*, all clear in 2") << said[0];
  EXPECT_EQ(said[1], note);
  EXPECT_NE(said[2].find("it began at 02:05:00*, while the watch was not running"), std::string::npos) << said[2];

  // A minute on, a strike of the second pass: marked, the note not again.
  days.Append("20261025.GEW", Line(2026, 10, 25, 2, 6, 30, 0, 30) + "\r\n");
  now = winter(2, 7);
  engine.Turn(now);
  said = lines.Take();
  ASSERT_EQ(said.size(), 1u) << Joined(said);
  EXPECT_NE(said[0].find("; last strike 02:06:30* strength 30;"), std::string::npos) << said[0];

  // The all-clear names the second pass's time; a strike after the
  // repeated hour has no mark.
  now = winter(2, 37);
  engine.Turn(now);
  said = lines.Take();
  ASSERT_EQ(said.size(), 1u) << Joined(said);
  EXPECT_NE(said[0].find("no strike for 30m since 02:06:30*;"), std::string::npos) << said[0];
  days.Append("20261025.GEW", Line(2026, 10, 25, 3, 20, 0, 0, 40) + "\r\n");
  now = winter(3, 20);
  engine.Turn(now);
  now = winter(3, 21);
  engine.Turn(now);
  said = lines.Take();
  ASSERT_EQ(said.size(), 2u) << Joined(said);
  EXPECT_NE(said[1].find("; last strike 03:20:00 strength 40;"), std::string::npos) << said[1];
  EXPECT_EQ(Joined(said).find('*'), std::string::npos) << Joined(said);
}

}  // namespace
