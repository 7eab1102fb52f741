/*
 * Draws the fixed parts of the panel screens, namely titled frames, port label and key hints, at
 * 1-based screen positions through the screenkit writers.
 */
#include "lptport/screenframe.h"

#include "lptport/portselect.h"
#include "screenkit/frames.h"
#include "screenkit/textout.h"

namespace lptport {

void DrawPanelFrames(const PanelFrame* frames, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const PanelFrame& frame = frames[i];
    screenkit::DrawFrame(frame.left, frame.top, frame.right, frame.bottom, frame.keyword, screenkit::kSingleLines);
    // Written after the frame because the title sits in the top border and would otherwise be
    // overdrawn.
    screenkit::WriteAt(frame.titleColumn, frame.top, frame.keyword, frame.title, 0);
  }
}

void WritePortLabel() {
  screenkit::WriteAt(72, 23, "LOW ", " LPT  ", 0);
  // Column 76 is the first of the label's two trailing blanks, so the label has to be written
  // before it.
  screenkit::WriteNumAt(76, 23, "LOW ", PortNumber, 2, 0);
}

lpt::Text DollarHexText(uint8_t value) {
  lpt::Text text("$");
  text.Append(screenkit::HexText(value));
  return text;
}

void DrawKeyHints(int16_t firstWidth) {
  screenkit::WriteAt(5, 22, "LOW ", "<F1> Hilfe", firstWidth);
  screenkit::WriteAt(35, 22, "LOW ", "<F5> Test", 0);
  screenkit::WriteAt(67, 22, "LOW ", "<F10> Ende", 0);
}

}  // namespace lptport
