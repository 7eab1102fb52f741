/*
 * Reads the host's real-time clock once and breaks that single moment into date, time, hundredths
 * and UTC offset, so the parts cannot straddle a second or midnight.
 */
#include "platform/hosttime.h"

#include <time.h>

namespace platform {
namespace {

constexpr long kNanosPerHundredth = 10000000L;
constexpr int kLastSecond = 59;

}  // namespace

pcclock::Reading HostLocalTimeWithOffset(int32_t& utcOffsetSeconds) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  utcOffsetSeconds = static_cast<int32_t>(local.tm_gmtoff);
  pcclock::Reading reading;
  // tm counts years from 1900 and months from 0.
  reading.date = {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
                  static_cast<uint8_t>(local.tm_mday)};
  // tm_sec may be 60, which becomes 59; 987654321 nanoseconds give 98 hundredths.
  reading.time = {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                  static_cast<uint8_t>(local.tm_sec > kLastSecond ? kLastSecond : local.tm_sec),
                  static_cast<uint8_t>(now.tv_nsec / kNanosPerHundredth)};
  return reading;
}

pcclock::Reading HostLocalTime() {
  int32_t utcOffsetSeconds = 0;
  return HostLocalTimeWithOffset(utcOffsetSeconds);
}

}  // namespace platform
