// The screen's frame, the control register panel and the input panel, which
// reads the byte the board sends back, one nibble per draw.
#pragma once

#include <cstdint>

namespace ifctest {

// The halves of the board's byte as last read: the low one as 0..15, the
// high one in bits 7..4; each keeps its value until Select-In picks it again.
extern uint8_t InputLow;
extern uint8_t InputHigh;
extern uint8_t InputByte;

void DrawScreen();
void DrawControlPanel();
void DrawInputPanel();

// The three key hints of row 22, which the test replaces while it runs.
void DrawKeyHints();

}  // namespace ifctest
