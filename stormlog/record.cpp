#include "stormlog/record.h"

#include "platform/clock.h"
#include "platform/runlog.h"
#include "platform/statuschange.h"
#include "screenkit/textout.h"
#include "stormlog/logfile.h"
#include "stormlog/receiver.h"
#include "stormlog/stamp.h"

namespace stormlog {
namespace {

constexpr int16_t kEventRow = 10;

StampMemory Stamps;

void ShowEvent(lpt::TextView dateText, lpt::TextView timeText, lpt::TextView strengthText) {
  screenkit::WriteAt(10, kEventRow, "HIGH", dateText, 10);
  screenkit::WriteAt(23, kEventRow, "HIGH", timeText, 11);
  screenkit::WriteAt(51, kEventRow, "HIGH", strengthText, 10);
  screenkit::WriteAt(47, kEventRow + 1, "HIGH", "            ", 0);  // F3's count
  screenkit::WriteNumAt(70, kEventRow, "HIGH", WaitCount, 6, 0);
}

void StampEvent(LoggedEvent& event) {
  // A port that timestamps its edges knows the moment of the rise, however
  // late the program looked. Else the time first, as close to the rising
  // edge as possible. Should the date then be the next day's, the event is
  // the new day's: it goes into the new file with the new day's time, not
  // with yesterday's time. The second date tells on which side of midnight
  // the first one was read.
  if (!platform::TakeErrorRiseMoment(event.date, event.time)) {
    const platform::TimeOfDay seen = platform::ReadTime();
    event.date = platform::ReadDate();
    const platform::TimeOfDay after = platform::ReadTime();
    event.time = TimeForDate(seen, after, event.date, platform::ReadDate());
  }
  event.milliStamp = TakeMilliStamp(Stamps, event.time.hundredths);
  event.timeText = TimeText(event.time, event.milliStamp);
  event.dateText = DateText(event.date);
}

void AppendEvent(const LoggedEvent& event) {
  AppendToLog(LogFileName(event.date), EventLine(event.dateText, event.timeText, event.strengthText));
}

constexpr lpt::TextView kDuringWrite = "write";
constexpr lpt::TextView kDuringLateLook = "late";

bool LogEventMissed(LoggedEvent& event, lpt::TextView during) {
  uint8_t count = 0;
  if (!TakeCountLeftUnseen(count)) return false;
  // Stamped when found: a file step or a late look keeps the poll away for
  // milliseconds, mostly less than the clock's step, and the strength is
  // the strike's own.
  StampEvent(event);
  Strength = count;
  WaitCount = 0;
  event.strengthText = StrengthText(Strength);
  AppendEvent(event);
  platform::RunLogMissed(count, during);
  return true;
}

}  // namespace

void StartRecording() { Stamps = StampMemory{}; }

bool LogEvent(LoggedEvent& event) {
  StampEvent(event);
  // An Error line that never fell gave no count to log: a made-up strength in the
  // file would look like a real event to whoever reads it.
  if (!CollectEvent()) return false;
  event.strengthText = StrengthText(Strength);
  AppendEvent(event);
  return true;
}

bool LogEventMissedMeanwhile(LoggedEvent& event) { return LogEventMissed(event, kDuringWrite); }

bool LogEventMissedLate(LoggedEvent& event) { return LogEventMissed(event, kDuringLateLook); }

void RecordEvent() {
  LoggedEvent event;
  if (!LogEvent(event)) return;
  ShowEvent(event.dateText, event.timeText, event.strengthText);
  if (LogEventMissedMeanwhile(event)) ShowEvent(event.dateText, event.timeText, event.strengthText);
}

void RecordEventMissedLate() {
  LoggedEvent event;
  if (LogEventMissedLate(event)) ShowEvent(event.dateText, event.timeText, event.strengthText);
}

}  // namespace stormlog
