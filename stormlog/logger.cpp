#include "stormlog/logger.h"

#include "lptport/board.h"
#include "lptport/lines.h"
#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "lptport/screenframe.h"
#include "lptport/testsignal.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/portio.h"
#include "platform/program.h"
#include "platform/runlog.h"
#include "screenkit/cursor.h"
#include "screenkit/frames.h"
#include "screenkit/keys.h"
#include "screenkit/textout.h"
#include "stormlog/help.h"
#include "stormlog/receiver.h"
#include "stormlog/record.h"
#include "stormlog/stamp.h"

using namespace lpt::literals;

namespace stormlog {

namespace {

int16_t KeyCode = 0;
bool EndRequested = false;

struct Label {
  int16_t column;
  int16_t row;
  lpt::TextView text;
};

constexpr auto kTitle = "   Demoprogramm für Durarazo-DE-Abfrage   "_cp;
constexpr auto kStrengthLabel = "Stärke"_cp;

constexpr Label kColumnLabels[] = {
    {3, 9, "ERROR"}, {10, 9, "Datum"}, {23, 9, "Uhrzeit"}, {50, 9, kStrengthLabel}, {72, 9, "waits"},
};

// The first entry also blanks row 22 up to column 78.
constexpr int16_t kLegendRow = 22;
constexpr int16_t kLegendBlankWidth = 74;
constexpr Label kKeyLegend[] = {
    {5, kLegendRow, "<F1> Hilfe"}, {20, kLegendRow, "<F3> Reset"}, {35, kLegendRow, "<F5> Test"},
    {67, kLegendRow, "<F10> Ende"},
};

void DrawKeyLegend() {
  bool first = true;
  for (const Label& label : kKeyLegend) {
    screenkit::WriteAt(label.column, label.row, "LOW ", label.text, first ? kLegendBlankWidth : 0);
    first = false;
  }
}

// Strikes counted while the program did not watch the Error line (the test
// signal, a stop from outside) would be added to the next event's strength:
// the count is cleared, and where it was not 0 the screen tells so. It is
// no event and goes in no file. (The screen drawn after the help screen
// clears the count by its board read.)
constexpr int16_t kUnwatchedRow = 14;
constexpr auto kUnwatchedNotice = "Blitze während Test oder Halt nicht beobachtet, Zählerstand"_cp;

void ClearCountLeftUnwatched() {
  const uint8_t left = ClearUnwatchedCount();
  if (left == 0) return;
  screenkit::WriteAt(5, kUnwatchedRow, "HIGH", kUnwatchedNotice, 0);
  screenkit::WriteNumAt(static_cast<int16_t>(6 + kUnwatchedNotice.size()), kUnwatchedRow, "HIGH", left, 5, 0);
}

void StartLogger() {
  platform::SetTextAttr(platform::kAttrNormal);
  platform::ClearScreen();
  EndRequested = false;
  KeyCode = 0;
  lptport::DataImage = 0;
  lptport::ControlImage = 0;
  StartReceiver();
  StartRecording();
  lptport::SelectBoardLine(kReceiverLine, 0);
  DrawLoggerScreen();
  platform::RunLogStart(kLogFolder, lptport::PortNumber, lptport::DataPort);
}

void RunCommand() {
  switch (KeyCode) {
    case screenkit::kKeyCodeF1:
      ShowLoggerHelp();
      break;
    case screenkit::kKeyCodeF3:
      ResetReceiverCounter();
      break;
    case screenkit::kKeyCodeF5:
      lptport::RunTestSignal();
      DrawKeyLegend();
      ClearCountLeftUnwatched();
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
  screenkit::DrawFrame(1, 1, 80, 24, "INV ", screenkit::kSingleLines);
  screenkit::WriteAt(12, 1, "INV ", kTitle, 0);
  screenkit::DrawFrame(2, 8, 79, 12, "HIGH", screenkit::kSingleLines);
  screenkit::WriteAt(8, 8, "HIGH", " Blitzereignisse ", 0);
  for (const Label& label : kColumnLabels) screenkit::WriteAt(label.column, label.row, "LOW ", label.text, 0);
  // Not used; it leaves the receiver's line selected and Strobe high.
  lptport::ReadBoardByte(kReceiverLine, 0);
  DrawKeyLegend();
  lptport::WritePortLabel();
  screenkit::WriteAt(72, 24, "LOW ", " V 0600 ", 0);
}

bool PollOnce() {
  const uint8_t status = platform::PortRead(lptport::StatusPort);
  const lptport::Level error = lptport::LineLevel(status, lptport::kLineStraight, lptport::kErrorBitNumber);
  if (EventBegins(status)) RecordEvent();
  lptport::WriteLevelAt(3, 10, "HIGH", error);
  platform::RunLogPass();
  if (platform::TakeResumedAfterStop()) ClearCountLeftUnwatched();
  return platform::KeyPressed();
}

void RunLogger() {
  StartLogger();
  while (!EndRequested) {
    cursor::HideCursor();
    while (!PollOnce()) {
    }
    KeyCode = screenkit::ReadKeyCode();
    RunCommand();
  }
  platform::RunLogEndByKey();
  cursor::RestoreCursor();
  platform::ClearScreen();
}

}  // namespace stormlog
