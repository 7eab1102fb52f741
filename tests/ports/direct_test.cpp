/*
 * Runs the port layer with LPT_ACCESS=direct against the fake kernel and checks which calls it
 * makes and in what order. The DirectTest cases set up ids, environment and errors first, then
 * call RunSetUp, then compare the log, and some go on to read or write registers. The log is
 * shared by the whole case, so it is cleared wherever a later comparison must see only new calls.
 * The identity table at the end needs no kernel: it feeds ChooseIdentity directly.
 */
#include <cerrno>
#include <cstdlib>

#include "platform/portaccess.h"
#include "platform/portio.h"
#include "platform/posix/ports.h"
#include "platform/posix/privileges.h"
#include "tests/ports/fakekernel.h"

namespace {

using Lines = std::vector<std::string>;
using platform::posix::ports::privileges::Identity;

class DirectTest : public fakekernel::KernelTest {
 protected:
  void SetUp() override {
    // The base goes first: it makes the folder AddParport writes into, and it unsets LPT_ACCESS,
    // which would undo the setenv below.
    KernelTest::SetUp();
    // The files hold decimal text: 888 is 0x378 and 632 is 0x278, the bases seen in the expected
    // ioperm lines.
    AddParport(0, "888\t1912\n");
    AddParport(1, "632\t-1\n");
    setenv("LPT_ACCESS", "direct", 1);
  }

  // Must run before RunSetUp. The gid differs from the uid so that a mix-up of the two would show
  // in the log.
  static void RunAsSudo() {
    fakekernel::Kernel& kernel = fakekernel::Current();
    kernel.uid = kernel.euid = 0;
    kernel.gid = 0;
    setenv("SUDO_UID", "1000", 1);
    setenv("SUDO_GID", "1001", 1);
  }
};

TEST_F(DirectTest, GrantsTheRegistersThenGivesUpRootBeforeAnyAccess) {
  RunAsSudo();
  std::string message;
  int exitCode = 0;
  ASSERT_TRUE(RunSetUp(message, exitCode)) << message;
  // Both grants come while the process is still root, since ioperm needs it. The groups change
  // before the user, because a process that has left uid 0 may no longer set them.
  EXPECT_EQ(Log(), (Lines{"ioperm 378 3 1", "ioperm 278 3 1", "setgroups 1000 1001", "setresgid 1001 1001 1001",
                          "setresuid 1000 1000 1000"}));
  ClearLog();
  fakekernel::Current().statusValue = 0x87;
  EXPECT_EQ(platform::PortRead(0x379), 0x87);
  platform::PortWrite(0x37A, 0xE4);  // direct I/O reaches every control bit
  platform::PortWrite(0x278, 0x01);
  platform::PortWrite(0x279, 0x01);   // status takes no writes
  EXPECT_EQ(platform::PortRead(0x37B), 0xFF);  // never granted: no in instruction
  // No port has this base, so this write vanishes too: of six accesses, three reach the log.
  platform::PortWrite(0x3BC, 0x01);
  EXPECT_EQ(Log(), (Lines{"inb 379", "outb 37A E4", "outb 278 01"}));
  EXPECT_EQ(platform::posix::ports::Active().limits, 0);
  EXPECT_TRUE(platform::ControlReadsRegister());
}

TEST_F(DirectTest, RefusedIopermEndsWithTheCauseAndTheFix) {
  struct Case {
    const char* what;
    bool root;
    int error;
    int exitCode;
    const char* hint;
  };
  const Case cases[] = {
      {"a user", false, EPERM, 10, "LPT_ACCESS=direct: port 0378H needs root: run it with sudo"},
      {"root under kernel lockdown", true, EPERM, 10, "even to root (kernel lockdown?): use ppdev (unset LPT_ACCESS)"},
      {"odd error", true, EINVAL, 13, "ioperm for port 0378H failed: Invalid argument: use ppdev (unset LPT_ACCESS)"},
  };
  // The rows share one fixture, so each sets the uid and overwrites the error that the row before
  // left.
  for (const Case& c : cases) {
    fakekernel::Kernel& kernel = fakekernel::Current();
    kernel.uid = kernel.euid = c.root ? 0 : 1000;
    kernel.iopermErrors[0x378] = c.error;
    ClearLog();
    std::string message;
    int exitCode = 0;
    EXPECT_FALSE(RunSetUp(message, exitCode)) << c.what;
    EXPECT_EQ(exitCode, c.exitCode) << c.what;
    EXPECT_NE(message.find(c.hint), std::string::npos) << c.what << ": " << message;
    // The single line also shows that setup stops at the first refusal and does not try 278.
    EXPECT_EQ(Log(), (Lines{"ioperm 378 3 1"})) << c.what << ": root stays until the program ends";
    // The fake status is 0x7F by default, so 0xFF cannot have come from an inb.
    EXPECT_EQ(platform::PortRead(0x379), 0xFF) << c.what;
  }
}

TEST_F(DirectTest, RootThatCannotBeGivenUpStopsTheProgram) {
  RunAsSudo();
  // The fake logs the call and then fails it, so the ids stay 0 after both ioperm grants have
  // succeeded.
  fakekernel::Current().setresuidError = EPERM;
  std::string message;
  int exitCode = 0;
  EXPECT_FALSE(RunSetUp(message, exitCode));
  EXPECT_EQ(exitCode, 13);
  EXPECT_NE(message.find("LPT_ACCESS=direct: cannot give up root (to user 1000): Operation not permitted: it does not "
                         "go on as root"),
            std::string::npos)
      << message;
  ClearLog();
  // Although the registers were granted, a failed setup must leave them unreachable: no inb is
  // logged.
  EXPECT_EQ(platform::PortRead(0x379), 0xFF);
  EXPECT_TRUE(Log().empty());
}

// The fake kernel starts with uid 1000 and its ioperm does not check for root, so setup succeeds
// and no set*id call may follow.
TEST_F(DirectTest, WithoutRootThereIsNothingToGiveUp) {
  std::string message;
  int exitCode = 0;
  ASSERT_TRUE(RunSetUp(message, exitCode)) << message;
  EXPECT_EQ(Log(), (Lines{"ioperm 378 3 1", "ioperm 278 3 1"}));
}

TEST_F(DirectTest, RootLoginWithoutAUserBecomesNobody) {
  fakekernel::Kernel& kernel = fakekernel::Current();
  kernel.uid = kernel.euid = 0;
  setenv("LPT_DRIVE_C", "/", 1);  // root's own folder
  std::string message;
  int exitCode = 0;
  ASSERT_TRUE(RunSetUp(message, exitCode)) << message;
  // The fixture does not clear this variable, so the test does it before the next one runs.
  unsetenv("LPT_DRIVE_C");
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 5u);
  // The ids of nobody depend on the host, so only the call and its not being root are checked.
  EXPECT_EQ(log[4].rfind("setresuid ", 0), 0u) << log[4];
  EXPECT_NE(log[4], "setresuid 0 0 0");
}

