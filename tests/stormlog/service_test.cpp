// The logger unattended on the fake with the bench: the same lines on the
// port and the same day file as the screen logger for the same storm, a
// report line per event, a held line told once each way, and the port
// named at start checked against the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "logger_fixture.h"
#include "platform/fake/files.h"
#include "platform/fake/report.h"
#include "platform/fake/runlog.h"
#include "platform/fake/service.h"
#include "platform/keyboard.h"

namespace {

using namespace stormlogtest;
using End = platform::fake::RunResult::End;

constexpr const char* kStorm = "clock=1999-07-14T15:32:07,storm=300,seed=7";
constexpr uint64_t kStormLength = 10 * kSecond;

class ServiceTest : public LoggerTest {
 protected:
  // The bench as `settings` says, the service asked for on LPT1, its end
  // asked for at `endAt`.
  static void Service(const std::string& settings, uint64_t endAt) {
    Bench(settings);
    platform::fake::SetServiceRequested(true);
    platform::fake::SetRequestedPort(1);
    platform::fake::EndServiceAt(endAt);
  }
  static std::vector<std::string> ServiceLinesStartingWith(const std::string& word) {
    std::vector<std::string> lines;
    for (const std::string& line : platform::fake::ServiceLines()) {
      if (line.rfind(word, 0) == 0) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(ServiceTest, AStormGivesTheScreenLoggersLinesAndFile) {
  // The storm runs on its own: each poll pass costs a key poll's time in
  // both loops, none jumps ahead.
  Bench(kStorm);
  platform::fake::SetPollJumps(false);
  platform::fake::PushExtendedAt(kStormLength, platform::kKeyF10);
  ASSERT_EQ(Run().end, End::Returned);
  const std::string screenFile = platform::fake::FileContent(kJuly14);
  const Writes screenWrites = platform::fake::Writes();

  Service(kStorm, kStormLength);
  platform::fake::SetServicePassMicros(platform::fake::kKeyPollMicros);
  const platform::fake::RunResult result = Run();
  EXPECT_EQ(result.end, End::EndProgram);
  EXPECT_EQ(result.exitCode, 0);
  const std::string serviceFile = platform::fake::FileContent(kJuly14);
  ASSERT_GT(serviceFile.size(), kHeader.size() + 20 * 45) << "a storm of a few dozen events";
  EXPECT_EQ(serviceFile, screenFile);
  EXPECT_EQ(platform::fake::Writes(), screenWrites) << "the start-up and every event's lines alike";

  // A report line per file line, in order, each naming the day's file.
  const std::vector<std::string> events = ServiceLinesStartingWith("event ");
  size_t lines = 0;
  for (size_t at = kHeader.size(); at < serviceFile.size(); at = serviceFile.find('\n', at) + 1) {
    ASSERT_LT(lines, events.size());
    const std::string line = serviceFile.substr(at, serviceFile.find('\r', at) - at);
    // "1999/07/14 @ 15:32:09:123   15.535867  =  42" and
    // "event 1999-07-14T15:32:09.123 strength 42 waits 2011 c:\Zorodavi\19990714.GEW"
    const std::string& event = events[lines];
    EXPECT_EQ(event.substr(6, 23), "1999-07-14T" + line.substr(13, 8) + "." + line.substr(22, 3)) << event;
    EXPECT_EQ(event.substr(29, 10 + line.size() - 42), " strength " + line.substr(42)) << event;
    EXPECT_NE(event.find(" waits "), std::string::npos);
    EXPECT_EQ(event.substr(event.size() - kJuly14.size()), kJuly14);
    ++lines;
  }
  EXPECT_EQ(lines, events.size());
  const std::vector<std::string> expectedEdges = {"ready c:\\Zorodavi c:\\Zorodavi\\19990714.GEW LPT1 378h",
                                                  "end " + std::to_string(lines)};
  EXPECT_EQ(platform::fake::ServiceLines().front(), expectedEdges[0]);
  EXPECT_EQ(platform::fake::ServiceLines().back(), expectedEdges[1]);
  EXPECT_EQ(platform::fake::RunLogRecords(), std::vector<std::string>{"start c:\\Zorodavi LPT1 378h"})
      << "the end of an unattended run is the platform's to record";
  EXPECT_TRUE(platform::fake::ReportLines().empty()) << "nothing reaches the screen's report";
}

TEST_F(ServiceTest, AHeldLineIsToldOnceWhenItStaysAndOnceWhenItFalls) {
  Service("clock=1999-07-14T15:32:07", 6 * kSecond);
  At(100 * kMs, "error high");
  At(4 * kSecond, "error low");
  At(5 * kSecond, "strike 17");
  const platform::fake::RunResult result = Run();
  EXPECT_EQ(result.exitCode, 0);
  // The held line is a warning, its fall a notice (journal priorities).
  const std::vector<std::string> warnings = ServiceLinesStartingWith("warning ");
  const std::vector<std::string> notices = ServiceLinesStartingWith("notice ");
  ASSERT_EQ(warnings.size(), 1u);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(warnings[0].substr(0, 46), "warning Error line held high since 1999-07-14T");
  EXPECT_EQ(warnings[0].substr(46, 8), "15:32:07");
  // Low again at 4 s, give or take a clock tick.
  EXPECT_EQ(notices[0].substr(0, 48), "notice Error line low again at 1999-07-14T15:32:");
  EXPECT_TRUE(notices[0].substr(48, 2) == "10" || notices[0].substr(48, 2) == "11") << notices[0];
  EXPECT_EQ(notices[0].substr(notices[0].size() - 41), ", held high since " + warnings[0].substr(35));
  // Nothing logged for the held line; the strike after it is logged alone,
  // its count not swollen by what the line left behind.
  const std::vector<std::string> events = ServiceLinesStartingWith("event ");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].find(" strength 17 "), std::string::npos) << events[0];
  EXPECT_EQ(platform::fake::FileContent(kJuly14).substr(kHeader.size(), 22), "1999/07/14 @ 15:32:12:");
}

TEST_F(ServiceTest, APortTheTableDoesNotListEndsBeforeAnyWrite) {
  Service("ports=378,clock=1999-07-14T15:32:07", kSecond);
  platform::fake::SetRequestedPort(2);
  const platform::fake::RunResult result = Run();
  EXPECT_EQ(result.end, End::EndProgram);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_TRUE(platform::fake::Writes().empty());
  EXPECT_TRUE(platform::fake::ServiceLines().empty());
}

TEST_F(ServiceTest, AFailedFileStepStopsTheServiceAsTheScreenLogger) {
  Service("clock=1999-07-14T15:32:07", 2 * kSecond);
  platform::fake::At(50 * kMs, [] { platform::fake::RemoveFolder("c:\\Zorodavi"); });
  At(100 * kMs, "strike 42");
  const platform::fake::RunResult result = Run();
  EXPECT_EQ(result.end, End::RuntimeStop);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.reportLine, "Runtime error 3 at create " + kJuly14 + ".");
  EXPECT_TRUE(ServiceLinesStartingWith("event ").empty()) << "no line for an event not on the disk";
}

}  // namespace

