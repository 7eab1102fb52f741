#include "bench/clock.h"

#include <ctime>

#include "bench/bench.h"
#include "platform/hosttime.h"

namespace bench::clock {
namespace {

bool started = false;
platform::pcclock::Reading startReading;
uint64_t startMicros = 0;

platform::pcclock::Reading HostLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  platform::pcclock::Reading reading;
  reading.date = {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
                  static_cast<uint8_t>(local.tm_mday)};
  reading.time = {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                  static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),  // leap second
                  static_cast<uint8_t>(now.tv_nsec / 10000000)};
  return reading;
}

platform::pcclock::Reading Now() {
  const uint64_t now = platform::HostMicros();
  if (!started) Start(nullptr, now);
  return platform::pcclock::Advance(startReading, now - startMicros);
}

}  // namespace

void Start(const platform::pcclock::Reading* given, uint64_t nowMicros) {
  startReading = given != nullptr ? *given : HostLocalTime();
  startMicros = nowMicros;
  started = true;
}

void Stop() { started = false; }

}  // namespace bench::clock

namespace bench {

platform::CalendarDate ClockDate() { return clock::Now().date; }

platform::TimeOfDay ClockTime() { return clock::Now().time; }

}  // namespace bench
