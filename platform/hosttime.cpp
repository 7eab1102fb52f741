/*
 * Reads the host's real-time clock and breaks it down into local date and time. The readers share
 * LocalTimeOf, which takes both the fields and the UTC offset from a single timespec; callers
 * without use for the offset discard it.
 */
#include "platform/hosttime.h"

#include <time.h>

namespace platform {
namespace {

constexpr long kNanosPerHundredth = 10000000L;
constexpr int kLastSecond = 59;

// The local time of a moment on the host's real-time clock.
pcclock::Reading LocalTimeOf(const timespec& now, int32_t& utcOffsetSeconds) {
  tm local{};
  localtime_r(&now.tv_sec, &local);
  utcOffsetSeconds = static_cast<int32_t>(local.tm_gmtoff);
  pcclock::Reading reading;
  // tm counts years from 1900 and months from 0.
  reading.date = {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
                  static_cast<uint8_t>(local.tm_mday)};
  reading.time = {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                  static_cast<uint8_t>(local.tm_sec > kLastSecond ? kLastSecond : local.tm_sec),
                  static_cast<uint8_t>(now.tv_nsec / kNanosPerHundredth)};
  return reading;
}

}  // namespace

pcclock::Reading HostLocalTimeWithOffset(int32_t& utcOffsetSeconds) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return LocalTimeOf(now, utcOffsetSeconds);
}

pcclock::Reading HostLocalTimeBefore(uint64_t nanos) {
  constexpr uint64_t kNanosPerSecond = 1000000000u;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const uint64_t seconds = nanos / kNanosPerSecond;
  const long rest = static_cast<long>(nanos % kNanosPerSecond);
  now.tv_sec -= static_cast<time_t>(seconds);
  now.tv_nsec -= rest;
  // Borrows a second, since LocalTimeOf needs nanoseconds from 0 up: 10.2 s less 1.5 s gives 9 s
  // and -300000000 ns, which becomes 8 s and 700000000 ns.
  if (now.tv_nsec < 0) {
    now.tv_nsec += static_cast<long>(kNanosPerSecond);
    --now.tv_sec;
  }
  int32_t utcOffsetSeconds = 0;
  return LocalTimeOf(now, utcOffsetSeconds);
}

// The result is modulo 2^32, so a wrapped mark still works: from FFFFFFF0h to 10h is 32.
uint32_t MicrosSurelyBetween(ClockMark earlier, ClockMark later) { return later.value - earlier.value; }

pcclock::Reading HostLocalTime() {
  int32_t utcOffsetSeconds = 0;
  return HostLocalTimeWithOffset(utcOffsetSeconds);
}

}  // namespace platform