// Unattended as on the screen: a strike that came and went during a slow
// file step is an event of its own, found after it; what the receiver
// counted while the service was stopped is cleared and told to the run log.
TEST_F(ServiceTest, StrikesUnseenInAFileStepOrAStopReachNoOtherEvent) {
  Service("clock=1999-07-14T15:32:07", 3 * kSecond);
  platform::fake::SetCloseMicros(10 * kMs);
  At(100 * kMs, "strike 42 2");
  At(106 * kMs, "strike 9 1");  // during the first close
  platform::fake::At(1000 * kMs, [] {
    BenchCommand("strike 124 2");
    platform::fake::Advance(100 * kMs);
    platform::fake::ContinueAfterStop();
  });
  At(2000 * kMs, "strike 26");
  EXPECT_EQ(Run().exitCode, 0);
  const std::vector<std::string> events = ServiceLinesStartingWith("event ");
  ASSERT_EQ(events.size(), 3u) << testing::PrintToString(platform::fake::ServiceLines());
  EXPECT_NE(events[0].find(" strength 42 "), std::string::npos) << events[0];
  EXPECT_NE(events[1].find(" strength 9 waits 0 "), std::string::npos) << events[1];
  EXPECT_NE(events[2].find(" strength 26 "), std::string::npos) << events[2];
  const auto& records = platform::fake::RunLogRecords();
  EXPECT_EQ(std::count(records.begin(), records.end(), "missed 9 write"), 1) << testing::PrintToString(records);
  EXPECT_EQ(std::count(records.begin(), records.end(), "missed 124 stop"), 1) << testing::PrintToString(records);
}

// Unattended on a busy machine: the poll held up across a whole strike (the
// scheduler gave the processor to others) finds its count at the late look
// and logs it alone, so the next strike keeps its own strength.
TEST_F(ServiceTest, AStrikeMissedWhileThePollWasHeldUpIsAnEventOfItsOwn) {
  Service("clock=1999-07-14T15:32:07", 2 * kSecond);
  platform::fake::At(100 * kMs, [] {
    BenchCommand("strike 69 2");
    platform::fake::Advance(5 * kMs);
  });
  At(1000 * kMs, "strike 52");
  EXPECT_EQ(Run().exitCode, 0);
  const std::vector<std::string> events = ServiceLinesStartingWith("event ");
  ASSERT_EQ(events.size(), 2u) << testing::PrintToString(platform::fake::ServiceLines());
  EXPECT_NE(events[0].find(" strength 69 waits 0 "), std::string::npos) << events[0];
  EXPECT_NE(events[1].find(" strength 52 "), std::string::npos) << events[1];
  const auto& records = platform::fake::RunLogRecords();
  EXPECT_EQ(std::count(records.begin(), records.end(), "missed 69 late"), 1) << testing::PrintToString(records);
}
