/*
 * Checks how set-up acts on LPT_ACCESS, LPT_BENCH and LPT_TRACE, which it takes from the
 * environment. Tests set the variables, call RunSetUp, and then look at the message, the exit
 * code, the active backend and the log of the fake kernel; an empty log shows that no real port
 * was touched. The environment belongs to the whole process, so a variable has to be set or
 * removed before each RunSetUp that depends on it.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "platform/portio.h"
#include "platform/posix/ports.h"
#include "tests/ports/fakekernel.h"

namespace {

using SetUpTest = fakekernel::KernelTest;

TEST_F(SetUpTest, BadSettingsEndWithCodeTwoBeforeAnyDeviceIsTouched) {
  // A null access or bench means that the variable is not set at all.
  struct Case {
    const char* access;
    const char* bench;
    const char* message;
  };
  // "Direct" shows that case matters, and that a bench setting beside it does not excuse a wrong
  // LPT_ACCESS. The gpio row holds for a build without GPIO access.
  const Case cases[] = {
      {"bogus", nullptr, "LPT_ACCESS=bogus is unknown: use ppdev, direct or gpio"},
      {"gpio", nullptr, "LPT_ACCESS=gpio: this build has no GPIO access (it was built without libgpiod-dev)"},
      {"Direct", "ports=378", "LPT_ACCESS=Direct is unknown"},
      {nullptr, "foo=1", "LPT_BENCH: 'foo' is an unknown setting"},
      {nullptr, "control=/nonexistent/fifo", "control=/nonexistent/fifo"},
  };
  // With a port listed there is something to open, so the empty log proves that the settings are
  // checked first.
  AddParport(0, "888\t1912\n");
  for (const Case& c : cases) {
    // Each round sets or removes both variables, so nothing is left from the row before.
    c.access ? setenv("LPT_ACCESS", c.access, 1) : unsetenv("LPT_ACCESS");
    c.bench ? setenv("LPT_BENCH", c.bench, 1) : unsetenv("LPT_BENCH");
    std::string message;
    int exitCode = 0;
    EXPECT_FALSE(RunSetUp(message, exitCode)) << c.message;
    EXPECT_EQ(exitCode, 2) << c.message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_TRUE(Log().empty()) << c.message;
  }
}

// The bench wins over both LPT_ACCESS=direct and the port the kernel lists. Its addresses are
// hexadecimal, and an entry of 0 still counts: two ports, the second with base 0.
TEST_F(SetUpTest, BenchStandsInForTheHardware) {
  AddParport(0, "888\t1912\n");
  setenv("LPT_BENCH", "ports=278,0,plug=loopback", 1);
  setenv("LPT_ACCESS", "direct", 1);
  std::string message;
  int exitCode = 0;
  ASSERT_TRUE(RunSetUp(message, exitCode)) << message;
  EXPECT_EQ(&platform::posix::ports::Active(), &bench::kPortBackend);
  EXPECT_EQ(platform::posix::ports::Count(), 2);
  EXPECT_EQ(platform::posix::ports::Base(1), 0x278);
  EXPECT_EQ(platform::posix::ports::Base(2), 0);
  platform::PortWrite(0x278, 0x01);
  // The answer comes from the simulated plug: the fake kernel's status would be 7Fh.
  EXPECT_EQ(platform::PortRead(0x279), 0x8F);
  EXPECT_TRUE(Log().empty()) << "no real port is touched";
}

// No parport is added, and set-up still succeeds, also with an empty LPT_ACCESS. Reads then give
// FFh without a kernel call, and the bench does not step in.
TEST_F(SetUpTest, PcWithoutPortsIsNoFailure) {
  for (const char* access : {"", "ppdev", "direct"}) {
    setenv("LPT_ACCESS", access, 1);
    std::string message;
    int exitCode = 0;
    EXPECT_TRUE(RunSetUp(message, exitCode)) << access << ": " << message;
    EXPECT_EQ(platform::posix::ports::Count(), 0);
    EXPECT_NE(&platform::posix::ports::Active(), &bench::kPortBackend);
    EXPECT_EQ(platform::PortRead(0x379), 0xFF);
    EXPECT_TRUE(Log().empty()) << access;
  }
}

}  // namespace

namespace {

using Lines = std::vector<std::string>;

// LPT_TRACE on a real port: the file is made after the claim, every access
// still reaches the kernel as before, and the release closes the trace.
class TracedSetUpTest : public fakekernel::KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    AddParport(0, "888\t1912\n");
    setenv("LPT_ACCESS", "ppdev", 1);
    unsetenv("LPT_BENCH");
  }
  void TearDown() override {
    // Covers a test that a failed ASSERT ends before its own release; after that release it makes
    // no further calls.
    platform::posix::ports::Release();
    unsetenv("LPT_TRACE");
    KernelTest::TearDown();
  }
  // The process id keeps test processes that run side by side from writing the same file.
  std::string trace = testing::TempDir() + "setup_test-" + std::to_string(getpid()) + ".vcd";
};

TEST_F(TracedSetUpTest, ATracedPortIsReachedAsAnUntracedOne) {
  setenv("LPT_TRACE", trace.c_str(), 1);
  std::string message;
  int exitCode = 0;
  ASSERT_TRUE(RunSetUp(message, exitCode)) << message;
  // The traced port still shows the name and the limits of the access beneath it, so callers
  // cannot tell the difference.
  EXPECT_STREQ(platform::posix::ports::Active().name, "ppdev");
  EXPECT_EQ(platform::posix::ports::Active().limits & platform::kPortControlReadIsCopy,
            platform::kPortControlReadIsCopy);
  ClearLog();
  platform::PortWrite(0x378, 0x55);
  EXPECT_EQ(platform::PortRead(0x379), 0x7F);
  EXPECT_EQ(Log(), (Lines{"ioctl 3 PPWDATA 55", "ioctl 3 PPRSTATUS"}));
  // The file is read only after the release, which writes its end and closes it.
  platform::posix::ports::Release();
  std::ifstream in(trace);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("$comment ports LPT1 378h by ppdev $end"), std::string::npos) << text;
  // Each line is a value and the sign of its line, D0 first: 55h is 01010101b, so D0 (") is 1, D1
  // (#) is 0, and so on up to D7 ()) with 0.
  EXPECT_NE(text.find("\n1\"\n0#\n1$\n0%\n1&\n0'\n1(\n0)\n"), std::string::npos) << "D7..D0 = 55h";
  // The search starts before the final newline and so finds the start of the last line; # opens a
  // time stamp in a VCD file.
  EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1, 1), "#") << "closed by a stamp";
  std::remove(trace.c_str());
}

// The trace file is made after the claim, so here, unlike with the other bad settings, the log is
// not empty: the port is claimed and then released before set-up ends with code 2.
TEST_F(TracedSetUpTest, ATraceThatCannotBeWrittenLetsThePortGo) {
  setenv("LPT_TRACE", "/nonexistent-folder/t.vcd", 1);
  std::string message;
  int exitCode = 0;
  EXPECT_FALSE(RunSetUp(message, exitCode));
  EXPECT_EQ(exitCode, 2);
  EXPECT_EQ(message,
            "LPT_TRACE=/nonexistent-folder/t.vcd: the trace file cannot be written: No such file or directory");
  EXPECT_EQ(Log(), (Lines{"open /dev/parport0", "ioctl 3 PPEXCL", "ioctl 3 PPCLAIM", "ioctl 3 PPRELEASE", "close 3"}));
  EXPECT_STREQ(platform::posix::ports::Active().name, "none");
}

}  // namespace
