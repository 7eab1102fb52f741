// The test fake must behave like the machine it stands for, or every test
// built on it proves nothing: keys in order and on time, a clock that delays
// move, ports traced in order, DOS file semantics, ends that reach the test.
#include "platform/fake/fake.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/portio.h"
#include "platform/program.h"
#include "platform/speaker.h"
#include "platform/textfile.h"

using namespace lpt::literals;

namespace {

// The fake's keys, clock, ports and files are shared by the whole process, so each test starts
// from a reset and none depends on what ran before it.
class FakeTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::fake::Reset(); }
};

// The loop has no exit of its own: Run ends it when ReadKey finds the script used up. The extended
// key arrives as two reads, a zero and then its code, and times are in microseconds.
TEST_F(FakeTest, KeysArriveInOrderAndNotBeforeTheirTime) {
  platform::fake::PushKeyAt(5000, 'a');
  platform::fake::PushExtended(platform::kKeyF10);
  std::vector<uint8_t> codes;
  std::vector<uint64_t> times;
  const auto result = platform::fake::Run([&] {
    for (;;) {
      codes.push_back(platform::ReadKey());
      times.push_back(platform::fake::Now());
    }
  });
  EXPECT_EQ(result.end, platform::fake::RunResult::End::ScriptEnded);
  EXPECT_EQ(codes, (std::vector<uint8_t>{'a', 0, platform::kKeyF10}));
  EXPECT_GE(times[0], 5000u);
}

// Bit 3 is set in 7Fh and clear in 77h, so the inverted read gives 08h only after the change.
// Polling must move the clock to the change at 20000 before the key at 30000; a jump straight to
// the key would leave seen at 0.
TEST_F(FakeTest, PollingLoopSeesScheduledChangeAndEnds) {
  platform::fake::SetPortValue(0x379, 0x7F);
  platform::fake::At(20000, [] { platform::fake::SetPortValue(0x379, 0x77); });
  platform::fake::PushKeyAt(30000, 'x');
  uint8_t seen = 0;
  platform::fake::Run([&] {
    while (!platform::KeyPressed()) seen |= static_cast<uint8_t>(~platform::PortRead(0x379) & 0x08);
  });
  EXPECT_EQ(seen, 0x08);
}

// With jumps off and no key scheduled, only the idle limit can end this loop. The limit is set in
// milliseconds and Now counts microseconds, so 5 becomes 5000.
TEST_F(FakeTest, PollWithoutJumpsEndsAfterIdleLimit) {
  platform::fake::SetPollJumps(false);
  platform::fake::SetIdleLimitMs(5);
  const auto result = platform::fake::Run([] {
    while (!platform::KeyPressed()) {
    }
  });
  EXPECT_EQ(result.end, platform::fake::RunResult::End::ScriptEnded);
  EXPECT_GE(platform::fake::Now(), 5000u);
}

TEST_F(FakeTest, DelayAdvancesClockAndTraceKeepsOrder) {
  platform::PortWrite(0x37A, 0xFF);
  platform::DelayMs(499);
  platform::PortWrite(0x378, 0x00);
  const auto& trace = platform::fake::Trace();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].address, 0x37A);
  EXPECT_EQ(trace[1].address, 0x378);
  // Trace keeps a time with each access, while Writes below gives just address and value in order.
  // The gap is a lower bound, so the accesses themselves may take time too.
  EXPECT_GE(trace[1].micros - trace[0].micros, 499000u);
  EXPECT_EQ(platform::fake::Writes(), (std::vector<std::pair<uint16_t, uint8_t>>{{0x37A, 0xFF}, {0x378, 0x00}}));
}

TEST_F(FakeTest, ClockRunsInTicksFromTheSetTime) {
  // A tenth of a second before midnight, so the 230 ms of delays below carry the clock into the
  // next day.
  platform::fake::SetClock({1999, 7, 14}, {23, 59, 59, 90});
  EXPECT_EQ(platform::ReadTime().second, 59);
  platform::DelayMs(30);  // less than a tick: the hundredths stand still
  const auto before = platform::ReadTime().hundredths;
  platform::DelayMs(200);
  // The date must move on together with the time: day 15 and hour 0.
  const auto after = platform::ReadDate();
  EXPECT_EQ(after.day, 15);
  EXPECT_EQ(platform::ReadTime().hour, 0);
  EXPECT_GE(before, 90);
}

