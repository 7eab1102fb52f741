// The logger as a whole, on the bench: what the screen shows, what the
// board sees, what lands in the log file, and how the program ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "logger_fixture.h"
#include "platform/fake/clock.h"
#include "platform/fake/files.h"
#include "platform/fake/ports.h"
#include "platform/fake/runlog.h"
#include "platform/keyboard.h"
#include "stormlog/receiver.h"
#include "tests/support/screens.h"

namespace stormlogtest {
namespace {

using End = platform::fake::RunResult::End;

// The screen right after the start, and again after the help screen.
const char* const kStartScreen = "stormlog_start";

// A screen kept as ScreenText() gave it against the golden one.
void ExpectStartScreen(const std::string& screen) { screentest::ExpectScreen(screentest::RowsOf(screen), kStartScreen); }

TEST_F(LoggerTest, StartScreenLatchesLine14AndEndsOnF10) {
  uint8_t shapeStart = 0, shapeEnd = 0;
  platform::fake::CursorShape(shapeStart, shapeEnd);
  std::string screen;
  bool hidden = false;
  platform::fake::At(50 * kMs, [&] {
    screen = platform::fake::ScreenText();
    hidden = platform::fake::CursorHidden();
  });
  platform::fake::PushExtendedAt(100 * kMs, platform::kKeyF10);
  const platform::fake::RunResult result = Run();

  EXPECT_EQ(result.end, End::Returned);
  ExpectStartScreen(screen);
  EXPECT_TRUE(hidden) << "the cursor is hidden while polling";
  // The end: screen cleared, the saved cursor shape back.
  EXPECT_EQ(platform::fake::ScreenText(), std::string(24, '\n'));
  uint8_t s = 0, e = 0;
  platform::fake::CursorShape(s, e);
  EXPECT_EQ(s, shapeStart);
  EXPECT_EQ(e, shapeEnd);
  EXPECT_TRUE(platform::fake::Files().empty()) << "no event, no file";
  // The run is recorded from the drawn screen on, and its end by the key.
  EXPECT_EQ(platform::fake::RunLogRecords(),
            (std::vector<std::string>{"start c:\\Zorodavi LPT1 378h", "end F10"}));
  EXPECT_GT(platform::fake::RunLogPasses(), 0u) << "the poll passes reach the run log";

  bench::BoardView board;
  ASSERT_TRUE(bench::ObserveBoard(1, board));
  EXPECT_EQ(board.selectLine, 14);
  EXPECT_EQ(board.addressLines, 0);

  // After the port start-up (FF, then 00): control 00 before the latch of 70h.
  const auto writes = platform::fake::Writes();
  ASSERT_GE(writes.size(), 7u);
  EXPECT_EQ(writes[0], std::make_pair(kControl, uint8_t{0xFF}));
  EXPECT_EQ(writes[1], std::make_pair(kData, uint8_t{0x00}));
  EXPECT_EQ(writes[2], std::make_pair(kControl, uint8_t{0x00}));
  EXPECT_EQ(writes[3], std::make_pair(kData, uint8_t{0x70}));
}

TEST_F(LoggerTest, AttributesOfTheScreen) {
  const struct {
    int column, row;
    uint8_t attribute;
  } cells[] = {
      {1, 1, 0x70}, {12, 1, 0x70}, {80, 24, 0x70},  // outer frame and title
      {2, 8, 0x0F}, {9, 8, 0x0F},  {79, 12, 0x0F},  // event frame and its name
      {3, 9, 0x07}, {72, 9, 0x07},                  // column labels
      {3, 10, 0x0F},                                 // Error level
      {5, 22, 0x07}, {73, 23, 0x07}, {77, 23, 0x07}, {74, 24, 0x07},
  };
  platform::fake::At(50 * kMs, [&] {
    for (const auto& c : cells) EXPECT_EQ(platform::fake::AttrAt(c.column, c.row), c.attribute) << c.column << "," << c.row;
  });
  platform::fake::PushExtendedAt(100 * kMs, platform::kKeyF10);
  EXPECT_EQ(Run().end, End::Returned);
}

TEST_F(LoggerTest, AnEventGoesToTheFileAndThenToTheScreen) {
  At(100 * kMs, "strike 42");
  std::string fileAtShow;
  std::string row10;
  std::string afterEvent;
  int waits = 0;
  platform::fake::At(150 * kMs, [&] {
    afterEvent = platform::fake::TextAt(3, 10, 2);
    waits = stormlog::WaitCount;
  });
  platform::fake::At(300 * kMs, [&] { row10 = platform::fake::TextAt(3, 10, 76); });
  platform::fake::PushExtendedAt(400 * kMs, platform::kKeyF10);
  EXPECT_EQ(Run().end, End::Returned);

  const std::string content = platform::fake::FileContent(kJuly14);
  ASSERT_EQ(content.substr(0, kHeader.size()), kHeader);
  const std::string line = content.substr(kHeader.size());
  // 100 ms after 15:32:07.00 the clock shows hundredths 05 or 10 (ticks).
  ASSERT_EQ(line.size(), 44u + 2u) << line;
  EXPECT_EQ(line.substr(0, 22), "1999/07/14 @ 15:32:07:");
  EXPECT_EQ(line.substr(25, 3), "   ");
  EXPECT_EQ(line.substr(28, 6), "15.535");
  EXPECT_EQ(line.substr(37), "  =  42\r\n");

  EXPECT_EQ(platform::fake::Files().size(), 1u);
  // The event's fields show what the file holds; "HI" stands after them
  // until the next pass of the poll writes "lo".
  EXPECT_EQ(afterEvent.substr(0, 2), "HI");
  const std::string waitText = std::to_string(waits);
  EXPECT_EQ(row10, "lo     1999/07/14   " + line.substr(13, 24) + "    42        " + "         " +
                       std::string(6 - waitText.size(), ' ') + waitText + "   ");
  EXPECT_GT(waits, 1000) << "a strike of 2 ms seen in reads of 1 us";
  EXPECT_EQ(bench::EventsCollected(), 1u);
}

TEST_F(LoggerTest, HelpScreenThenAnEmptyEventRow) {
  At(100 * kMs, "strike 42");
  platform::fake::PushExtendedAt(200 * kMs, platform::kKeyF1);
  std::string help;
  bool hiddenInHelp = false;
  uint8_t attrRow21 = 0, attrRow22 = 0;
  platform::fake::At(250 * kMs, [&] {
    help = platform::fake::ScreenText();
    hiddenInHelp = platform::fake::CursorHidden();
    attrRow21 = platform::fake::AttrAt(2, 21);
    attrRow22 = platform::fake::AttrAt(2, 22);
  });
  platform::fake::PushKeyAt(300 * kMs, 'x');
  std::string after;
  platform::fake::At(350 * kMs, [&] { after = platform::fake::ScreenText(); });
  platform::fake::PushExtendedAt(400 * kMs, platform::kKeyF10);
  EXPECT_EQ(Run().end, End::Returned);

  screentest::ExpectScreen(screentest::RowsOf(help), "stormlog_help");
  EXPECT_EQ(attrRow21, 0x07);
  EXPECT_EQ(attrRow22, 0x0F);
  EXPECT_TRUE(hiddenInHelp);
  {
    SCOPED_TRACE("the help key has no effect; the event row is empty");
    ExpectStartScreen(after);
  }
  EXPECT_EQ(platform::fake::PendingKeys(), 0u);
}

TEST_F(LoggerTest, ResetShowsTheCountUntilTheNextEvent) {
  platform::fake::PushExtendedAt(100 * kMs, platform::kKeyF3);
  std::string shown;
  platform::fake::At(150 * kMs, [&] { shown = Cells(47, 11, 12); });
  At(200 * kMs, "strike 9");
  std::string later;
  platform::fake::At(300 * kMs, [&] { later = Cells(47, 11, 12); });
  platform::fake::PushExtendedAt(400 * kMs, platform::kKeyF10);
  EXPECT_EQ(Run().end, End::Returned);
  EXPECT_EQ(shown, "        0   ");
  EXPECT_EQ(later, "            ");
  EXPECT_NE(platform::fake::FileContent(kJuly14).find("  =  9\r\n"), std::string::npos);
}

TEST_F(LoggerTest, TestSignalThenTheKeyLegendAgain) {
  platform::fake::PushExtendedAt(100 * kMs, platform::kKeyF5);
  std::string during;
  platform::fake::At(600 * kMs, [&] { during = Cells(5, 22, 74); });
  platform::fake::PushKeyAt(1200 * kMs, 'q');
  std::string after;
  platform::fake::At(3000 * kMs, [&] { after = platform::fake::ScreenText(); });
  platform::fake::PushExtendedAt(3100 * kMs, platform::kKeyF10);
  EXPECT_EQ(Run().end, End::Returned);
  EXPECT_EQ(during, std::string(18, ' ') + "Mit beliebiger Taste Test beenden!" + std::string(22, ' '));
  ExpectStartScreen(after);
}

TEST_F(LoggerTest, KeysThatAreNoCommandChangeNothing) {
  size_t writesBefore = 0;
  platform::fake::At(50 * kMs, [&] { writesBefore = platform::fake::Writes().size(); });
  platform::fake::PushKeyAt(100 * kMs, 'a');
  platform::fake::PushKeyAt(150 * kMs, '\r');
  platform::fake::PushExtendedAt(200 * kMs, platform::kKeyF2);
  platform::fake::PushExtendedAt(250 * kMs, platform::kKeyUp);
  platform::fake::PushKeyAt(300 * kMs, 27);
  std::string screen;
  size_t writesAfter = 0;
  platform::fake::At(500 * kMs, [&] {
    screen = platform::fake::ScreenText();
    writesAfter = platform::fake::Writes().size();
  });
  platform::fake::PushExtendedAt(600 * kMs, platform::kKeyF10);
  EXPECT_EQ(Run().end, End::Returned);
  ExpectStartScreen(screen);
  EXPECT_EQ(writesAfter, writesBefore);
  EXPECT_TRUE(platform::fake::Files().empty());
}

// Found at the start, not at the first lightning hours later: the program
// ends before the port dialog, with the port and the screen untouched.
TEST_F(LoggerTest, AMissingFolderEndsTheProgramBeforeThePortDialog) {
  platform::fake::RemoveFolder("c:\\Zorodavi");
  platform::fake::PushExtendedAt(400 * kMs, platform::kKeyF10);
  const platform::fake::RunResult result = Run();
  EXPECT_EQ(result.end, End::EndProgram);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.reportLine, "no folder c:\\Zorodavi");
  EXPECT_TRUE(platform::fake::Writes().empty());
  EXPECT_EQ(platform::fake::ScreenText(), std::string(24, '\n'));
}

TEST_F(LoggerTest, AFailedFileStepStopsTheProgram) {
  const std::string name = "c:\\Zorodavi\\19990714.GEW";
  const struct {
    const char* what;
    std::function<void()> arrange;
    int exitCode;
    std::string reportLine;
    std::string fileLeft;  // "-" for no file
  } cases[] = {
      {"folder gone after the start", [] { platform::fake::At(50 * kMs, [] { platform::fake::RemoveFolder("c:\\Zorodavi"); }); }, 3,
       "Runtime error 3 at create " + name + ".", "-"},
      {"not allowed to open", [] { platform::fake::FailNextFileStep("open", 5); }, 5, "Runtime error 5 at open " + name + ".",
       kHeader},
      {"disk full for the header", [] { platform::fake::SetDiskSpace(10); }, 101,
       "Runtime error 101 at write header " + name + ".", "-"},
      {"disk full for the line", [] { platform::fake::SetDiskSpace(60); }, 101, "Runtime error 101 at write " + name + ".",
       kHeader},
      {"close fails", [] { platform::fake::FailNextFileStep("close", 5); }, 5, "Runtime error 5 at close " + name + ".",
       kHeader},
  };
  for (const auto& c : cases) {
    Bench("clock=1999-07-14T15:32:07");
    c.arrange();
    At(100 * kMs, "strike 42");
    platform::fake::PushExtendedAt(400 * kMs, platform::kKeyF10);
    const platform::fake::RunResult result = Run();
    EXPECT_EQ(result.end, End::RuntimeStop) << c.what;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(result.reportLine, c.reportLine) << c.what;
    const auto files = platform::fake::Files();
    if (c.fileLeft == "-") {
      EXPECT_TRUE(files.empty()) << c.what;
    } else {
      EXPECT_EQ(platform::fake::FileContent(name), c.fileLeft) << c.what;
    }
    // No end sequence: the screen stays, the cursor stays hidden, and the
    // event is not shown.
    EXPECT_EQ(Cells(8, 8, 17), " Blitzereignisse ") << c.what;
    EXPECT_EQ(Cells(10, 10, 10), std::string(10, ' ')) << c.what;
    EXPECT_TRUE(platform::fake::CursorHidden()) << c.what;
    bench::Reset();
  }
}

// A day's file whose header did not fit is taken away again, so the next
// run makes it anew with its header instead of appending to a headless one.
TEST_F(LoggerTest, AFileLeftWithoutItsHeaderIsMadeAgainByTheNextRun) {
  const std::string name = "c:\\Zorodavi\\19990714.GEW";
  Bench("clock=1999-07-14T15:32:07");
  platform::fake::SetDiskSpace(10);
  At(100 * kMs, "strike 42");
  EXPECT_EQ(Run().exitCode, 101);
  EXPECT_TRUE(platform::fake::Files().empty());
  bench::Reset();

  // The same machine again, with room on the disk: its files are kept.
  char message[200] = {};
  ASSERT_TRUE(bench::Configure("clock=1999-07-14T15:40:00", message, sizeof message)) << message;
  platform::fake::UseBackend(bench::kPortBackend);
  platform::fake::SetDiskSpace(SIZE_MAX);
  platform::fake::PushText("J\r\r");
  At(platform::fake::Now() + 100 * kMs, "strike 7");
  platform::fake::PushExtendedAt(platform::fake::Now() + 400 * kMs, platform::kKeyF10);
  EXPECT_EQ(Run().end, End::Returned);
  const std::string content = platform::fake::FileContent(name);
  EXPECT_EQ(content.substr(0, kHeader.size()), kHeader);
  EXPECT_NE(content.find("=  7\r\n"), std::string::npos) << content;
}

// Error held high (a stuck receiver, or an input floating high): the wait
// gives up, nothing is logged, and F10 still ends the program.
TEST_F(LoggerTest, AStuckErrorLineDoesNotHoldTheProgram) {
  At(100 * kMs, "error high");
  platform::fake::PushExtendedAt(200 * kMs, platform::kKeyF10);
  const platform::fake::RunResult result = Run();
  EXPECT_EQ(result.end, End::Returned);
  EXPECT_LT(platform::fake::Now(), 100 * kMs + 1300 * kMs);
  EXPECT_TRUE(platform::fake::Files().empty());
}

TEST_F(LoggerTest, ACountLeftByAStuckLineDoesNotReachTheNextEvent) {
  At(100 * kMs, "error high");
  At(150 * kMs, "strike 30");  // counted while the line is stuck
  std::string level;
  platform::fake::At(2000 * kMs, [&] { level = Cells(3, 10, 2); });
  At(3000 * kMs, "error low");
  At(4000 * kMs, "strike 5");
  platform::fake::PushExtendedAt(5000 * kMs, platform::kKeyF10);
  EXPECT_EQ(Run().end, End::Returned);
  EXPECT_EQ(level, "HI");
  const std::string content = platform::fake::FileContent(kJuly14);
  ASSERT_EQ(content.size(), kHeader.size() + 45u) << content;
  EXPECT_EQ(content.substr(kHeader.size() + 37), "  =  5\r\n");
}

// Strikes the program did not watch (the test signal, a stop from outside) are counted by the receiver all the same; added to the
// next event they would give it a wrong strength. Each case: 124 counted
// unwatched, then a strike of 26 that must be logged as 26, not 127.
struct UnwatchedCase {
  const char* name;
  std::function<void()> schedule;  // the unwatched time around 500 ms, and the 26
  const char* notice;              // row 14 at 1.5 s
  const char* runLogRecord;
};

constexpr const char* kUnwatchedNotice = "Blitze während Test oder Halt nicht beobachtet, Zählerstand   124";

TEST_F(LoggerTest, StrikesWhileNotWatchingAreClearedAndTold) {
  const UnwatchedCase cases[] = {
      {"F5",
       [] {
         platform::fake::PushExtendedAt(100 * kMs, platform::kKeyF5);
         At(500 * kMs, "strike 124");
         platform::fake::PushKeyAt(1200 * kMs, 'q');
         At(2000 * kMs, "strike 26");
       },
       kUnwatchedNotice, "missed 124 test"},
      // The help screen's own board read clears the count; the run log is
      // told what it held.
      {"F1",
       [] {
         platform::fake::PushExtendedAt(100 * kMs, platform::kKeyF1);
         At(500 * kMs, "strike 124");
         platform::fake::PushKeyAt(1200 * kMs, 'q');
         At(2000 * kMs, "strike 26");
       },
       "", "missed 124 help"},
      {"stop",
       [] {
         // Stopped: no poll sees the Error line rise and fall.
         platform::fake::At(500 * kMs, [] {
           BenchCommand("strike 124 2");
           platform::fake::Advance(100 * kMs);
           platform::fake::ContinueAfterStop();
         });
         At(2000 * kMs, "strike 26");
       },
       kUnwatchedNotice, "missed 124 stop"},
      // The stop ends while the 26 is still going on: the strikes of the
      // stop are told and cleared first, and the 26 goes in alone.
      {"stop ending in a strike",
       [] {
         platform::fake::At(500 * kMs, [] {
           BenchCommand("strike 124 2");
           platform::fake::Advance(100 * kMs);
           BenchCommand("strike 26 400");
           platform::fake::Advance(100 * kMs);
           platform::fake::ContinueAfterStop();
         });
       },
       kUnwatchedNotice, "missed 124 stop"},
  };
  for (const UnwatchedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bench("clock=1999-07-14T15:32:07");
    c.schedule();
    std::string notice;
    platform::fake::At(1500 * kMs, [&] { notice = Cells(5, 14, 65); });
    platform::fake::PushExtendedAt(3000 * kMs, platform::kKeyF10);
    EXPECT_EQ(Run().end, End::Returned);
    const std::string content = platform::fake::FileContent(kJuly14);
    ASSERT_EQ(content.size(), kHeader.size() + 46u) << content;
    EXPECT_EQ(content.substr(kHeader.size() + 37), "  =  26\r\n");
    EXPECT_EQ(notice, std::string(c.notice).empty() ? std::string(65, ' ') : std::string(c.notice));
    const auto& records = platform::fake::RunLogRecords();
    EXPECT_EQ(std::count(records.begin(), records.end(), c.runLogRecord), 1) << testing::PrintToString(records);
  }
}

// The lines of a day file after its header, without their CR LF.
std::vector<std::string> EventLines(const std::string& content) {
  std::vector<std::string> lines;
  for (size_t at = kHeader.size(); at < content.size();) {
    const size_t end = content.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(content.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// A strike that rises and falls while an event's line goes to a slow disk
// is seen by no poll; its count waits in the receiver. It is a line of its
// own, stamped when found, not part of the next event's strength.
TEST_F(LoggerTest, AStrikeDuringTheFileStepIsALineOfItsOwn) {
  platform::fake::SetCloseMicros(10 * kMs);
  At(100 * kMs, "strike 42 2");
  At(106 * kMs, "strike 9 1");  // during the first close
  At(500 * kMs, "strike 26");
  std::string shown;
  platform::fake::At(400 * kMs, [&] { shown = Cells(10, 10, 66); });
  platform::fake::PushExtendedAt(1000 * kMs, platform::kKeyF10);
  EXPECT_EQ(Run().end, End::Returned);
  const std::vector<std::string> lines = EventLines(platform::fake::FileContent(kJuly14));
  ASSERT_EQ(lines.size(), 3u) << platform::fake::FileContent(kJuly14);
  EXPECT_EQ(lines[0].substr(37), "  =  42");
  EXPECT_EQ(lines[1].substr(37), "  =  9");
  EXPECT_EQ(lines[2].substr(37), "  =  26");
  EXPECT_LT(lines[0].substr(13, 12), lines[1].substr(13, 12)) << "stamped when found, after the first";
  EXPECT_EQ(shown.substr(41), "9                       0") << "shown with no waits: " << shown;
  const auto& records = platform::fake::RunLogRecords();
  EXPECT_EQ(std::count(records.begin(), records.end(), "missed 9 write"), 1) << testing::PrintToString(records);
}

// The poll held up at 100 ms (the scheduler gave the processor to others)
// for `holdMicros`; the strike of 9 rises `strikeAfterMicros` into it.
void HoldUpThePoll(uint64_t holdMicros, int64_t strikeAfterMicros) {
  platform::fake::At(100 * kMs, [=] {
    if (strikeAfterMicros >= 0) {
      platform::fake::Advance(static_cast<uint64_t>(strikeAfterMicros));
      BenchCommand("strike 9 2");
    }
    platform::fake::Advance(holdMicros - static_cast<uint64_t>(std::max<int64_t>(strikeAfterMicros, 0)));
  });
}

// Port accesses from 100 to 400 ms other than status reads.
size_t AccessesBesidesStatusReads() {
  size_t accesses = 0;
  for (const platform::fake::PortAccess& access : platform::fake::Trace()) {
    if (access.micros >= 100 * kMs && access.micros < 400 * kMs && (access.write || access.address != 0x379)) {
      ++accesses;
    }
  }
  return accesses;
}

// A look that comes later than the receiver's shortest pulse after the last
// may have missed a whole strike: it alone reads the count, once, and a
// strike found so is a line of its own, not part of the next event. A look
// on time costs the status read only.
TEST_F(LoggerTest, ALateLookTakesAStrikeItMissedAsALineOfItsOwn) {
  const struct {
    const char* name;
    uint64_t holdMicros;
    int64_t strikeAfterMicros;  // -1: none
    std::vector<std::string> strengths;
    std::vector<std::string> missed;  // the run log's records
    bool countRead;
  } cases[] = {
      {"held across the whole strike", 5 * kMs, 0, {"9", "26"}, {"missed 9 late"}, true},
      {"held, nothing missed", 5 * kMs, -1, {"26"}, {}, true},
      {"held less than a pulse", 800, -1, {"26"}, {}, false},
      // Error still high at the late look: the poll collects it as ever.
      {"the strike still on at the look", 5 * kMs, 4 * kMs, {"9", "26"}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench("clock=1999-07-14T15:32:07");
    HoldUpThePoll(c.holdMicros, c.strikeAfterMicros);
    At(500 * kMs, "strike 26");
    platform::fake::PushExtendedAt(1000 * kMs, platform::kKeyF10);
    EXPECT_EQ(Run().end, End::Returned);
    const std::vector<std::string> lines = EventLines(platform::fake::FileContent(kJuly14));
    std::vector<std::string> strengths;
    for (const std::string& line : lines) strengths.push_back(line.substr(42));
    EXPECT_EQ(strengths, c.strengths);
    std::vector<std::string> missed;
    for (const std::string& record : platform::fake::RunLogRecords()) {
      if (record.rfind("missed ", 0) == 0) missed.push_back(record);
    }
    EXPECT_EQ(missed, c.missed);
    EXPECT_EQ(AccessesBesidesStatusReads() > 0, c.countRead) << AccessesBesidesStatusReads();
  }
}

}  // namespace
}  // namespace stormlogtest
