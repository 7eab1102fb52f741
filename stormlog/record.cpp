#include "stormlog/record.h"

#include "platform/clock.h"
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

}  // namespace

void StartRecording() { Stamps = StampMemory{}; }

void RecordEvent() {
  // The time first, as close to the rising edge as possible. Should the
  // date then be the next day's, the event is the new day's: it goes into
  // the new file with the new day's time, not with yesterday's time. The
  // second date tells on which side of midnight the first one was read.
  const platform::TimeOfDay seen = platform::ReadTime();
  const platform::CalendarDate date = platform::ReadDate();
  const platform::TimeOfDay after = platform::ReadTime();
  const platform::TimeOfDay time = TimeForDate(seen, after, date, platform::ReadDate());
  const int16_t milliStamp = TakeMilliStamp(Stamps, time.hundredths);
  const lpt::Text timeText = TimeText(time, milliStamp);
  const lpt::Text dateText = DateText(date);

  // A line that never fell gave no count to log: a made-up strength in the
  // file would look like a real event to whoever reads it.
  if (!CollectEvent()) return;

  const lpt::Text strengthText = StrengthText(Strength);
  AppendToLog(LogFileName(date), EventLine(dateText, timeText, strengthText));
  ShowEvent(dateText, timeText, strengthText);
}

}  // namespace stormlog
