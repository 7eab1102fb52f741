// Date and time on Linux: the clock of the simulated PC when the port
// backend brings one (the bench), else the host's local time.
#include "platform/clock.h"

#include <time.h>

#include "platform/hosttime.h"
#include "platform/posix/ports.h"

namespace platform {
namespace {

struct HostNow {
  tm local;
  long nanoseconds;
};

HostNow ReadHostClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  HostNow result{};
  localtime_r(&now.tv_sec, &result.local);
  result.nanoseconds = now.tv_nsec;
  return result;
}

}  // namespace

TimeOfDay ReadTime() {
  if (const auto simulated = platform::posix::ports::Active().readTime) return simulated();
  const HostNow now = ReadHostClock();
  TimeOfDay time;
  time.hour = static_cast<uint8_t>(now.local.tm_hour);
  time.minute = static_cast<uint8_t>(now.local.tm_min);
  time.second = static_cast<uint8_t>(now.local.tm_sec > 59 ? 59 : now.local.tm_sec);  // leap second
  time.hundredths = static_cast<uint8_t>(now.nanoseconds / 10000000L);
  return time;
}

CalendarDate ReadDate() {
  if (const auto simulated = platform::posix::ports::Active().readDate) return simulated();
  const HostNow now = ReadHostClock();
  CalendarDate date;
  date.year = static_cast<uint16_t>(now.local.tm_year + 1900);
  date.month = static_cast<uint8_t>(now.local.tm_mon + 1);
  date.day = static_cast<uint8_t>(now.local.tm_mday);
  return date;
}

uint64_t HostMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000ull + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

}  // namespace platform
