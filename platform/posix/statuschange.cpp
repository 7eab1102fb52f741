// The moment of an Error rise, from the kernel's timestamp of the edge: the
// program may look at the line long after it rose, the stamp is still the
// rise's.
#include "platform/statuschange.h"

#include "platform/hosttime.h"
#include "platform/posix/clock.h"
#include "platform/posix/ports.h"

namespace platform {

bool TakeErrorRiseMoment(CalendarDate& date, TimeOfDay& time) {
  const StatusEdges* edges = platform::posix::ports::Active().edges;
  if (edges == nullptr || !platform::posix::clock::ReadsHost()) return false;
  uint64_t rise = 0;
  if (!edges->takeRise(rise)) return false;
  const uint64_t now = platform::posix::clock::MonotonicNanos();
  const pcclock::Reading reading = HostLocalTimeBefore(now > rise ? now - rise : 0);
  date = reading.date;
  time = reading.time;
  return true;
}

}  // namespace platform
