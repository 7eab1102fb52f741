/*
 * Checks the bench's text commands two ways: handed straight to bench::Command, and written into a
 * FIFO that the bench reads as a program would be running. The FIFO tests work on two clocks:
 * lines arrive in real time, while pulses and register accesses run on the fake's virtual time. So
 * a FIFO test sends, waits for the line count to rise, moves virtual time if it needs to, and then
 * touches a register before it looks at the result.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench/control.h"
#include "tests/bench/bench_fixture.h"

namespace benchtest {
namespace {

using CommandTest = BenchTest;

TEST_F(CommandTest, GoodCommandsAreTaken) {
  // The strikes sit on the limits: strength 0 and 127, length 1 and 60000 ms. Upper case, stray
  // blanks and tabs, empty lines and # lines must be accepted as well.
  for (const char* line : {"strike 42", "strike 0 1", "strike 127 60000", "STRIKE 5", "  error \t high ",
                           "error low", "device 0 ff", "device 13 00", "device 5 none", "", "   ",
                           "# a comment"}) {
    char message[200] = {};
    EXPECT_TRUE(bench::Command(line, message, sizeof message)) << line << ": " << message;
  }
}

// Hex bytes are often copied from code with their prefix.
TEST_F(CommandTest, HexBytesMayCarryA0xPrefix) {
  Command("device 3 0x5A");
  Select(3);
  EXPECT_EQ(ReadByte(), 0x5A);
  // No new Select comes before the second read: a changed byte must show on the line that is
  // already selected.
  Command("device 3 0XA5");
  EXPECT_EQ(ReadByte(), 0xA5);
  // The status command is refused unless the plug is none. 80 then reads as 87 because bits 2..0
  // are the port's own.
  Configure("plug=none");
  Command("status 0x80");
  EXPECT_EQ(bench::Read(kStatus), 0x87);
}

// One refused line: plug completes "plug=", and message is a fragment that must occur in the
// reply, not the whole text.
struct BadCommand {
  const char* plug;
  const char* line;
  const char* message;
};

TEST_F(CommandTest, BadCommandsAreRefusedAndChangeNothing) {
  const BadCommand cases[] = {
      {"board", "strike", "strike STRENGTH [MS]"},
      {"board", "strike 128", "STRENGTH 0..127"},
      {"board", "strike -1", "STRENGTH 0..127"},
      {"board", "strike x", "STRENGTH 0..127"},
      {"board", "strike 5 0", "MS must be 1..60000"},
      {"board", "strike 5 60001", "MS must be 1..60000"},
      {"board", "strike 5 2 1", "strike STRENGTH [MS]"},
      {"board", "error", "error high or error low"},
      {"board", "error maybe", "error high or error low"},
      {"board", "device 14 00", "line 14 is the receiver's"},
      {"board", "device 15 00", "SEL 0..13"},
      {"board", "device 3", "SEL 0..13"},
      {"board", "device 3 100", "BYTE must be hex"},
      {"board", "device 3 zz", "BYTE must be hex"},
      {"board", "device 3 0x", "BYTE must be hex"},
      {"board", "device 3 0x100", "BYTE must be hex"},
      {"board", "device 3 x5A", "BYTE must be hex"},
      {"board", "device 0x3 5A", "SEL 0..13"},
      {"board", "strike 0x10", "STRENGTH 0..127"},
      {"board", "status 7F", "needs plug=none"},
      {"board", "frobnicate", "unknown command"},
      {"board", "strike 1 2 3 4 5", "too many words"},
      {"none", "strike 5", "needs plug=board"},
      {"loopback", "error high", "needs plug=board"},
      {"none", "device 3 5A", "needs plug=board"},
      {"none", "status 7G", "status BYTE"},
      {"none", "status", "status BYTE"},
      {"none", "status 0x", "status BYTE"},
      {"none", "status 0X1FF", "status BYTE"},
  };
  for (const BadCommand& c : cases) {
    Configure(std::string("plug=") + c.plug);
    char message[200] = {};
    EXPECT_FALSE(bench::Command(c.line, message, sizeof message)) << c.line;
    EXPECT_NE(std::string(message).find(c.message), std::string::npos) << c.line << " gave: " << message;
    EXPECT_NE(std::string(message).find(c.line), std::string::npos) << "names the line: " << message;
    EXPECT_EQ(bench::EventsRaised(), 0u) << c.line;
    // With no plug the Error input floats high, so its bit reads 08; on the board and the loopback
    // plug it rests low. An "error high" wrongly obeyed would show here. The std::string makes
    // this a comparison of text, not of pointers.
    EXPECT_EQ(bench::Read(kStatus) & kErrorStatusBit, c.plug == std::string("none") ? kErrorStatusBit : 0)
        << c.line;
  }
}

class FifoTest : public BenchTest {
 protected:
  // The order matters: the FIFO must exist before StartControl, which refuses a missing path, and
  // the bench must be reading before the writer opens.
  void SetUp() override {
    BenchTest::SetUp();
    char pattern[] = "/tmp/benchfifo.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/control";
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    Configure("control=" + path_);
    char message[200] = {};
    ASSERT_TRUE(bench::StartControl(message, sizeof message)) << message;
    // A non-blocking open for writing fails when nobody has the FIFO open for reading, so success
    // also shows that StartControl opened its end.
    writer_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer_, 0);
  }

  void TearDown() override {
    // writer_ is -1 when a test has closed it itself or SetUp stopped early.
    if (writer_ >= 0) close(writer_);
    BenchTest::TearDown();
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }

  void Send(const std::string& text) {
    // The descriptor does not block, so a full FIFO fails the test here instead of hanging it.
    ASSERT_EQ(write(writer_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // Waits (in real time, at most 5 s) until the FIFO's reader has taken
  // `lines` lines in all; the virtual clock stands still meanwhile.
  static void AwaitLines(uint32_t lines) {
    // The count runs from the start of the test, so a second line is awaited as 2, not as 1 more.
    for (int i = 0; i < 5000 && bench::control::LinesArrived() < lines; ++i) usleep(1000);
    ASSERT_GE(bench::control::LinesArrived(), lines);
  }

  // Arrival alone changes no line level; a command takes effect at a register access. The status
  // value read here is dropped.
  static void NextAccess() {
    platform::fake::Advance(1000);
    bench::Read(kStatus);
  }

  std::string dir_;
  std::string path_;
  int writer_ = -1;
};

// A command has the moment it came, however long until the next register
// access: a strike made while the program rests or sits in a dialog rises
// and falls then, and a program that did not look missed it.
TEST_F(FifoTest, CommandsHappenAtTheMomentTheyCame) {
  platform::fake::Advance(50000);
  const uint64_t sent = platform::fake::Now();
  Send("strike 42 5\n");
  AwaitLines(1);
  platform::fake::Advance(200000);  // a rest: no access
  // This read is the first access since the strike, 200 ms after it was sent and 195 ms after its
  // 5 ms pulse ended. It must enter the pulse with its past times and still find Error low.
  EXPECT_FALSE(ErrorHigh()) << "over long before this access";
  bench::EventRecord event;
  ASSERT_TRUE(bench::EventAt(0, event));
  EXPECT_EQ(event.startMicros, sent);
  EXPECT_EQ(event.endMicros, sent + 5000);
  EXPECT_FALSE(event.seen);
  Select(3);
  Send("device 3 5A\n");
  AwaitLines(2);
  EXPECT_EQ(ReadByte(), 0x5A) << "at the next access";
}

TEST_F(FifoTest, LinesMayComeInPiecesWithCrLfOrWithoutAnEnd) {
  Select(14);
  Send("stri");
  // Real time, so that the reader can take "stri" by itself before the rest comes.
  usleep(20000);
  Send("ke 9\r\n");
  AwaitLines(1);
  platform::fake::Advance(3000);
  EXPECT_EQ(ReadByte(), 9);
  EXPECT_EQ(bench::EventsRaised(), 1u);
  Send("error high");
  // Closing is what ends the unfinished line, so it must come before the wait. Setting writer_ to
  // -1 keeps TearDown from closing the descriptor again.
  close(writer_);
  writer_ = -1;
  AwaitLines(2);
  NextAccess();
  EXPECT_TRUE(ErrorHigh()) << "the last line counts when the writer leaves";
  // The next writer is heard as the first was.
  writer_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer_, 0);
  Send("error low\n");
  AwaitLines(3);
  NextAccess();
  EXPECT_FALSE(ErrorHigh());
}

TEST_F(FifoTest, BadAndOverlongLinesAreReportedAndSkipped) {
  testing::internal::CaptureStderr();
  // Six lines in one write, the overlong ones counted too. Good commands follow each overlong
  // line, to show that reading picks up again at the next line's start.
  Send("bogus\nstrike 500\n" + std::string(300, 'x') + "\ndevice 3 5A\n" + std::string(2000, 'y') +
       "\nerror high\n");
  AwaitLines(6);
  NextAccess();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("'bogus': unknown command"), std::string::npos) << errors;
  EXPECT_NE(errors.find("'strike 500'"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("xxxx"), std::string::npos) << "an overlong line is not echoed";
  size_t overlong = 0;
  // Counts the reports, one for each overlong line; the 2000 characters must not be split into
  // several.
  for (size_t at = errors.find("longer than"); at != std::string::npos; at = errors.find("longer than", at + 1)) {
    ++overlong;
  }
  EXPECT_EQ(overlong, 2u) << errors;
  Select(3);
  EXPECT_EQ(ReadByte(), 0x5A);
  EXPECT_TRUE(ErrorHigh());
  // "strike 500" is out of range and must not be cut down to a strike that is allowed.
  EXPECT_EQ(bench::EventsRaised(), 0u);
}

// Uses no fixture, so it resets the fake first and the bench last by itself. Configure takes
// either path without complaint; the refusal comes from StartControl.
TEST(FifoStartTest, MissingOrPlainFileIsRefused) {
  platform::fake::Reset();
  char message[200] = {};
  ASSERT_TRUE(bench::Configure("control=/nonexistent/bench.fifo", message, sizeof message));
  EXPECT_FALSE(bench::StartControl(message, sizeof message));
  EXPECT_NE(std::string(message).find("/nonexistent/bench.fifo"), std::string::npos) << message;
  EXPECT_NE(std::string(message).find("mkfifo"), std::string::npos) << message;

  char pattern[] = "/tmp/benchfile.XXXXXX";
  const int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  // Just the plain file's path is needed, so the descriptor can go at once.
  close(fd);
  ASSERT_TRUE(bench::Configure((std::string("control=") + pattern).c_str(), message, sizeof message));
  EXPECT_FALSE(bench::StartControl(message, sizeof message));
  EXPECT_NE(std::string(message).find("is not a FIFO"), std::string::npos) << message;
  unlink(pattern);
  bench::Reset();
}

}  // namespace
}  // namespace benchtest
