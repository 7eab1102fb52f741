/*
 * Draws the parts the screens share straight onto the screen, from fixed texts or the caller's
 * data; DollarHexText alone returns its text instead.
 */
#include "testerkit/screenframe.h"

#include "lptport/portselect.h"
#include "screenkit/frames.h"
#include "screenkit/textout.h"

namespace testerkit {
namespace {

constexpr screenkit::PlacedText kKeyHints[] = {
    {5, 22, "LOW ", "<F1> Hilfe"},
    {35, 22, "LOW ", "<F5> Test"},
    {67, 22, "LOW ", "<F10> Ende"},
};

}  // namespace

void DrawPanelFrames(const PanelFrame* frames, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const PanelFrame& frame = frames[i];
    // The frame comes first: its top line would overwrite a title already standing there.
    screenkit::DrawFrame(frame.left, frame.top, frame.right, frame.bottom, frame.keyword, screenkit::kSingleLines);
    screenkit::WriteAt(frame.titleColumn, frame.top, frame.keyword, frame.title, 0);
  }
}

void WritePortLabel() {
  screenkit::WriteAt(72, 23, "LOW ", " LPT  ", 0);
  // Columns 76 and 77 are the two blanks that end the label, so the number fills them.
  screenkit::WriteNumAt(76, 23, "LOW ", lptport::PortNumber, 2, 0);
}

// Built from characters, not from a Text("$"): the compiler keeps such a
// constant Text as a whole 256-byte image in the program.
lpt::Text DollarHexText(uint8_t value) {
  const lpt::Text hex = screenkit::HexText(value);
  const char chars[] = {'$', static_cast<char>(hex[0]), static_cast<char>(hex[1])};
  // The array has no terminating zero, so its size, 3, is the text's length.
  return lpt::Text(lpt::TextView(chars, sizeof chars));
}

void DrawKeyHints(int16_t firstWidth) {
  const screenkit::PlacedText& first = kKeyHints[0];
  screenkit::WriteAt(first.column, first.row, first.keyword, first.text, firstWidth);
  // The 2 is the number of hints left after the first, which is written apart for its variable
  // width.
  screenkit::WritePlaced(kKeyHints + 1, 2);
}

}  // namespace testerkit
