// The key loop: one command per key, then both output registers rewritten
// (control first, data second) and the three panels redrawn, so the screen
// and the port never drift apart.
#include "ifctest/loop.h"

#include "ifctest/board_panel.h"
#include "ifctest/dialogs.h"
#include "ifctest/io_panels.h"
#include "lptport/board.h"
#include "testerkit/keyloop.h"
#include "lptport/lines.h"
#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "testerkit/testerkeys.h"
#include "platform/console.h"
#include "platform/program.h"
#include "screenkit/cursor.h"
#include "screenkit/keys.h"
#include "screenkit/textout.h"

namespace ifctest {

bool EndRequested = false;
bool AddressUnknown = true;

namespace {

void FlipControlBit(uint8_t mask) { lptport::ControlImage = static_cast<uint8_t>(lptport::ControlImage ^ mask); }

void WriteRegisters() {
  lptport::WriteControlImage();
  lptport::WriteDataImage();
}

void RedrawAfterKey() {
  WriteRegisters();
  DrawBoardPanel();
  DrawControlPanel();
  DrawInputPanel();
}

void RequestEnd() { EndRequested = true; }

constexpr testerkit::TesterCommands kCommands = {ToggleStrobe,   ToggleAutofeed,  ToggleInit,
                                               ToggleSelectIn, ToggleIrqEnable, EditDataByte,
                                               DrawScreen,     RunTest,         RequestEnd};

// Nothing is polled while the loop waits: the panels change only by keys.
bool WaitForKey() {
  screenkit::WaitForKey();
  return true;
}

constexpr testerkit::KeyLoop kKeyLoop = {WaitForKey, DispatchKey, RedrawAfterKey};

}  // namespace

void RunProgram() {
  cursor::SaveCursor();
  lptport::PortStartup();
  StartUp();
  RunMainLoop();
  EndIfctest();
}

void StartUp() {
  platform::SetTextAttr(platform::kAttrNormal);
  platform::ClearScreen();
  AddressUnknown = true;
  EndRequested = false;
  lptport::DataImage = 0;
  lptport::AddressByte = 255;
  lptport::ControlImage = 0;
  InputLow = 0;
  InputHigh = 0;
  WriteRegisters();
  DrawScreen();
}

void RunMainLoop() { testerkit::RunKeyLoop(kKeyLoop, EndRequested); }

void EndIfctest() {
  screenkit::WriteAt(1, 1, "LOW ", " ", 0);
  cursor::RestoreCursor();
  platform::ClearScreen();
  // The port keeps what was last written: the board stays as the user left it.
  platform::EndProgram(0);
}

void DispatchKey(int16_t keyCode) { testerkit::DispatchTesterKey(kCommands, keyCode); }

void ToggleStrobe() { FlipControlBit(lptport::kStrobeBit); }
void ToggleAutofeed() { FlipControlBit(lptport::kAutofeedBit); }
void ToggleSelectIn() { FlipControlBit(lptport::kSelectInBit); }
void ToggleIrqEnable() { FlipControlBit(lptport::kIrqEnableBit); }

// A rising Init loads the board's latch from the data lines, which hold
// DataImage since the previous pass wrote it.
void ToggleInit() {
  const lptport::Level before = lptport::InitState();
  FlipControlBit(lptport::kInitBit);
  if (before == lptport::kLevelLow && lptport::InitState() == lptport::kLevelHigh) {
    lptport::AddressByte = lptport::DataImage;
    AddressUnknown = false;
  }
}

}  // namespace ifctest
