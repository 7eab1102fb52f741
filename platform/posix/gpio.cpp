// The port on GPIO lines (LPT_ACCESS=gpio): the 17 lines of the map behind
// three registers that read and write as a PC port's, the port's
// inversions applied at the lines, so the board sees the levels a PC port
// would give it. The one port is LPT1 at an address of its own.
//
// The kernel queues Error's edges with their moments. A rise the program
// did not see (the pulse came and went between two reads) still makes the
// next status read show Error high, so a late look misses no pulse; a rise
// of a high phase a read has already shown makes nothing.
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/exitcodes.h"
#include "platform/portbackend.h"
#include "platform/posix/gpiochip.h"
#include "platform/posix/gpiomap.h"
#include "platform/posix/ports.h"
#include "platform/posix/portfailure.h"
#include "platform/posix/privileges.h"

namespace platform::posix::gpio {
namespace {

using ports::Failure;

// No I/O address reaches GPIO lines: the programs are shown this one.
constexpr uint16_t kGpioBase = 0x0A00;

constexpr uint8_t kStrobeBit = 0x01;
constexpr uint8_t kAutofeedBit = 0x02;
constexpr uint8_t kInitBit = 0x04;
constexpr uint8_t kSelectInBit = 0x08;
constexpr uint8_t kDirectionBit = 0x20;  // set: the data lines are inputs
constexpr uint8_t kControlLatched = 0x3F;
constexpr uint8_t kControlUnlatched = 0xC0;  // no latch behind them: they read 1
// What a PC's port holds once its BIOS or driver is done: Init high, the
// printer selected, as the ppdev claim leaves it.
constexpr uint8_t kControlAtStart = 0x0C;

constexpr uint8_t kErrorBit = 0x08;
constexpr uint8_t kSelectBit = 0x10;
constexpr uint8_t kPaperEndBit = 0x20;
constexpr uint8_t kAckBit = 0x40;
constexpr uint8_t kBusyBit = 0x80;
constexpr uint8_t kStatusUnused = 0x07;  // no line: they read 1

constexpr uint8_t kDataLines = 8;
constexpr uint8_t kControlLines = 4;
constexpr uint8_t kInputLines = 4;  // Select, Paper end, Ack, Busy
constexpr uint8_t kEdgeBatch = 32;

LineMap map;
bool opened = false;
uint8_t dataLatch = 0;
uint8_t controlLatch = kControlAtStart;
bool dataInput = false;
uint64_t lastWriteNanos = 0;

// Error's edges as the reads have met them. The kernel queues an edge a
// little after the level changed, so a read may show a high phase before
// its rise is queued: a rise belongs to a phase already shown when it came
// before the last read that saw the line high ended, or when no fall came
// after that read began.
uint64_t highReadStart = 0;  // the last read that saw Error high: its start and end
uint64_t highReadEnd = 0;
bool fallSinceHighRead = true;
bool riseWaiting = false;  // a rise of a phase no read has shown yet
uint64_t riseWaitingNanos = 0;
bool riseShown = false;  // the moment of the phase the last read showed
uint64_t riseShownNanos = 0;
bool momentOpen = false;  // the last read showed a phase whose rise is not yet queued

// The clock of the kernel's edge timestamps.
uint64_t MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

void DataLevels(uint8_t byte, uint8_t* levels) {
  for (uint8_t bit = 0; bit < kDataLines; ++bit) levels[bit] = (byte >> bit) & 1;
}

void ControlLevels(uint8_t control, uint8_t* levels) {
  levels[0] = (control & kStrobeBit) == 0;    // Strobe is inverted by the port
  levels[1] = (control & kAutofeedBit) == 0;  // Autofeed is inverted by the port
  levels[2] = (control & kInitBit) != 0;
  levels[3] = (control & kSelectInBit) == 0;  // Select-In is inverted by the port
}

void TakeRiseEdge(uint64_t nanos) {
  const bool shownAlready = nanos <= highReadEnd || !fallSinceHighRead;
  if (shownAlready) {
    if (momentOpen) {
      riseShown = true;
      riseShownNanos = nanos;
      momentOpen = false;
    }
  } else if (!riseWaiting) {
    // Later rises before the next read are one event: the receiver's
    // count holds them all.
    riseWaiting = true;
    riseWaitingNanos = nanos;
  }
}

void TakeEdges() {
  Edge edges[kEdgeBatch];
  for (;;) {
    const uint8_t count = Chip().readEdges(edges, kEdgeBatch);
    for (uint8_t i = 0; i < count; ++i) {
      if (edges[i].rising) {
        TakeRiseEdge(edges[i].nanos);
      } else if (edges[i].nanos > highReadStart) {
        fallSinceHighRead = true;
      }
    }
    if (count < kEdgeBatch) return;
  }
}

// Inputs behind slow parts (optocouplers) follow an output only after the
// map's settle time.
void WaitSettled() {
  if (map.settleMicros == 0) return;
  const uint64_t due = lastWriteNanos + uint64_t{map.settleMicros} * 1000u;
  if (MonotonicNanos() >= due) return;
  timespec at{static_cast<time_t>(due / 1000000000u), static_cast<long>(due % 1000000000u)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

void NoteWrite() {
  if (map.settleMicros != 0) lastWriteNanos = MonotonicNanos();
}

uint8_t ReadStatus() {
  WaitSettled();
  TakeEdges();
  uint8_t error = 0;
  uint8_t inputs[kInputLines] = {};
  const uint64_t start = MonotonicNanos();
  if (!Chip().get(Group::kError, &error) || !Chip().get(Group::kInputs, inputs)) return platform::kEmptyBus;
  const bool errorShown = error != 0 || riseWaiting;
  riseShown = riseWaiting;
  riseShownNanos = riseWaitingNanos;
  riseWaiting = false;
  momentOpen = error != 0 && !riseShown;
  if (error != 0) {
    highReadStart = start;
    highReadEnd = MonotonicNanos();
    fallSinceHighRead = false;
  }
  uint8_t status = kStatusUnused;
  if (errorShown) status |= kErrorBit;
  if (inputs[0] != 0) status |= kSelectBit;
  if (inputs[1] != 0) status |= kPaperEndBit;
  if (inputs[2] != 0) status |= kAckBit;
  if (inputs[3] == 0) status |= kBusyBit;  // Busy is inverted by the port
  return status;
}

uint8_t ReadData() {
  if (!dataInput) return dataLatch;
  WaitSettled();
  uint8_t levels[kDataLines] = {};
  if (!Chip().get(Group::kData, levels)) return platform::kEmptyBus;
  uint8_t byte = 0;
  for (uint8_t bit = 0; bit < kDataLines; ++bit) byte = static_cast<uint8_t>(byte | (levels[bit] << bit));
  return byte;
}

void WriteData(uint8_t value) {
  dataLatch = value;
  if (dataInput) return;  // latched, driven once the lines are outputs again
  uint8_t levels[kDataLines];
  DataLevels(value, levels);
  Chip().set(Group::kData, levels);
  NoteWrite();
}

void WriteControl(uint8_t value) {
  const bool input = (value & kDirectionBit) != 0;
  if (input != dataInput) {
    uint8_t levels[kDataLines];
    DataLevels(dataLatch, levels);
    if (input ? Chip().makeInputs(Group::kData) : Chip().makeOutputs(Group::kData, levels)) dataInput = input;
  }
  controlLatch = value;
  uint8_t levels[kControlLines];
  ControlLevels(value, levels);
  Chip().set(Group::kControl, levels);
  NoteWrite();
}

uint8_t Read(uint8_t port, platform::PortRegister reg) {
  if (!opened || port != 0) return platform::kEmptyBus;
  switch (reg) {
    case platform::PortRegister::kData:
      return ReadData();
    case platform::PortRegister::kStatus:
      return ReadStatus();
    case platform::PortRegister::kControl:
      return static_cast<uint8_t>((controlLatch & kControlLatched) | kControlUnlatched);
  }
  return platform::kEmptyBus;
}

void Write(uint8_t port, platform::PortRegister reg, uint8_t value) {
  if (!opened || port != 0) return;
  if (reg == platform::PortRegister::kData) WriteData(value);
  if (reg == platform::PortRegister::kControl) WriteControl(value);
}

void Release() {
  Chip().close();
  opened = false;
  dataInput = false;
  riseWaiting = riseShown = momentOpen = false;
  highReadStart = highReadEnd = 0;
  fallSinceHighRead = true;
}

bool ChipFailed(int error, const Failure& failure) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return failure.Report(kExitNoDevice,
                            "LPT_GPIO: no GPIO chip %s: gpiodetect (package gpiod) lists the chips; name one of them",
                            map.chip);
    case EACCES:
    case EPERM:
      return failure.Report(kExitNoPermission,
                            "LPT_GPIO: chip %s: permission denied: give your user the chip's device "
                            "(/dev/gpiochipN: its group, often gpio, or a udev rule), or run it with sudo",
                            map.chip);
    default:
      return failure.Report(kExitAccessFailed, "LPT_GPIO: chip %s cannot be opened: %s", map.chip, strerror(error));
  }
}

bool CheckOffsets(uint32_t lineCount, const Failure& failure) {
  for (uint8_t line = 0; line < kPortLineCount; ++line) {
    if (map.offset[line] >= lineCount) {
      return failure.Report(kExitBadSetting, "LPT_GPIO: %s=%u: chip %s has the lines 0..%u only", LineName(line),
                            static_cast<unsigned>(map.offset[line]), map.chip, static_cast<unsigned>(lineCount - 1));
    }
  }
  return true;
}

bool RequestFailed(uint8_t firstLine, int error, const Failure& failure) {
  const unsigned offset = static_cast<unsigned>(map.offset[firstLine]);
  if (error == EBUSY) {
    return failure.Report(kExitPortBusy,
                          "LPT_GPIO: the lines of %s (from offset %u) are held by another program or a driver: "
                          "gpioinfo %s shows which",
                          LineName(firstLine), offset, map.chip);
  }
  return failure.Report(kExitAccessFailed, "LPT_GPIO: the lines of %s (from offset %u) cannot be had: %s",
                        LineName(firstLine), offset, strerror(error));
}

bool RequestLines(const Failure& failure) {
  struct Request {
    Group group;
    uint8_t first;
    uint8_t count;
  };
  constexpr Request kRequests[] = {
      {Group::kData, kD0, kDataLines},
      {Group::kControl, kStrobe, kControlLines},
      {Group::kInputs, kSelect, kInputLines},
      {Group::kError, kError, 1},
  };
  uint8_t dataLevels[kDataLines];
  uint8_t controlLevels[kControlLines];
  DataLevels(dataLatch, dataLevels);
  ControlLevels(controlLatch, controlLevels);
  for (const Request& request : kRequests) {
    const uint8_t* levels = request.group == Group::kData      ? dataLevels
                            : request.group == Group::kControl ? controlLevels
                                                               : nullptr;
    int error = 0;
    if (!Chip().request(request.group, &map.offset[request.first], request.count, levels, error)) {
      return RequestFailed(request.first, error, failure);
    }
  }
  return true;
}

// The lines stay ours as another user, so root (for a chip only root may
// open) goes as with ppdev.
bool Open(const char*, char* message, size_t messageSize, int& exitCode) {
  const Failure failure{message, messageSize, exitCode};
  Release();
  if (!LoadMap(getenv("LPT_GPIO"), map, message, messageSize)) {
    exitCode = kExitBadSetting;
    return false;
  }
  dataLatch = 0;
  controlLatch = kControlAtStart;
  uint32_t lineCount = 0;
  int error = 0;
  if (!Chip().open(map.chip, lineCount, error)) return ChipFailed(error, failure);
  if (!CheckOffsets(lineCount, failure) || !RequestLines(failure)) {
    Release();
    return false;
  }
  opened = true;
  if (!ports::privileges::DropRoot(ports::privileges::WithoutUser::kStayRoot, "LPT_ACCESS=gpio",
                                   "the GPIO chip needs no root once it is open", failure)) {
    Release();
    return false;
  }
  return true;
}

platform::PortTable Table() {
  platform::PortTable table;
  if (opened) {
    table.count = 1;
    table.base[0] = kGpioBase;
  }
  return table;
}

int EdgeFd() { return opened ? Chip().edgeFd() : -1; }

bool RiseWaiting() { return opened && riseWaiting; }

bool TakeRise(uint64_t& monotonicNanos) {
  if (!opened) return false;
  TakeEdges();  // a read that saw the level before the kernel queued its edge
  if (!riseShown) return false;
  riseShown = false;
  monotonicNanos = riseShownNanos;
  return true;
}

const platform::StatusEdges kEdges = {EdgeFd, RiseWaiting, TakeRise};

}  // namespace

// Every bit of every register, as on a PC port with direct I/O; the data
// lines turn to inputs with control bit 5.
const platform::PortBackend kGpio = {
    "gpio", Open, Read, Write, Release, Table, 0, 0, &kEdges,
};

namespace {

[[maybe_unused]] const bool registered = (ports::RegisterAccess(kGpio), true);

}  // namespace

}  // namespace platform::posix::gpio
