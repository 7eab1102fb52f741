// The fixed frame of the screen and the two lower panels.
#include "ifctest/io_panels.h"

#include <cstddef>

#include "ifctest/board_panel.h"
#include "lptport/lines.h"
#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "testerkit/screenframe.h"
#include "platform/portio.h"
#include "screenkit/textout.h"

using namespace lpt::literals;

namespace ifctest {

uint8_t InputLow = 0;
uint8_t InputHigh = 0;
uint8_t InputByte = 0;

namespace {

constexpr auto kProgramTitle = "   Testprogramm für LPT-Interface   "_cp;

// Each title stands on the top line of its frame.
constexpr testerkit::PanelFrame kFrames[] = {
    {1, 1, 80, 24, "INV ", 12, kProgramTitle},
    {2, 2, 79, 11, "HIGH", 8, " Ausgabe (Datenregister) "},
    {2, 12, 79, 16, "HIGH", 8, " Controlregister "},
    {2, 17, 79, 23, "HIGH", 8, " Eingabe (Statusregister) "},
};

// A write of the control panel: its text, or (with `line` set) in its place
// the level of the control line with that register bit.
struct ControlWrite {
  screenkit::PlacedText placed;
  uint8_t line;
};

// The bars of row 13 mark the lines the port inverts. L and R fill the gaps
// their names leave, so they follow them.
constexpr ControlWrite kControlWrites[] = {
    {{18, 13, "LOW ", "______"}, 0},
    {{18, 14, "HIGH", "S"}, 0},
    {{19, 14, "LOW ", "trobe"}, 0},
    {{20, 15, "LOW ", ""}, lptport::kStrobeBit},
    {{31, 13, "LOW ", "________"}, 0},
    {{31, 14, "HIGH", "A"}, 0},
    {{32, 14, "LOW ", "utofeed"}, 0},
    {{34, 15, "LOW ", ""}, lptport::kAutofeedBit},
    {{44, 14, "HIGH", "I"}, 0},
    {{45, 14, "LOW ", "nit"}, 0},
    {{45, 15, "LOW ", ""}, lptport::kInitBit},
    {{57, 13, "LOW ", "______"}, 0},
    {{57, 14, "LOW ", "S CTIN"}, 0},
    {{58, 14, "HIGH", "L"}, 0},
    {{59, 15, "LOW ", ""}, lptport::kSelectInBit},
    {{70, 14, "LOW ", "I Qenable"}, 0},
    {{71, 14, "HIGH", "R"}, 0},
    {{73, 15, "LOW ", ""}, lptport::kIrqEnableBit},
};

constexpr int16_t kInputRow = 20;

lptport::Level ControlLineLevel(uint8_t line) {
  switch (line) {
    case lptport::kStrobeBit: return lptport::StrobeState();
    case lptport::kAutofeedBit: return lptport::AutofeedState();
    case lptport::kInitBit: return lptport::InitState();
    case lptport::kSelectInBit: return lptport::SelectInState();
    default: return lptport::IrqEnableState();
  }
}

// Characters first .. first+3 (counted from 1) of the binary text.
lpt::Text BinQuarter(uint8_t value, uint16_t first) {
  const lpt::Text bin = screenkit::BinText(value);
  return lpt::Text(lpt::TextView(bin.chars + first - 1, 4));
}

uint8_t ReadStatus() { return platform::PortRead(lptport::StatusPort); }

}  // namespace

void DrawScreen() {
  testerkit::DrawPanelFrames(kFrames);
  DrawBoardPanel();
  DrawControlPanel();
  DrawInputPanel();
  DrawKeyHints();
  testerkit::WritePortLabel();
}

void DrawKeyHints() { testerkit::DrawKeyHints(74); }

void DrawControlPanel() {
  const uint8_t control = lptport::ControlImage;
  screenkit::WriteAt(3, 14, "LOW ", "Controlbyte", 0);
  screenkit::WriteAt(3, 15, "LOW ", testerkit::DollarHexText(control), 0);
  screenkit::WriteAt(7, 15, "LOW ", screenkit::BinText(control), 0);
  for (const ControlWrite& w : kControlWrites) {
    if (w.line != 0) {
      lptport::WriteLevelAt(w.placed.column, w.placed.row, w.placed.keyword, ControlLineLevel(w.line));
    } else {
      screenkit::WritePlaced(w.placed);
    }
  }
}

// Select-In picks the half the board puts on status bits 7..4; the other
// half stays as an earlier draw read it.
void DrawInputPanel() {
  const uint8_t status = ReadStatus();
  const bool lowHalf = lptport::SelectInState() == lptport::kLevelLow;
  if (lowHalf) {
    InputLow = static_cast<uint8_t>(status >> 4);
  } else {
    InputHigh = static_cast<uint8_t>(status & 0xF0);
  }
  InputByte = static_cast<uint8_t>(InputHigh + InputLow);
  screenkit::WriteAt(41, 19, "LOW ", "Byte input", 0);
  screenkit::WriteAt(54, 19, "LOW ", "D7 D6 D5 D4 D3 D2 D1 D0", 0);
  if (lowHalf) {
    screenkit::WriteAt(49, kInputRow, "LOW ", BinQuarter(InputLow, 5), 0);
  } else {
    screenkit::WriteAt(45, kInputRow, "LOW ", BinQuarter(InputHigh, 1), 0);
  }
  screenkit::WriteAt(41, kInputRow, "LOW ", testerkit::DollarHexText(InputByte), 0);
  // Bits 3 and 7 travel on Busy and are shown as the register reads them.
  for (int16_t bit = 0; bit < 8; ++bit) {
    lptport::WriteLevelAt(static_cast<int16_t>(75 - 3 * bit), kInputRow, "LOW ",
                          lptport::LineLevel(InputByte, lptport::kLineStraight, bit));
  }
  screenkit::WriteAt(25, 19, "LOW ", "ERROR", 0);
  const uint8_t errorStatus = ReadStatus();
  lptport::WriteLevelAt(27, kInputRow, "LOW ",
                        lptport::LineLevel(errorStatus, lptport::kLineStraight, lptport::kErrorBitNumber));
}

}  // namespace ifctest