TEST(IdentityTest, PicksTheUserBehindRoot) {
  struct Case {
    const char* what;
    uid_t realUid;
    const char* sudoUid;
    const char* sudoGid;
    bool driveOwnerKnown;
    uid_t driveOwner;
    bool aUser;
    Identity expected;
  };
  // The rows fix the precedence: a real uid other than 0 wins, then a valid nonzero SUDO_UID, then
  // a drive owner other than root, and last nobody with a false result. A missing SUDO_GID keeps
  // the sudo user but takes nobody's group, giving 1000 and 65534.
  const Case cases[] = {
      {"sudo", 0, "1000", "1001", true, 0, true, {1000, 1001}},
      {"sudo without gid", 0, "1000", nullptr, true, 0, true, {1000, 65534}},
      {"setuid binary ignores SUDO_*", 1002, "0", "0", true, 0, true, {1002, 1002}},
      {"setuid binary, spoofed sudo user", 1002, "1000", "1000", false, 0, true, {1002, 1002}},
      {"SUDO_UID=0 is no user", 0, "0", "0", true, 1000, true, {1000, 1000}},
      {"bad SUDO_UID", 0, "12ab", "1", false, 0, false, {65534, 65534}},
      {"root login, drive C: of a user", 0, nullptr, nullptr, true, 1000, true, {1000, 1000}},
      {"root login, drive C: of root", 0, nullptr, nullptr, true, 0, false, {65534, 65534}},
  };
  for (const Case& c : cases) {
    platform::posix::ports::privileges::Start start;
    start.realUid = c.realUid;
    start.realGid = c.realUid;
    start.sudoUid = c.sudoUid;
    start.sudoGid = c.sudoGid;
    start.driveOwnerKnown = c.driveOwnerKnown;
    start.driveOwner = {c.driveOwner, c.driveOwner};
    start.nobody = {65534, 65534};
    Identity chosen;
    EXPECT_EQ(platform::posix::ports::privileges::ChooseIdentity(start, chosen), c.aUser) << c.what;
    EXPECT_EQ(chosen.uid, c.expected.uid) << c.what;
    EXPECT_EQ(chosen.gid, c.expected.gid) << c.what;
  }
}

}  // namespace
