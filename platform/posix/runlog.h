// The Linux side of the run log (stormlog.runs beside the day files): the
// records the program itself cannot write, because the run ends outside it
// (a signal, a runtime stop, the service's end), and the stamp they carry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::posix::runlog {

// "2026-12-25T19:03:47+01:00": `localSeconds` counts the local wall-clock
// seconds since 1970-01-01 00:00, `offsetSeconds` is local time minus UTC.
// Safe in a signal handler. Returns the length (25 or more), 0 when `size`
// is too small.
size_t FormatStamp(int64_t localSeconds, int32_t offsetSeconds, char* out, size_t size);

// Days since 1970-01-01 of a date of the Gregorian calendar.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);

// How often a "running" record is written (an hour); tests shorten it.
void SetRunningInterval(uint64_t micros);

// True between the start record and the end record.
bool Open();

// The end record with `reason` ("signal TERM", "stop 101"); best effort, a
// failure is not reported: the run is ending anyway.
void End(const char* reason);

// The end record from a signal handler ("signal TERM"): no allocation, no
// locale, only system calls, the time from what the last pass saw plus the
// monotonic time since.
void EndFromSignal(int signalNumber);

// The signal's name without "SIG" ("TERM", "INT", "HUP", and the fatal
// ones the platform catches); "other" for the rest.
const char* SignalName(int signalNumber);

}  // namespace platform::posix::runlog
