// The program's images of the two output registers, the level of the line
// behind any register bit, and setters for single control lines. The output
// registers are never read back: a program changes an image and writes the
// whole byte.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace lptport {

extern uint8_t DataImage;
extern uint8_t ControlImage;

// 0 low, 1 high, 2 for a bit number outside 0..7.
using Level = uint8_t;
constexpr Level kLevelLow = 0;
constexpr Level kLevelHigh = 1;
constexpr Level kLevelNoBit = 2;

// How the port passes a line between its pin and its bit.
constexpr uint8_t kLineInverted = 0;
constexpr uint8_t kLineStraight = 1;

// `straight`: kLineInverted for a line the port inverts.
Level LineLevel(uint8_t value, uint8_t straight, int16_t bit);

Level StrobeState();
Level AutofeedState();
Level InitState();
Level SelectInState();
Level IrqEnableState();

// "lo", "HI" or "ER", two columns wide.
void WriteLevelAt(int16_t column, int16_t row, lpt::TextView keyword, Level level);

// Each sets one line (flag 0 low, else high) in ControlImage and writes the
// whole image to the control register, even when nothing changed.
void SetStrobe(uint8_t level);
void SetAutofeed(uint8_t level);
void SetInit(uint8_t level);
void SetSelectIn(uint8_t level);

// One byte write of the image to its register.
void WriteControlImage();
void WriteDataImage();

}  // namespace lptport
