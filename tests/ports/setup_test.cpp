#include <cstdlib>

#include "bench/bench.h"
#include "platform/portio.h"
#include "platform/posix/ports.h"
#include "tests/ports/fakekernel.h"

namespace {

using SetUpTest = fakekernel::KernelTest;

TEST_F(SetUpTest, BadSettingsEndWithCodeTwoBeforeAnyDeviceIsTouched) {
  struct Case {
    const char* access;
    const char* bench;
    const char* message;
  };
  const Case cases[] = {
      {"bogus", nullptr, "LPT_ACCESS=bogus is unknown: use ppdev or direct"},
      {"Direct", "ports=378", "LPT_ACCESS=Direct is unknown"},
      {nullptr, "foo=1", "LPT_BENCH: 'foo' is an unknown setting"},
      {nullptr, "control=/nonexistent/fifo", "control=/nonexistent/fifo"},
  };
  AddParport(0, "888\t1912\n");
  for (const Case& c : cases) {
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
  EXPECT_EQ(platform::PortRead(0x279), 0x8F);
  EXPECT_TRUE(Log().empty()) << "no real port is touched";
}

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
