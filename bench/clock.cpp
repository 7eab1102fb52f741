/*
 * Derives every reading from one starting reading and the host microseconds elapsed since it was
 * taken, so asking often or seldom does not change the time shown.
 */
#include "bench/clock.h"

#include "bench/bench.h"
#include "platform/hostports.h"
#include "platform/hosttime.h"

namespace bench::clock {
namespace {

bool started = false;
platform::pcclock::Reading startReading;
uint64_t startMicros = 0;

}  // namespace

platform::pcclock::Reading Now() {
  const uint64_t now = platform::HostMicros();
  // Starts with the `now` already read, so the first reading is advanced by zero.
  if (!started) Start(nullptr, now);
  return platform::pcclock::Advance(startReading, now - startMicros);
}

void Start(const platform::pcclock::Reading* given, uint64_t nowMicros) {
  startReading = given != nullptr ? *given : platform::HostLocalTime();
  startMicros = nowMicros;
  started = true;
}

void Stop() { started = false; }

}  // namespace bench::clock

namespace bench {

const platform::hostports::ClockSource kClock = {"bench", clock::Now};

}  // namespace bench
