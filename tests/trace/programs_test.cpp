// The programs traced on the bench: known key and lightning sequences, the
// file read back and compared group by group (a group: the changes of one
// moment) with what the lines must have done.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "ifctest/loop.h"
#include "lptport/portselect.h"
#include "platform/trace/porttrace.h"
#include "porttest/loop.h"
#include "stormlog/logger.h"
#include "tests/support/program_fixture.h"
#include "tests/trace/vcd_reader.h"

namespace {

using namespace programtest;
using Groups = std::vector<std::string>;

// The start-up of the port module: control FFh (the data lines inputs, so
// the data write after it reaches no pin), then the program's control 00h
// shows the latched data on the lines.
const Groups kPortStartup = {
    "p01_strobe=0 p14_autofeed=0 p16_init=1 p17_select_in=0 irq_enable=1 direction=1",
    "p01_strobe=1 p14_autofeed=1 p16_init=0 p17_select_in=1 irq_enable=0 direction=0 p02_d0=0 p03_d1=0 p04_d2=0 "
    "p05_d3=0 p06_d4=0 p07_d5=0 p08_d6=0 p09_d7=0",
};

class TracedProgram : public ::testing::Test {
 protected:
  // A file of each test's own: ctest runs them side by side.
  void SetUp() override {
    path = testing::TempDir() + testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
           std::to_string(getpid()) + ".vcd";
  }
  void TearDown() override {
    platform::trace::Stop();
    ReleaseBench();
    std::remove(path.c_str());
  }

  // The bench as `settings` say with the trace started on it, as
  // LPT_TRACE=FILE starts it on Linux.
  void Start(const std::string& settings, uint64_t maxBytes = 0) {
    StartOnBench(settings);
    platform::trace::Settings parsed;
    char message[200] = "";
    ASSERT_TRUE(platform::trace::ParseSettings(path.c_str(), parsed, message, sizeof message)) << message;
    if (maxBytes != 0) parsed.maxBytes = maxBytes;
    ASSERT_TRUE(platform::trace::Start(parsed, bench::kPortBackend.table(), platform::trace::TimeBase::kHostMicros,
                                       "bench", message, sizeof message))
        << message;
  }

  tracetest::Vcd Finish() {
    platform::trace::Stop();
    tracetest::Vcd vcd = tracetest::ReadVcd(path);
    EXPECT_TRUE(vcd.stampsRise);
    EXPECT_TRUE(vcd.tail.empty()) << vcd.tail.front();
    return vcd;
  }

  // The changes of each group; the last, the closing stamp, has none.
  static Groups Changes(const tracetest::Vcd& vcd) {
    Groups changes;
    for (const auto& group : vcd.groups) {
      if (!group.changes.empty()) changes.push_back(group.changes);
    }
    return changes;
  }

  // The groups from the first that begins with `first` on, `count` of them.
  static Groups From(const Groups& all, const std::string& first, size_t count) {
    const auto at = std::find_if(all.begin(), all.end(), [&](const std::string& g) { return g.rfind(first, 0) == 0; });
    const size_t left = static_cast<size_t>(all.end() - at);
    return Groups(at, at + static_cast<std::ptrdiff_t>(std::min(count, left)));
  }

  static uint64_t StampOf(const tracetest::Vcd& vcd, const std::string& changes) {
    for (const auto& group : vcd.groups) {
      if (group.changes == changes) return group.stamp;
    }
    return 0;
  }

