/*
 * Runs the port set-up against a fake kernel and compares the calls it logs, line by line, with
 * those the ppdev driver should get. Most tests let RunSetUp claim the ports the fixture lists,
 * then go through platform::PortWrite and PortRead with plain register addresses and look at the
 * log or at the fake driver's own state. That state, fakekernel::Current(), is shared by set-up,
 * accesses and checks, so errors and ids are put there before the call they should affect. The 3
 * and 4 in the expected lines are file descriptors in the order of the opens.
 */
#include <cerrno>
#include <cstdlib>

#include "platform/portaccess.h"
#include "platform/portio.h"
#include "platform/posix/ports.h"
#include "tests/ports/fakekernel.h"

namespace {

using Lines = std::vector<std::string>;

// Lists two ports for every test here. The base-addr numbers are decimal: 888 is 378h and 632 is
// 278h, so parport0 becomes port 1 and parport1 port 2.
class PpdevTest : public fakekernel::KernelTest {
 protected:
  void SetUp() override {
    // An override replaces the base set-up, so it has to be called, and before ports are added to
    // what it prepares.
    KernelTest::SetUp();
    AddParport(0, "888\t1912\n");
    AddParport(1, "632\t-1\n");
  }
};

// Nine accesses give seven calls: the first control write makes two, one for the direction and one
// for the bits, and three accesses reach no port register that the driver serves.
TEST_F(PpdevTest, ClaimsEveryPortExclusivelyAndMakesOneIoctlPerAccess) {
  std::string message;
  int exitCode = 0;
  ASSERT_TRUE(RunSetUp(message, exitCode)) << message;
  EXPECT_EQ(Log(), (Lines{"open /dev/parport0", "ioctl 3 PPEXCL", "ioctl 3 PPCLAIM", "open /dev/parport1",
                          "ioctl 4 PPEXCL", "ioctl 4 PPCLAIM"}));
  EXPECT_EQ(platform::posix::ports::Count(), 2);
  EXPECT_EQ(platform::posix::ports::Base(1), 0x378);
  EXPECT_EQ(platform::posix::ports::Base(2), 0x278);
  ClearLog();

  fakekernel::Current().statusValue = 0x5F;
  platform::PortWrite(0x37A, 0x0C);
  platform::PortWrite(0x378, 0x55);
  EXPECT_EQ(platform::PortRead(0x379), 0x5F);
  EXPECT_EQ(platform::PortRead(0x378), 0x55);
  EXPECT_EQ(platform::PortRead(0x37A), 0x0C);
  platform::PortWrite(0x279, 0x00);  // status takes no writes
  platform::PortWrite(0x278, 0xAA);
  // 37Bh lies past the three registers at 378h to 37Ah, so the read gives FFh without a call; the
  // write to 3BCh below belongs to no claimed port and is dropped.
  EXPECT_EQ(platform::PortRead(0x37B), 0xFF);
  platform::PortWrite(0x3BC, 0x01);
  EXPECT_EQ(Log(), (Lines{"ioctl 3 PPDATADIR 0", "ioctl 3 PPWCONTROL 0C", "ioctl 3 PPWDATA 55", "ioctl 3 PPRSTATUS",
                          "ioctl 3 PPRDATA", "ioctl 3 PPRCONTROL", "ioctl 4 PPWDATA AA"}));
  ClearLog();

  platform::posix::ports::Release();
  // The second release must add nothing to the log: a descriptor closed twice could by then belong
  // to something else.
  platform::posix::ports::Release();
  EXPECT_EQ(Log(), (Lines{"ioctl 3 PPRELEASE", "close 3", "ioctl 4 PPRELEASE", "close 4"}));
}

// Bit 5 of a control write (data lines as input) goes to PPDATADIR and only
// bits 0..3 to PPWCONTROL, so the port behaves as under direct access: after
// the start-up's control FFh and the program's first control 00h, the data
// byte is on the lines again.
TEST_F(PpdevTest, ControlWritesTurnTheDataLinesAsUnderDirectAccess) {
  // The calls are those of the control writes alone; the loop appends the lines of the data write
  // and read that follow in each case.
  struct Case {
    const char* what;
    std::vector<uint8_t> controlWrites;
    bool reversed;
    Lines calls;
  };
  // FFh has bit 5 set, so the direction goes to 1 and FFh & 0Fh = 0Fh is written; 00h turns it
  // back. 2Ch and 24h both have bit 5 set, so the second needs no direction call. 1Fh loses bit 4
  // and arrives as 0Fh.
  const Case cases[] = {
      {"start-up, then the program's first write",
       {0xFF, 0x00},
       false,
       {"ioctl 3 PPDATADIR 1", "ioctl 3 PPWCONTROL 0F", "ioctl 3 PPDATADIR 0", "ioctl 3 PPWCONTROL 00"}},
      {"input stays input without more calls",
       {0x2C, 0x24},
       true,
       {"ioctl 3 PPDATADIR 1", "ioctl 3 PPWCONTROL 0C", "ioctl 3 PPWCONTROL 04"}},
      {"interrupt enable is the driver's alone", {0x1F}, false, {"ioctl 3 PPDATADIR 0", "ioctl 3 PPWCONTROL 0F"}},
  };
  for (const Case& c : cases) {
    std::string message;
    int exitCode = 0;
    ASSERT_TRUE(RunSetUp(message, exitCode)) << message;
    ClearLog();
    fakekernel::Current().ports[3].inputLines = 0xFF;  // nothing drives the pins from outside
    for (const uint8_t control : c.controlWrites) platform::PortWrite(0x37A, control);
    platform::PortWrite(0x378, 0xC0);
    EXPECT_EQ(fakekernel::Current().ports[3].dataReversed, c.reversed) << c.what;
    // With the lines as input a read gives the pins, FFh, and not the C0h just latched; with the
    // lines driven it gives C0h back.
    EXPECT_EQ(platform::PortRead(0x378), c.reversed ? 0xFF : 0xC0) << c.what;
    Lines expected = c.calls;
    expected.insert(expected.end(), {"ioctl 3 PPWDATA C0", "ioctl 3 PPRDATA"});
    EXPECT_EQ(Log(), expected) << c.what;
    platform::posix::ports::Release();
  }
}

// A direction call the driver refused is made again at the next control
// write: taken as done, the lines could stay turned for the whole run.
TEST_F(PpdevTest, RefusedDirectionCallIsMadeAgain) {
  std::string message;
  int exitCode = 0;
  ASSERT_TRUE(RunSetUp(message, exitCode)) << message;
  fakekernel::Kernel& kernel = fakekernel::Current();
  platform::PortWrite(0x37A, 0x2C);
  kernel.ioctlErrors["PPDATADIR"] = EIO;
  // Bit 5 goes from 1 to 0 here, but the driver refuses the call, so the lines stay turned.
  platform::PortWrite(0x37A, 0x0C);
  kernel.ioctlErrors.clear();
  ClearLog();
  // The same value once more: if the refused direction had been remembered as set, only PPWCONTROL
  // would be logged.
  platform::PortWrite(0x37A, 0x0C);
  EXPECT_EQ(Log(), (Lines{"ioctl 3 PPDATADIR 0", "ioctl 3 PPWCONTROL 0C"}));
  EXPECT_FALSE(kernel.ports[3].dataReversed);
}

// Control reads give the driver's copy of bits 0..3, so portcheck says its
// control check saw no more than that.
TEST_F(PpdevTest, ControlReadsAreTheDriversCopy) {
  std::string message;
  int exitCode = 0;
  ASSERT_TRUE(RunSetUp(message, exitCode)) << message;
  // 3Fh & 0Fh = 0Fh: bits 4 and 5 do not come back in the read.
  platform::PortWrite(0x37A, 0x3F);
  EXPECT_EQ(platform::PortRead(0x37A), 0x0F);
  EXPECT_FALSE(platform::ControlReadsRegister());
}

// Root goes only after the last claim, as opening the devices may need it. Groups change before
// the user, because a process that is no longer root may not change them. Real, effective and
// saved ids are all set, so root cannot be taken back.
TEST_F(PpdevTest, RootUnderSudoIsGivenUpOnceThePortsAreClaimed) {
  fakekernel::Kernel& kernel = fakekernel::Current();
  kernel.uid = kernel.euid = 0;
  setenv("SUDO_UID", "1000", 1);
  setenv("SUDO_GID", "1000", 1);
  std::string message;
  int exitCode = 0;
  ASSERT_TRUE(RunSetUp(message, exitCode)) << message;
  EXPECT_EQ(Log(), (Lines{"open /dev/parport0", "ioctl 3 PPEXCL", "ioctl 3 PPCLAIM", "open /dev/parport1",
                          "ioctl 4 PPEXCL", "ioctl 4 PPCLAIM", "setgroups 1000 1000", "setresgid 1000 1000 1000",
                          "setresuid 1000 1000 1000"}));
}

// The program must not run on as root when the change of user fails, so set-up undoes its claims
// and ends with code 13.
TEST_F(PpdevTest, RootThatCannotBeGivenUpLetsThePortsGoAndStops) {
  fakekernel::Kernel& kernel = fakekernel::Current();
  kernel.uid = kernel.euid = 0;
  kernel.setresuidError = EAGAIN;
  setenv("SUDO_UID", "1000", 1);
  setenv("SUDO_GID", "1000", 1);
  std::string message;
  int exitCode = 0;
  EXPECT_FALSE(RunSetUp(message, exitCode));
  EXPECT_EQ(exitCode, 13);
  EXPECT_EQ(message, "ppdev: cannot give up root (to user 1000): Resource temporarily unavailable: ppdev needs no "
                     "root: run it without sudo as a member of group lp");
  const Lines log = Log();
  ASSERT_GE(log.size(), 4u);
  // Only the last four lines are compared, which leaves open what was logged between the claims
  // and the release.
  EXPECT_EQ(Lines(log.end() - 4, log.end()), (Lines{"ioctl 3 PPRELEASE", "close 3", "ioctl 4 PPRELEASE", "close 4"}));
  EXPECT_EQ(platform::posix::ports::Count(), 0);
}

// No SUDO_UID is set here, so there is no user to change to: the log ends with the last claim and
// the effective id stays 0.
TEST_F(PpdevTest, RootLoginWithoutAUserKeepsRoot) {
  fakekernel::Kernel& kernel = fakekernel::Current();
  kernel.uid = kernel.euid = 0;
  setenv("LPT_DRIVE_C", "/", 1);
  std::string message;
  int exitCode = 0;
  ASSERT_TRUE(RunSetUp(message, exitCode)) << message;
  unsetenv("LPT_DRIVE_C");
  EXPECT_EQ(Log(), (Lines{"open /dev/parport0", "ioctl 3 PPEXCL", "ioctl 3 PPCLAIM", "open /dev/parport1",
                          "ioctl 4 PPEXCL", "ioctl 4 PPCLAIM"}));
  EXPECT_EQ(kernel.euid, 0u);
}

// A case sets either openPath or ioctl and leaves the other null. The hint is only a part of the
// message.
struct FailureCase {
  const char* what;
  const char* openPath;  // open of this path fails...
  int openError;
  const char* ioctl;  // ...or this ioctl
  int ioctlError;
  int exitCode;
  const char* hint;
};

TEST_F(PpdevTest, RefusedOpenOrClaimEndsWithTheDeviceAndTheFix) {
  // The exit code groups the errors: 10 for a refused permission (EACCES, EPERM), 11 for a port in
  // use (EBUSY, ENXIO), 12 for a missing device or driver (ENOENT, ENODEV), 13 for anything else.
  // Cases on parport1 fail after parport0 was opened, so they also check that the first port is
  // let go.
  const FailureCase cases[] = {
      {"no permission", "/dev/parport0", EACCES, nullptr, 0, 10, "/dev/parport0: permission denied: join group lp"},
      {"device policy", "/dev/parport0", EPERM, nullptr, 0, 10, "/dev/parport0: not permitted by the device policy: a "
                                                                "unit's DeviceAllow=char-ppdev takes effect only when "
                                                                "ppdev was loaded"},
      {"no node", "/dev/parport1", ENOENT, nullptr, 0, 12, "/dev/parport1: no such device: load the ppdev module"},
      {"no driver", "/dev/parport0", ENODEV, nullptr, 0, 12, "modprobe ppdev"},
      {"odd error", "/dev/parport0", EIO, nullptr, 0, 13, "/dev/parport0: cannot open: Input/output error (the kernel"},
      {"busy node", "/dev/parport1", EBUSY, nullptr, 0, 11, "/dev/parport1: busy: another program uses the port: end"},
      {"lp holds it", nullptr, 0, "PPCLAIM", ENXIO, 11, "printer driver lp holds it (unload it: sudo modprobe -r lp)"},
      {"shared user", nullptr, 0, "PPEXCL", EBUSY, 11, "or another program uses it"},
      {"odd claim", nullptr, 0, "PPCLAIM", EIO, 13, "cannot claim the port: Input/output error (the kernel log"},
  };
  for (const FailureCase& c : cases) {
    fakekernel::Kernel& kernel = fakekernel::Current();
    // The cases share one kernel, so the errors of the round before must go first.
    kernel.openErrors.clear();
    kernel.ioctlErrors.clear();
    if (c.openPath != nullptr) kernel.openErrors[c.openPath] = c.openError;
    if (c.ioctl != nullptr) kernel.ioctlErrors[c.ioctl] = c.ioctlError;
    ClearLog();
    std::string message;
    int exitCode = 0;
    EXPECT_FALSE(RunSetUp(message, exitCode)) << c.what;
    EXPECT_EQ(exitCode, c.exitCode) << c.what;
    EXPECT_NE(message.find(c.hint), std::string::npos) << c.what << ": " << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
    // Nothing stays open or claimed after a refusal.
    const std::string failing = c.openPath != nullptr ? c.openPath : "";
    int opened = 0;
    int closed = 0;
    for (const std::string& line : Log()) {
      // A refused open is logged too but has nothing to close, so it is not counted. For "no node"
      // the open of parport0 counts, that of parport1 does not, and one close must follow.
      if (line.rfind("open ", 0) == 0 && line.substr(5) != failing) ++opened;
      if (line.rfind("close ", 0) == 0) ++closed;
    }
    EXPECT_EQ(opened, closed) << c.what;
    EXPECT_EQ(platform::posix::ports::Count(), 0) << c.what;
  }
}

}  // namespace
