#include "stormlog/logger.h"

#include "lptport/board.h"
#include "testerkit/keyloop.h"
#include "lptport/lines.h"
#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "testerkit/screenframe.h"
#include "testerkit/testsignal.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/portio.h"
#include "platform/program.h"
#include "platform/runlog.h"
#include "platform/statuschange.h"
#include "screenkit/cursor.h"
#include "screenkit/keys.h"
#include "screenkit/textout.h"
#include "stormlog/help.h"
#include "stormlog/receiver.h"
#include "stormlog/record.h"
#include "stormlog/stamp.h"

using namespace lpt::literals;

namespace stormlog {

namespace {

bool EndRequested = false;

// The longest sleep where the port tells Error's changes: the run log's
// hourly record still comes in time.
constexpr uint16_t kIdleWaitMs = 1000;

constexpr auto kTitle = "   Demoprogramm für Durarazo-DE-Abfrage   "_cp;
constexpr auto kStrengthLabel = "Stärke"_cp;

constexpr testerkit::PanelFrame kFrames[] = {
    {1, 1, 80, 24, "INV ", 12, kTitle},
    {2, 8, 79, 12, "HIGH", 8, " Blitzereignisse "},
};

constexpr screenkit::PlacedText kColumnLabels[] = {
    {3, 9, "LOW ", "ERROR"},         {10, 9, "LOW ", "Datum"}, {23, 9, "LOW ", "Uhrzeit"},
    {50, 9, "LOW ", kStrengthLabel}, {72, 9, "LOW ", "waits"},
};

// The testers' key hints, the first blanking row 22 up to column 78, with
// the logger's own F3 among them.
constexpr int16_t kLegendBlankWidth = 74;

void DrawKeyLegend() {
  testerkit::DrawKeyHints(kLegendBlankWidth);
  screenkit::WriteAt(20, 22, "LOW ", "<F3> Reset", 0);
}

// Strikes counted while the program did not watch the Error line (the test
// signal, a stop from outside) would be added to the next event's strength:
// the count is cleared, and where it was not 0 the screen tells so. It is
// no event and goes in no file. (The screen drawn after the help screen
// clears the count by its board read.)
constexpr int16_t kUnwatchedRow = 14;
constexpr auto kUnwatchedNotice = "Blitze während Test oder Halt nicht beobachtet, Zählerstand"_cp;

void ClearCountLeftUnwatched(lpt::TextView during) {
  const uint8_t left = ClearUnwatchedCount();
  if (left == 0) return;
  platform::RunLogMissed(left, during);
  screenkit::WriteAt(5, kUnwatchedRow, "HIGH", kUnwatchedNotice, 0);
  screenkit::WriteNumAt(static_cast<int16_t>(6 + kUnwatchedNotice.size()), kUnwatchedRow, "HIGH", left, 5, 0);
}

void StartLogger() {
  platform::SetTextAttr(platform::kAttrNormal);
  platform::ClearScreen();
  EndRequested = false;
  lptport::DataImage = 0;
  lptport::ControlImage = 0;
  StartReceiver();
  StartRecording();
  lptport::SelectBoardLine(kReceiverLine, 0);
  DrawLoggerScreen();
  platform::RunLogStart(kLogFolder, lptport::PortNumber, lptport::DataPort);
}

void RunCommand(int16_t keyCode) {
  switch (keyCode) {
    case screenkit::kKeyCodeF1:
      ShowLoggerHelp();
      break;
    case screenkit::kKeyCodeF3: {
      // A count still there after the reset (a strike between the pulses
      // and the read) must not go into the next event: shown, then cleared.
      uint8_t left = 0;
      ResetReceiverCounter();
      if (TakeCountLeftUnseen(left)) platform::RunLogMissed(left, "reset");
      break;
    }
    case screenkit::kKeyCodeF5:
      testerkit::RunTestSignal();
      DrawKeyLegend();
      ClearCountLeftUnwatched("test");
      break;
    case screenkit::kKeyCodeF10:
      EndRequested = true;
      break;
    default:
      break;
  }
}

}  // namespace

void DrawLoggerScreen() {
  testerkit::DrawPanelFrames(kFrames);
  screenkit::WritePlaced(kColumnLabels);
  // Not used; it leaves the receiver's line selected and Strobe high.
  lptport::ReadBoardByte(kReceiverLine, 0);
  DrawKeyLegend();
  testerkit::WritePortLabel();
  screenkit::WriteAt(72, 24, "LOW ", " V 0600 ", 0);
}

bool PollOnce() {
  // What the receiver counted while the program was stopped is cleared
  // before the next look for an event: a strike still going on at the
  // resume would else be logged with all of them.
  if (platform::TakeResumedAfterStop()) ClearCountLeftUnwatched("stop");
  // A look that comes late may have missed a whole strike: its count is
  // looked for then, and only then, so the idle poll stays one status read.
  // (A line held high gives no count.)
  const bool late = LookComesLate();
  const uint8_t status = platform::PortRead(lptport::StatusPort);
  const lptport::Level error = lptport::LineLevel(status, lptport::kLineStraight, lptport::kErrorBitNumber);
  const bool event = EventBegins(status);
  if (event) {
    RecordEvent();
  } else if (late && error != lptport::kLevelHigh) {
    RecordEventMissedLate();
  }
  lptport::WriteLevelAt(3, 10, "HIGH", error);
  platform::RunLogPass();
  // After an event the line is read again at once: the event's own reads
  // took its fall, so no change would end the sleep.
  return event ? platform::KeyPressed() : platform::KeyPressedOrStatusChange(kIdleWaitMs);
}

void RunLogger() {
  StartLogger();
  testerkit::RunKeyLoop({PollOnce, RunCommand, nullptr}, EndRequested);
  platform::RunLogEndByKey();
  cursor::RestoreCursor();
  platform::ClearScreen();
}

}  // namespace stormlog