  std::string path;
};

// The passive start (data and control read, then the status lines), S, A, I,
// L, and I again, whose rising edge loads the board's latch from the data
// lines (00h: select number 0, address 0) just after the edge.
TEST_F(TracedProgram, PorttestsStrobeAutofeedInitAndSelectIn) {
  Start("ports=378,plug=board");
  platform::fake::PushText("SAILI");
  platform::fake::PushExtended(platform::kKeyF10);
  platform::fake::Run(porttest::RunProgram);
  const tracetest::Vcd vcd = Finish();
  EXPECT_EQ(vcd.initial,
            "p01_strobe=x p02_d0=x p03_d1=x p04_d2=x p05_d3=x p06_d4=x p07_d5=x p08_d6=x p09_d7=x p10_ack=x "
            "p11_busy=x p12_paper_end=x p13_select=x p14_autofeed=x p15_error=x p16_init=x p17_select_in=x "
            "irq_enable=x direction=x board.select3=1 board.select2=1 board.select1=1 board.select0=1 "
            "board.address3=1 board.address2=1 board.address1=1 board.address0=1 board.out7=0 board.out6=0 "
            "board.out5=0 board.out4=0 board.out3=0 board.out2=0 board.out1=0 board.out0=0 board.error=0 "
            "board.count6=0 board.count5=0 board.count4=0 board.count3=0 board.count2=0 board.count1=0 "
            "board.count0=0");
  const Groups expected = {
      "p02_d0=0 p03_d1=0 p04_d2=0 p05_d3=0 p06_d4=0 p07_d5=0 p08_d6=0 p09_d7=0",
      // Control read as 0Ch (bits 7..5 read as 1 say nothing of the direction).
      "p01_strobe=1 p14_autofeed=1 p16_init=1 p17_select_in=0 irq_enable=0",
      "p10_ack=1 p11_busy=1 p12_paper_end=1 p13_select=1 p15_error=0",
      "p01_strobe=0 direction=0",
      "p14_autofeed=0",
      "p16_init=0",
      "p17_select_in=1",
      "p16_init=1",
      "board.select3=0 board.select2=0 board.select1=0 board.select0=0 board.address3=0 board.address2=0 "
      "board.address1=0 board.address0=0",
  };
  EXPECT_EQ(Changes(vcd), expected);
  EXPECT_EQ(StampOf(vcd, expected[8]), StampOf(vcd, "p16_init=1") + 1) << "the latch follows the edge at once";
}

// Select line 3 latched by hand (C0h, then I), then its device's byte 5Ah in
// the two halves that Select-In picks.
TEST_F(TracedProgram, IfctestReadsTheBoardInTwoHalves) {
  Start("ports=378,plug=board");
  BenchCommand("device 3 5A");
  platform::fake::PushText("db192\rIL");
  platform::fake::Run(ifctest::RunProgram);
  Groups expected = kPortStartup;
  const Groups read = {
      "p10_ack=1 p11_busy=1 p12_paper_end=1 p13_select=1 p15_error=0",  // no line selected: floating
      "p08_d6=1 p09_d7=1",                                              // C0h
      "p16_init=1",
      "board.select3=0 board.select2=0 board.address3=0 board.address2=0 board.address1=0 board.address0=0",
      "p12_paper_end=0",                                  // high half 5: 0101, Busy driven inverted
      "p17_select_in=0",                                  //
      "p10_ack=0 p11_busy=0 p12_paper_end=1 p13_select=0",  // low half A: 1010
  };
  expected.insert(expected.end(), read.begin(), read.end());
  EXPECT_EQ(Changes(Finish()), expected);
}

void Logger() {
  lptport::PortStartup();
  stormlog::RunLogger();
}

// A strike of strength 42 (2Ah) for 2 ms: the receiver's Error at the
// bench's own moments, the logger's status read seeing it, the count on the
// status lines in two halves, and the reset pulses on Strobe clearing it.
TEST_F(TracedProgram, StormlogCollectsOneEventAndResetsTheCount) {
  Start("ports=378,plug=board,clock=1999-07-14T15:32:07");
  BenchCommandAt(50 * kMs, "strike 42 2");
  platform::fake::PushKeyAt(100 * kMs, 'x');  // no command: the poll goes on once more
  platform::fake::PushExtended(platform::kKeyF10);
  platform::fake::Run(Logger);
  const tracetest::Vcd vcd = Finish();
  const Groups expected = {
      "board.error=1",
      "p15_error=1",
      "board.error=0 board.count5=1 board.count3=1 board.count1=1",  // 0101010
      "p12_paper_end=1 p15_error=0",                                  // Select-In high: 2h
      "p16_init=1",  // line 14 latched again before the count is read
      "p16_init=0",
      "p17_select_in=0",
      "p11_busy=0",  // low half Ah: 1010, bits 2 and 0 already low
      "p17_select_in=1",
      "p11_busy=1",
      "p01_strobe=0",
      "board.count5=0 board.count3=0 board.count1=0",
      "p01_strobe=1",
      "p01_strobe=0",
      "p01_strobe=1",
      "p12_paper_end=0",  // the count reads 0 once cleared
      // After the line is written: a look whether a strike came and went
      // meanwhile (the count still 0: nothing more).
      "p16_init=1",
      "p16_init=0",
      "p17_select_in=0",
      "p17_select_in=1",
  };
  EXPECT_EQ(From(Changes(vcd), "board.error=1", 100), expected);
  EXPECT_EQ(StampOf(vcd, "board.error=1"), 50000000u);
  EXPECT_EQ(StampOf(vcd, expected[2]), 52000000u);
  EXPECT_EQ(bench::EventsCollected(), 1u);
}

// Strikes while the logger sits in its port dialog touch no register, and
// no access moves the receiver on; the first write after the dialog does.
// They are in the trace at their own moments and with their own lengths,
// not squeezed into that write's stamp.
TEST_F(TracedProgram, StrikesDuringThePortDialogKeepTheirMoments) {
  platform::fake::Reset();
  UseBench("ports=378,plug=board,clock=1999-07-14T15:32:07");
  platform::trace::Settings parsed;
  char message[200] = "";
  ASSERT_TRUE(platform::trace::ParseSettings(path.c_str(), parsed, message, sizeof message)) << message;
  ASSERT_TRUE(platform::trace::Start(parsed, bench::kPortBackend.table(), platform::trace::TimeBase::kHostMicros,
                                     "bench", message, sizeof message))
      << message;
  BenchCommandAt(100 * kMs, "strike 5 1");
  BenchCommandAt(300 * kMs, "strike 6 2");
  platform::fake::PushKeyAt(500 * kMs, 'J');
  platform::fake::PushKeyAt(510 * kMs, '\r');
  platform::fake::PushKeyAt(520 * kMs, '\r');
  platform::fake::PushExtendedAt(800 * kMs, platform::kKeyF10);
  platform::fake::Run(Logger);
  const tracetest::Vcd vcd = Finish();
  std::vector<uint64_t> rises;
  std::vector<uint64_t> falls;
  for (const auto& group : vcd.groups) {
    if (group.changes.rfind("board.error=1", 0) == 0) rises.push_back(group.stamp);
    if (group.changes.rfind("board.error=0", 0) == 0) falls.push_back(group.stamp);
  }
  ASSERT_EQ(rises.size(), 2u);
  ASSERT_EQ(falls.size(), 2u);
  EXPECT_EQ(rises[0], 100000000u);
  EXPECT_EQ(falls[0], 101000000u);
  EXPECT_EQ(rises[1], 300000000u);
  EXPECT_EQ(falls[1], 302000000u);
}

// The poll passes between events write nothing: the file grows with the
// events only, a few hundred bytes each.
TEST_F(TracedProgram, AThousandEventsMakeAFileOfBoundedSize) {
  constexpr int kEvents = 1000;
  Start("ports=378,plug=board,clock=1999-07-14T15:32:07");
  for (int i = 0; i < kEvents; ++i) {
    BenchCommandAt(static_cast<uint64_t>(i + 1) * 20 * kMs, "strike " + std::to_string(1 + i % 127) + " 2");
  }
  platform::fake::PushExtendedAt(static_cast<uint64_t>(kEvents + 1) * 20 * kMs, platform::kKeyF10);
  platform::fake::Run(Logger);
  ASSERT_EQ(bench::EventsCollected(), static_cast<uint32_t>(kEvents));
  const tracetest::Vcd vcd = Finish();
  const Groups changes = Changes(vcd);
  EXPECT_EQ(std::count(changes.begin(), changes.end(), "board.error=1"), kEvents);
  const size_t header = tracetest::ReadFile(path).find("$enddefinitions");
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_LT(static_cast<size_t>(info.st_size), header + 1000 + kEvents * 512u);
}

// A full trace ends with its comment; the logger goes on and logs every
// event all the same.
TEST_F(TracedProgram, TheSizeLimitEndsTheTraceNotTheProgram) {
  constexpr int kEvents = 100;
  constexpr uint64_t kLimit = 12000;
  Start("ports=378,plug=board,clock=1999-07-14T15:32:07", kLimit);
  for (int i = 0; i < kEvents; ++i) {
    BenchCommandAt(static_cast<uint64_t>(i + 1) * 20 * kMs, "strike " + std::to_string(1 + i % 127) + " 2");
  }
  platform::fake::PushExtendedAt(static_cast<uint64_t>(kEvents + 1) * 20 * kMs, platform::kKeyF10);
  platform::fake::Run(Logger);
  EXPECT_EQ(bench::EventsCollected(), static_cast<uint32_t>(kEvents));
  const std::string text = tracetest::ReadFile(path);
  EXPECT_LE(text.size(), kLimit);
  EXPECT_GT(text.size(), kLimit - 200);
  const std::string comment =
      "$comment the trace ends here: it reached its size limit of 12000 bytes; the program ran on $end\n";
  ASSERT_GT(text.size(), comment.size());
  EXPECT_EQ(text.substr(text.size() - comment.size()), comment);
}

}  // namespace
