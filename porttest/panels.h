// The screen of the port tester: one framed panel per register, each byte
// shown in decimal, hexadecimal and binary, with the level and pin of every
// line behind it.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace porttest {

// The status byte the panel shows, bits 2..0 cleared.
extern uint8_t StatusImage;

// Frames, titles, key hints and the port number, with the data and control
// panels and the status panel's labels; its byte follows from the loop's
// first wait.
void DrawScreen();
void DrawDataPanel();
void DrawControlPanel();
// The data byte in decimal, hexadecimal and binary (row 5).
void DrawDataByteFields();
// Reads the status register once and redraws the texts that show it, when
// the byte differs from the one on the screen (or DrawScreen came since).
void DrawStatusPanel();

// "HI" or "lo" for the line behind `bit` of `value` (straight 0: the port
// inverts it); "Er" for a bit outside 0..7.
lpt::TextView LevelText(uint8_t value, uint8_t straight, int16_t bit);

// Levels of the control lines from ControlImage.
lpt::TextView StrobeLevel();
lpt::TextView AutofeedLevel();
lpt::TextView InitLevel();
lpt::TextView SelectInLevel();
// "Yes" or "No " (the blank covers the s of a "Yes" shown before).
lpt::TextView IrqEnableText();

// Levels of the status lines from StatusImage, without a new read.
lpt::TextView BusyLevel();
lpt::TextView AckLevel();
lpt::TextView PeLevel();
lpt::TextView SlctLevel();
lpt::TextView ErrLevel();

}  // namespace porttest
