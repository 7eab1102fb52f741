// What the screen programs' screens share: panel frames with their titles,
// the port label on the bottom frame line, the key hints of row 22 and the
// way a byte is shown in hexadecimal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace testerkit {

// A single-line frame; its title stands on the top line in the same video.
// Each screen has the outer one and one per panel.
struct PanelFrame {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
  lpt::TextView keyword;
  int16_t titleColumn;
  lpt::TextView title;
};

// In order, each frame with its title.
void DrawPanelFrames(const PanelFrame* frames, size_t count);

template <size_t N>
void DrawPanelFrames(const PanelFrame (&frames)[N]) {
  DrawPanelFrames(frames, N);
}

// " LPT" and the chosen port's number, from column 72 of row 23.
void WritePortLabel();

// "$" and two hex digits, as every byte on the screens is shown.
lpt::Text DollarHexText(uint8_t value);

// "<F1> Hilfe" padded to `firstWidth`, then "<F5> Test" and "<F10> Ende".
// A width reaching the frame also blanks what the test signal's prompt left.
void DrawKeyHints(int16_t firstWidth);

}  // namespace testerkit
