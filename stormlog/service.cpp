#include "stormlog/service.h"

#include "lptport/board.h"
#include "lptport/lines.h"
#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "platform/clock.h"
#include "platform/exitcodes.h"
#include "platform/portio.h"
#include "platform/portrequest.h"
#include "platform/program.h"
#include "platform/runlog.h"
#include "platform/service.h"
#include "stormlog/receiver.h"
#include "stormlog/record.h"
#include "stormlog/stamp.h"

namespace stormlog {
namespace {

uint32_t EventsLogged = 0;
bool ErrorLineHeld = false;
lpt::Text HeldSince;

lpt::Text IsoNow() {
  const platform::TimeOfDay time = platform::ReadTime();
  return IsoText(platform::ReadDate(), time, static_cast<int16_t>(time.hundredths * 10));
}

void StartService() {
  EventsLogged = 0;
  ErrorLineHeld = false;
  // The platform checks the named port against the table before the core
  // runs; one it still does not find is the table's fault, a bad setting.
  if (!lptport::PortStartupFor(platform::RequestedPortNumber())) platform::EndProgram(platform::kExitBadSetting);
  // As the screen logger's start: images 0, the receiver's line latched,
  // and the board read its screen makes, so the lines see the same steps.
  lptport::DataImage = 0;
  lptport::ControlImage = 0;
  StartReceiver();
  StartRecording();
  lptport::SelectBoardLine(kReceiverLine, 0);
  lptport::ReadBoardByte(kReceiverLine, 0);
  platform::RunLogStart(kLogFolder, lptport::PortNumber, lptport::DataPort);
  platform::ServiceReady(kLogFolder, LogFileName(platform::ReadDate()), lptport::PortNumber, lptport::DataPort);
}

void ReportEvent(const LoggedEvent& event) {
  ++EventsLogged;
  const lpt::Text iso = IsoText(event.date, event.time, event.milliStamp);
  platform::ServiceEventLogged(EventReportText(iso, Strength, WaitCount), LogFileName(event.date));
}

void NoticeErrorLineHeld(const LoggedEvent& event) {
  ErrorLineHeld = true;
  HeldSince = IsoText(event.date, event.time, event.milliStamp);
  lpt::Text text;
  text.Append("Error line held high since ");
  text.Append(HeldSince);
  platform::ServiceWarning(text);
}

void NoticeErrorLineFallen() {
  ErrorLineHeld = false;
  lpt::Text text;
  text.Append("Error line low again at ");
  text.Append(IsoNow());
  text.Append(", held high since ");
  text.Append(HeldSince);
  platform::ServiceNotice(text);
}

// What the receiver counted while the service was stopped (SIGSTOP) belongs
// to no event it saw: cleared and told to the run log.
void ClearCountAfterStop() {
  const uint8_t left = ClearUnwatchedCount();
  if (left != 0) platform::RunLogMissed(left, "stop");
}

void LogEventSeen() {
  LoggedEvent event;
  if (LogEvent(event)) {
    ReportEvent(event);
    if (LogEventMissedMeanwhile(event)) ReportEvent(event);
  } else {
    NoticeErrorLineHeld(event);
  }
}

void LogEventMissedByLateLook() {
  LoggedEvent event;
  if (LogEventMissedLate(event)) ReportEvent(event);
}

void PollOnce() {
  if (platform::TakeResumedAfterStop()) ClearCountAfterStop();
  // As on the screen: only a look that comes late looks for a missed count.
  const bool late = LookComesLate();
  const uint8_t status = platform::PortRead(lptport::StatusPort);
  if (EventBegins(status)) {
    LogEventSeen();
  } else {
    const bool errorLow = (status & lptport::kErrorBit) == 0;
    if (ErrorLineHeld && errorLow) NoticeErrorLineFallen();
    if (late && errorLow) LogEventMissedByLateLook();
  }
  platform::RunLogPass();
}

}  // namespace

void RunService() {
  StartService();
  while (platform::ServicePass()) PollOnce();
  platform::ServiceEnd(EventsLogged);
}

}  // namespace stormlog
