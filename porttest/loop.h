// The port tester's life: a passive start-up that takes the output bytes
// over from the port, the key loop that polls the status lines while it
// waits, the single-key commands, and the end.
#pragma once

#include <cstdint>

namespace porttest {

// The program's own register images: seeded from the port at start-up, so
// nothing changes on the lines until the first key.
extern uint8_t DataImage;
extern uint8_t ControlImage;  // bits 7..5 always 0
extern bool EndRequested;

// One status read in this time while the loop waits for a key, resting in
// between where the platform can rest: some 1100 reads a second.
constexpr uint16_t kStatusPassMicros = 900;

// The whole program after the platform's own start: cursor, port choice,
// start-up, loop, end. Does not return.
void RunProgram();

void StartUp();
void RunMainLoop();
[[noreturn]] void EndPorttest();

void DispatchKey(int16_t keyCode);

void ToggleStrobe();
void ToggleAutofeed();
void ToggleInit();
void ToggleSelectIn();
void ToggleIrqEnable();

}  // namespace porttest
