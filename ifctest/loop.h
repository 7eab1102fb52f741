// The interface tester's life: start-up, the key loop with its commands,
// and the end.
#pragma once

#include <cstdint>

namespace ifctest {

extern bool EndRequested;
// True until the I command first raises Init: the board's latch holds
// whatever it held before the program ran.
extern bool AddressUnknown;

// The whole program after the platform's own start: cursor, port choice,
// start-up, loop, end. Does not return.
void RunProgram();

void StartUp();
void RunMainLoop();
[[noreturn]] void EndIfctest();

void DispatchKey(int16_t keyCode);

void ToggleStrobe();
void ToggleAutofeed();
void ToggleInit();
void ToggleSelectIn();
void ToggleIrqEnable();

}  // namespace ifctest
