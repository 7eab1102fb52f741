// The keys both testers answer in their main loop, one command each, as the
// shared help page lists them. Letters act alike in upper and lower case.
// F1 is the same in both: the shared help page, then the tester's screen
// drawn anew onto a cleared one.
#pragma once

#include <cstdint>

namespace testerkit {

struct TesterCommands {
  void (*toggleStrobe)();      // S
  void (*toggleAutofeed)();    // A
  void (*toggleInit)();        // I
  void (*toggleSelectIn)();    // L
  void (*toggleIrqEnable)();   // R
  void (*editDataByte)();      // D
  void (*drawScreen)();        // after the help page of F1
  void (*runTest)();           // F5
  void (*end)();               // F10
};

// Runs the command of `keyCode` (a character code, or minus an extended
// key's second code); any other key does nothing.
void DispatchTesterKey(const TesterCommands& commands, int16_t keyCode);

}  // namespace testerkit