// The folder Zorodavi is there after a reset and Other is not. Append does not create a file, a
// closed handle is refused, names match in either case, and reopening keeps the first line.
TEST_F(FakeTest, FilesFollowDosRules) {
  platform::FileHandle h = -1;
  EXPECT_FALSE(platform::FileExists("c:\\Zorodavi\\A.GEW"));
  EXPECT_EQ(platform::FileOpenAppend("c:\\Zorodavi\\A.GEW", h), platform::kDosFileNotFound);
  ASSERT_EQ(platform::FileCreate("c:\\Zorodavi\\A.GEW", h), platform::kDosOk);
  ASSERT_EQ(platform::FileWriteLine(h, "head"), platform::kDosOk);
  ASSERT_EQ(platform::FileClose(h), platform::kDosOk);
  EXPECT_EQ(platform::FileWriteLine(h, "late"), platform::kDosInvalidHandle);
  ASSERT_EQ(platform::FileOpenAppend("C:\\ZORODAVI\\a.gew", h), platform::kDosOk);
  ASSERT_EQ(platform::FileWriteLine(h, "äx"_cp), platform::kDosOk);
  ASSERT_EQ(platform::FileClose(h), platform::kDosOk);
  // Text is stored in code page bytes, so ä is the single byte 84h, and each line ends in CR LF.
  EXPECT_EQ(platform::fake::FileContent("c:\\zorodavi\\a.gew"), "head\r\n\x84x\r\n");
  EXPECT_EQ(platform::FileCreate("c:\\Other\\B.GEW", h), platform::kDosPathNotFound);
}

// An injected failure is used up by one step, so the second create succeeds.
TEST_F(FakeTest, InjectedFailuresAndFullDisk) {
  platform::FileHandle h = -1;
  platform::fake::FailNextFileStep("create", platform::kDosAccessDenied);
  EXPECT_EQ(platform::FileCreate("c:\\Zorodavi\\A.GEW", h), platform::kDosAccessDenied);
  EXPECT_EQ(platform::FileCreate("c:\\Zorodavi\\A.GEW", h), platform::kDosOk);
  // The line end counts as well: 6 characters and CR LF fill the 8 bytes exactly, and nothing is
  // left for the second line.
  platform::fake::SetDiskSpace(8);
  EXPECT_EQ(platform::FileWriteLine(h, "123456"), platform::kDosOk);
  EXPECT_EQ(platform::FileWriteLine(h, "7"), platform::kDosDiskFull);
}

// A program end and a runtime stop both come back from Run as a result, and the test goes on.
TEST_F(FakeTest, EndsReachTheTest) {
  auto ended = platform::fake::Run([] { platform::EndProgram(0); });
  EXPECT_EQ(ended.end, platform::fake::RunResult::End::EndProgram);
  EXPECT_EQ(ended.exitCode, 0);
  platform::fake::RemoveFolder("c:\\Zorodavi");
  auto stopped = platform::fake::Run([] {
    platform::FileHandle h;
    const uint16_t error = platform::FileCreate("c:\\Zorodavi\\19990714.GEW", h);
    platform::RuntimeStop(error, "create");
  });
  EXPECT_EQ(stopped.end, platform::fake::RunResult::End::RuntimeStop);
  EXPECT_EQ(stopped.exitCode, 3);
  // RuntimeStop is given only the error and the step, so the path in the report comes from the
  // file call before it.
  EXPECT_EQ(stopped.reportLine, "Runtime error 3 at create c:\\Zorodavi\\19990714.GEW.");
}

// Writing from column 79 puts two characters on row 1; the third wraps to row 2 with its attribute
// and leaves the cursor in column 2. TextAt turns the code page bytes back into UTF-8.
TEST_F(FakeTest, ScreenReadsBackAsUnicode) {
  platform::GotoXY(79, 1);
  platform::SetTextAttr(0x70);
  platform::WriteChars("╔═ü"_cp);
  EXPECT_EQ(platform::fake::TextAt(79, 1, 2), "╔═");
  EXPECT_EQ(platform::fake::TextAt(1, 2, 1), "ü");
  EXPECT_EQ(platform::fake::AttrAt(1, 2), 0x70);
  EXPECT_EQ(platform::fake::CursorColumn(), 2);
}

TEST_F(FakeTest, TonesAreRecordedWithTheirLength) {
  platform::SpeakerOn(2000);
  platform::DelayMs(100);
  platform::SpeakerOff();
  ASSERT_EQ(platform::fake::Tones().size(), 1u);
  EXPECT_EQ(platform::fake::Tones()[0].frequencyHz, 2000);
  // An exact length, so in the fake only the delay may move the clock between on and off.
  EXPECT_EQ(platform::fake::Tones()[0].endMicros - platform::fake::Tones()[0].startMicros, 100000u);
}

}  // namespace
