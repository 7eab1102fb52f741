/*
 * Replaces the system calls of the port layer with functions that log each call, look up a planned
 * error and otherwise update a small model of the ports and user ids. KernelTest::SetUp resets
 * that model, makes a temporary system root and installs the call table; TearDown undoes this in
 * an order that keeps the fakes in place until the ports are released. The state is global, so one
 * test at a time can use it.
 */
#include "tests/ports/fakekernel.h"

#include <sys/ioctl.h>  // first: linux/ppdev.h needs its _IO macros
#include <linux/ppdev.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/posix/discovery.h"
#include "platform/posix/portcalls.h"
#include "platform/posix/ports.h"
#include "platform/hosttime.h"

namespace fakekernel {
namespace {

// The fakes are plain functions with no object to carry state, so they share these variables.
Kernel kernel;
std::string rootPath;
std::set<int> openFds;

// Pads to two digits but does not cut longer values: 1 gives "01" and 0x378 gives "378".
std::string Hex(unsigned value) {
  char text[16];
  snprintf(text, sizeof text, "%02X", value);
  return text;
}

// The names serve twice: as text in the log and as keys of ioctlErrors, so a test must spell them
// exactly this way.
std::string IoctlName(unsigned long request) {
  switch (request) {
    case PPEXCL: return "PPEXCL";
    case PPCLAIM: return "PPCLAIM";
    case PPRELEASE: return "PPRELEASE";
    case PPRSTATUS: return "PPRSTATUS";
    case PPRDATA: return "PPRDATA";
    case PPRCONTROL: return "PPRCONTROL";
    case PPWDATA: return "PPWDATA";
    case PPWCONTROL: return "PPWCONTROL";
    case PPDATADIR: return "PPDATADIR";
    default: return "ioctl?" + std::to_string(request);
  }
}

int FakeOpen(const char* path, int) {
  std::string below = path;
  // The root has a random name, so it is cut off to give log lines and error keys a test can
  // predict, beginning with "/dev/" for a device.
  if (below.rfind(rootPath, 0) == 0) below = below.substr(rootPath.size());
  kernel.log.push_back("open " + below);
  // The open is logged before this check, so a refused one shows in the log too.
  auto error = kernel.openErrors.find(below);
  if (error != kernel.openErrors.end()) {
    errno = error->second;
    return -1;
  }
  int fd = 3;  // the lowest free one, as the kernel gives it
  while (openFds.count(fd) != 0) ++fd;
  openFds.insert(fd);
  return fd;
}

int FakeClose(int fd) {
  kernel.log.push_back("close " + std::to_string(fd));
  openFds.erase(fd);
  // Forgets the port state, as the next open may hand out the same number.
  kernel.ports.erase(fd);
  return 0;
}

// What parport_pc does with the register calls. Only bits 0..3 of a control
// write reach the port; bit 5 reverses the data lines ("use data_reverse for
// this!") and a write without it does not turn them back: only PPDATADIR
// does.
void Carry(Port& port, unsigned long request, void* argument) {
  constexpr uint8_t kControlLines = 0x0F;
  constexpr uint8_t kDirection = 0x20;
  auto* byte = static_cast<unsigned char*>(argument);
  switch (request) {
    // A claim puts back the defaults, so a latch or direction from an earlier claim does not
    // survive.
    case PPCLAIM: port = Port{}; break;
    case PPRSTATUS: *byte = kernel.statusValue; break;
    case PPRDATA: *byte = port.dataReversed ? port.inputLines : port.dataLatch; break;
    case PPRCONTROL: *byte = port.control & kControlLines; break;  // the soft copy
    case PPWDATA: port.dataLatch = *byte; break;
    case PPWCONTROL:
      if ((*byte & kDirection) != 0) port.dataReversed = true;
      // Bit 5 is kept out of the stored value: writing 0x2B over 0x0C reverses the data lines and
      // leaves control at 0x0B.
      port.control = static_cast<uint8_t>((port.control & ~kControlLines) | (*byte & kControlLines));
      break;
    case PPDATADIR: port.dataReversed = *static_cast<int*>(argument) != 0; break;
    default: break;
  }
}

int FakeIoctl(int fd, unsigned long request, void* argument) {
  const std::string name = IoctlName(request);
  std::string line = "ioctl " + std::to_string(fd) + " " + name;
  if (request == PPWDATA || request == PPWCONTROL) line += " " + Hex(*static_cast<unsigned char*>(argument));
  if (request == PPDATADIR) line += " " + std::to_string(*static_cast<int*>(argument));
  kernel.log.push_back(line);
  // A planned error returns before Carry, so a failed call leaves the port unchanged.
  auto error = kernel.ioctlErrors.find(name);
  if (error != kernel.ioctlErrors.end()) {
    errno = error->second;
    return -1;
  }
  // The first request on a descriptor creates its Port with the default values.
  Carry(kernel.ports[fd], request, argument);
  return 0;
}

int FakeIoperm(unsigned long from, unsigned long count, int on) {
  kernel.log.push_back("ioperm " + Hex(static_cast<unsigned>(from)) + " " + std::to_string(count) + " " +
                       std::to_string(on));
  // Errors are keyed by the first port of the range, so each base can fail on its own.
  auto error = kernel.iopermErrors.find(static_cast<uint16_t>(from));
  if (error != kernel.iopermErrors.end()) {
    errno = error->second;
    return -1;
  }
  return 0;
}

// Gives the status value whatever port is read; a test tells registers apart by the log.
uint8_t FakeInb(uint16_t port) {
  kernel.log.push_back("inb " + Hex(port));
  return kernel.statusValue;
}

// Stores nothing, so a later inb does not see the value.
void FakeOutb(uint16_t port, uint8_t value) { kernel.log.push_back("outb " + Hex(port) + " " + Hex(value)); }

uid_t FakeGetuid() { return kernel.uid; }
uid_t FakeGeteuid() { return kernel.euid; }
gid_t FakeGetgid() { return kernel.gid; }

int FakeSetgroupsOf(uid_t uid, gid_t gid) {
  kernel.log.push_back("setgroups " + std::to_string(uid) + " " + std::to_string(gid));
  return 0;
}

int FakeSetresgid(gid_t r, gid_t e, gid_t s) {
  kernel.log.push_back("setresgid " + std::to_string(r) + " " + std::to_string(e) + " " + std::to_string(s));
  kernel.gid = r;
  return 0;
}

int FakeSetresuid(uid_t r, uid_t e, uid_t s) {
  kernel.log.push_back("setresuid " + std::to_string(r) + " " + std::to_string(e) + " " + std::to_string(s));
  // On failure uid and euid keep their values, as if the process were still root.
  if (kernel.setresuidError != 0) {
    errno = kernel.setresuidError;
    return -1;
  }
  kernel.uid = r;
  kernel.euid = e;
  return 0;
}

// The entries go by position, so their order has to match that of the table's fields.
const platform::posix::ports::calls::Table kFake = {
    FakeOpen,   FakeClose,  FakeIoctl,  FakeIoperm,      FakeInb,       FakeOutb,
    FakeGetuid, FakeGeteuid, FakeGetgid, FakeSetgroupsOf, FakeSetresgid, FakeSetresuid,
};

}  // namespace

Kernel& Current() { return kernel; }

void KernelTest::SetUp() {
  kernel = Kernel{};
  openFds.clear();
  // An array and not a literal pointer, because mkdtemp writes the final name over the X's.
  char pattern[] = "/tmp/portsroot.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  root_ = pattern;
  rootPath = root_;
  platform::posix::ports::discovery::SetSystemRoot(root_.c_str());
  platform::posix::ports::calls::Replace(kFake);
  // Values from the developer's shell or an earlier test would otherwise change the access mode or
  // the chosen user.
  unsetenv("LPT_BENCH");
  unsetenv("LPT_ACCESS");
  unsetenv("SUDO_UID");
  unsetenv("SUDO_GID");
}

void KernelTest::TearDown() {
  // Goes before Restore, so that any port call it makes still lands in the fakes and not on the
  // real system.
  platform::posix::ports::Release();
  platform::posix::ports::calls::Restore();
  platform::posix::ports::discovery::SetSystemRoot(nullptr);
  unsetenv("LPT_BENCH");
  unsetenv("LPT_ACCESS");
  std::error_code ignored;  // a leftover temporary folder fails no test
  std::filesystem::remove_all(root_, ignored);
}

// Writes the text unchanged, so a test can also supply malformed content. The stream is a
// temporary that closes at the end of its statement, which completes the file before discovery
// reads it.
void KernelTest::AddParport(int n, const std::string& baseAddrText) {
  const std::string dir = root_ + "/proc/sys/dev/parport/parport" + std::to_string(n);
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  std::ofstream(dir + "/base-addr") << baseAddrText;
}

bool KernelTest::RunSetUp(std::string& message, int& exitCode) {
  // Zero-filled, so message comes out empty if setup writes nothing.
  char text[300] = {};
  exitCode = 0;
  const bool ok = platform::posix::ports::SetUp(text, sizeof text, exitCode);
  message = text;
  return ok;
}

}  // namespace fakekernel

// The bench's time source; these tests never let time pass.
uint64_t platform::HostMicros() { return 0; }
