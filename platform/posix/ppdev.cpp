#include "platform/posix/ppdev.h"

#include <fcntl.h>
#include <sys/ioctl.h>  // first: linux/ppdev.h needs its _IO macros
#include <linux/ppdev.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/portcalls.h"

namespace posixports::ppdev {
namespace {

constexpr uint8_t kEmptyBus = 0xFF;
constexpr uint16_t kDataOffset = 0;
constexpr uint16_t kStatusOffset = 1;
constexpr uint16_t kControlOffset = 2;
constexpr size_t kPathSize = 256;

struct Device {
  int fd = -1;
  uint16_t base = 0;
};

Device devices[discovery::kMaxPorts];

Device* DeviceAt(uint16_t address, uint16_t& offset) {
  for (Device& device : devices) {
    if (device.fd >= 0 && address >= device.base && address - device.base <= kControlOffset) {
      offset = static_cast<uint16_t>(address - device.base);
      return &device;
    }
  }
  return nullptr;
}

bool OpenFailed(const char* path, int error, const Failure& failure) {
  switch (error) {
    case EACCES:
    case EPERM:
      return failure.Report(kExitNoPermission,
                            "%s: permission denied: join group lp (sudo usermod -aG lp $USER, then log in again)",
                            path);
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return failure.Report(kExitNoDevice, "%s: no such device: load the ppdev module (sudo modprobe ppdev)", path);
    case EBUSY:
      return failure.Report(kExitPortBusy, "%s: busy: another program uses the port", path);
    default:
      return failure.Report(kExitAccessFailed, "%s: cannot open: %s", path, strerror(error));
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
  return failure.Report(kExitAccessFailed, "%s: cannot claim the port: %s", path, strerror(error));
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
  device.fd = fd;
  device.base = base;
  return true;
}

}  // namespace

bool Open(const discovery::Ports& ports, const Failure& failure) {
  Release();
  for (uint8_t i = 0; i < ports.count; ++i) {
    if (!OpenOne(devices[i], ports.parport[i], ports.base[i], failure)) {
      Release();
      return false;
    }
  }
  return true;
}

uint8_t Read(uint16_t address) {
  uint16_t offset = 0;
  Device* device = DeviceAt(address, offset);
  if (device == nullptr) return kEmptyBus;
  const unsigned long request = offset == kDataOffset ? PPRDATA : offset == kStatusOffset ? PPRSTATUS : PPRCONTROL;
  unsigned char value = kEmptyBus;
  if (calls::Use().ioctl(device->fd, request, &value) != 0) return kEmptyBus;
  return value;
}

void Write(uint16_t address, uint8_t value) {
  uint16_t offset = 0;
  Device* device = DeviceAt(address, offset);
  if (device == nullptr || offset == kStatusOffset) return;  // the status register takes no writes
  unsigned char byte = value;
  // ppdev passes control bits 0..3 only; the driver keeps the rest.
  calls::Use().ioctl(device->fd, offset == kDataOffset ? PPWDATA : PPWCONTROL, &byte);
}

void Release() {
  const calls::Table& sys = calls::Use();
  for (Device& device : devices) {
    if (device.fd < 0) continue;
    sys.ioctl(device.fd, PPRELEASE, nullptr);
    sys.close(device.fd);
    device = Device{};
  }
}

}  // namespace posixports::ppdev
