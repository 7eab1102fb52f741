// Ports reached through the kernel's ppdev driver: each /dev/parportN opened
// and claimed exclusively, each register access one ioctl.
#include <fcntl.h>
#include <grp.h>
#include <unistd.h>
#include <sys/ioctl.h>  // first: linux/ppdev.h needs its _IO macros
#include <linux/ppdev.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/backends.h"
#include "platform/posix/discovery.h"
#include "platform/posix/portcalls.h"
#include "platform/posix/portfailure.h"
#include "platform/posix/privileges.h"

namespace platform::posix::ports {
namespace {

constexpr uint8_t kControlLines = 0x0F;  // Strobe, Autofeed, Init, Select-In: all PPWCONTROL passes on
constexpr uint8_t kDirectionBit = 0x20;  // set: the data lines are inputs
constexpr int kDirectionUnknown = -1;
constexpr size_t kPathSize = 256;
constexpr int kMaxGroups = 256;

struct Device {
  int fd = -1;
  uint16_t base = 0;
  int direction = kDirectionUnknown;  // as last given to PPDATADIR: 1 input, 0 output
};

Device devices[discovery::kMaxPorts];
discovery::Ports claimed;

// The open device of table entry `port`.
Device* DeviceOf(uint8_t port) {
  if (port >= discovery::kMaxPorts || devices[port].fd < 0) return nullptr;
  return &devices[port];
}

// Whether this process is in group lp already: then joining it is no fix.
bool InGroupLp() {
  const group* lp = getgrnam("lp");
  if (lp == nullptr) return false;
  if (getegid() == lp->gr_gid) return true;
  gid_t groups[kMaxGroups];
  const int count = getgroups(kMaxGroups, groups);
  for (int i = 0; i < count; ++i) {
    if (groups[i] == lp->gr_gid) return true;
  }
  return false;
}

bool OpenFailed(const char* path, int error, const Failure& failure) {
  switch (error) {
    case EPERM:
      // The node's mode would say EACCES: EPERM is a device policy (a
      // unit's DeviceAllow=, a container's), which group lp cannot mend.
      return failure.Report(kExitNoPermission,
                            "%s: not permitted by the device policy: a unit's DeviceAllow=char-ppdev takes effect "
                            "only when ppdev was loaded before the unit started (sudo modprobe ppdev, then restart "
                            "it)",
                            path);
    case EACCES:
      if (InGroupLp()) {
        return failure.Report(kExitNoPermission,
                              "%s: permission denied, though in group lp: the node is not group lp's yet "
                              "(udev gives it to lp; ls -l %s)",
                              path, path);
      }
      return failure.Report(kExitNoPermission,
                            "%s: permission denied: join group lp (sudo usermod -aG lp $USER, then log in again)",
                            path);
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return failure.Report(kExitNoDevice, "%s: no such device: load the ppdev module (sudo modprobe ppdev)", path);
    case EBUSY:
      return failure.Report(kExitPortBusy, "%s: busy: another program uses the port: end it first", path);
    default:
      return failure.Report(kExitAccessFailed, "%s: cannot open: %s (the kernel log, dmesg, may say why)", path,
                            strerror(error));
  }
}

bool ClaimFailed(const char* path, int error, const Failure& failure) {
  if (error == ENXIO || error == EBUSY) {
    // An exclusive claim fails while any other driver has the port registered.
    return failure.Report(kExitPortBusy,
                          "%s: the port is held: the printer driver lp holds it (unload it: sudo modprobe -r lp) "
                          "or another program uses it",
                          path);
  }
  return failure.Report(kExitAccessFailed, "%s: cannot claim the port: %s (the kernel log, dmesg, may say why)", path,
                        strerror(error));
}

bool OpenOne(Device& device, uint8_t parport, uint16_t base, const Failure& failure) {
  char path[kPathSize];
  discovery::DevicePath(parport, path, sizeof path);
  const calls::Table& sys = calls::Use();
  const int fd = sys.open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return OpenFailed(path, errno, failure);
  if (sys.ioctl(fd, PPEXCL, nullptr) != 0 || sys.ioctl(fd, PPCLAIM, nullptr) != 0) {
    const int error = errno;
    sys.close(fd);
    return ClaimFailed(path, error, failure);
  }
  device = Device{fd, base, kDirectionUnknown};
  return true;
}

void Release() {
  const calls::Table& sys = calls::Use();
  for (Device& device : devices) {
    if (device.fd < 0) continue;
    sys.ioctl(device.fd, PPRELEASE, nullptr);
    sys.close(device.fd);
    device = Device{};
  }
  claimed = discovery::Ports{};
}

// The open devices stay usable as another user. ppdev needs no root, so a
// root login without a user of its own keeps it rather than lose its log
// folder.
bool Open(const char*, char* message, size_t messageSize, int& exitCode) {
  const Failure failure{message, messageSize, exitCode};
  Release();
  const discovery::Ports ports = discovery::Discover();
  for (uint8_t i = 0; i < ports.count; ++i) {
    if (!OpenOne(devices[i], ports.parport[i], ports.base[i], failure)) {
      Release();
      return false;
    }
  }
  if (ports.count == 0) return true;  // the programs say there is no port
  claimed = ports;
  if (!privileges::DropRoot(privileges::WithoutUser::kStayRoot, "ppdev",
                            "ppdev needs no root: run it without sudo as a member of group lp", failure)) {
    Release();
    return false;
  }
  return true;
}

uint8_t Read(uint8_t port, platform::PortRegister reg) {
  Device* device = DeviceOf(port);
  if (device == nullptr) return platform::kEmptyBus;
  const unsigned long request = reg == platform::PortRegister::kData     ? PPRDATA
                                : reg == platform::PortRegister::kStatus ? PPRSTATUS
                                                                          : PPRCONTROL;
  unsigned char value = platform::kEmptyBus;
  if (calls::Use().ioctl(device->fd, request, &value) != 0) return platform::kEmptyBus;
  return value;
}

// Bit 5 turns the data lines around. Given to PPWCONTROL, the kernel
// reverses them ("use data_reverse for this!") and no later control write
// turns them back, so it goes through PPDATADIR, only when it changes.
void WriteControl(Device& device, uint8_t value) {
  const calls::Table& sys = calls::Use();
  const int direction = (value & kDirectionBit) != 0 ? 1 : 0;
  if (direction != device.direction) {
    int mode = direction;
    device.direction = sys.ioctl(device.fd, PPDATADIR, &mode) == 0 ? direction : kDirectionUnknown;
  }
  unsigned char lines = value & kControlLines;  // bit 4, interrupt enable, is the driver's alone
  sys.ioctl(device.fd, PPWCONTROL, &lines);
}

void Write(uint8_t port, platform::PortRegister reg, uint8_t value) {
  Device* device = DeviceOf(port);
  if (device == nullptr) return;
  if (reg == platform::PortRegister::kControl) {
    WriteControl(*device, value);
    return;
  }
  unsigned char byte = value;
  calls::Use().ioctl(device->fd, PPWDATA, &byte);
}

platform::PortTable Table() { return discovery::TableOf(claimed); }

}  // namespace

// The driver keeps interrupt enable (bit 4) as it set it, answers control
// reads from its copy of bits 0..3, and its claim writes control 0Ch.
const platform::PortBackend kPpdev = {
    "ppdev", Open, Read, Write, Release, Table,
    platform::kPortControlReadIsCopy, 0, nullptr,
};

}  // namespace platform::posix::ports
