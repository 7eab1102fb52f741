// The key loop: while no key waits the status panel is read well over a
// thousand times a second and redrawn when it changed; after every key,
// command or not, both output registers are written (control first, data
// second) and the output panels redrawn, which also takes back what the
// commands' own screens changed.
#include "porttest/loop.h"

#include "testerkit/keyloop.h"
#include "lptport/lines.h"
#include "lptport/portselect.h"
#include "testerkit/testerkeys.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/portio.h"
#include "platform/program.h"
#include "porttest/data_entry.h"
#include "porttest/panels.h"
#include "porttest/testsignal.h"
#include "screenkit/cursor.h"

namespace porttest {

uint8_t DataImage = 0;
uint8_t ControlImage = 0;
bool EndRequested = false;

namespace {

// Control bits 7..5 carry no line; they are dropped once and never set.
constexpr uint8_t kControlImageBits = 0x1F;

void AddToControl(int16_t weight) { ControlImage = static_cast<uint8_t>(ControlImage + weight); }

// Adds the weight when the line's text shows the bit as 0, else takes it
// off, so one key flips exactly one bit.
void FlipControlBit(bool bitIsSet, uint8_t weight) {
  AddToControl(bitIsSet ? static_cast<int16_t>(-weight) : static_cast<int16_t>(weight));
}

void WriteRegisters() {
  platform::PortWrite(lptport::ControlPort, ControlImage);
  platform::PortWrite(lptport::DataPort, DataImage);
}

// A rest between the reads costs a change nothing that a person could
// see, and saves a core.
bool PollStatusOnce() {
  DrawStatusPanel();
  return platform::KeyPressedAfterRest(kStatusPassMicros);
}

void RedrawAfterKey() {
  WriteRegisters();
  DrawDataPanel();
  DrawControlPanel();
}

void RequestEnd() { EndRequested = true; }

constexpr testerkit::TesterCommands kCommands = {ToggleStrobe,   ToggleAutofeed,  ToggleInit,
                                               ToggleSelectIn, ToggleIrqEnable, EditDataByte,
                                               DrawScreen,     RunTest,         RequestEnd};

constexpr testerkit::KeyLoop kKeyLoop = {PollStatusOnce, DispatchKey, RedrawAfterKey};

}  // namespace

void RunProgram() {
  cursor::SaveCursor();
  StartUp();
  RunMainLoop();
  EndPorttest();
}

// Passive: the output registers are read, not written, so the port keeps
// what it held until the first key.
void StartUp() {
  platform::SetTextAttr(platform::kAttrNormal);
  platform::ClearScreen();
  EndRequested = false;
  lptport::SelectPortVariant();
  lptport::DerivePortSet();
  DataImage = platform::PortRead(lptport::DataPort);
  ControlImage = static_cast<uint8_t>(platform::PortRead(lptport::ControlPort) & kControlImageBits);
  DrawScreen();
}

void RunMainLoop() { testerkit::RunKeyLoop(kKeyLoop, EndRequested); }

// The port keeps the bytes last written: nothing is reset.
void EndPorttest() {
  cursor::RestoreCursor();
  platform::ClearScreen();
  platform::EndProgram(0);
}

void DispatchKey(int16_t keyCode) { testerkit::DispatchTesterKey(kCommands, keyCode); }

// Strobe, Autofeed and Select-In are inverted: "lo" means their bit is 1.
void ToggleStrobe() { FlipControlBit(StrobeLevel() == "lo", lptport::kStrobeBit); }
void ToggleAutofeed() { FlipControlBit(AutofeedLevel() == "lo", lptport::kAutofeedBit); }
void ToggleInit() { FlipControlBit(!(InitLevel() == "lo"), lptport::kInitBit); }
void ToggleSelectIn() { FlipControlBit(SelectInLevel() == "lo", lptport::kSelectInBit); }
void ToggleIrqEnable() { FlipControlBit(!(IrqEnableText() == "No "), lptport::kIrqEnableBit); }

}  // namespace porttest
