// The three register panels and the fixed texts of the screen, each a table
// of writes made in order (a later write wins where two share cells). The
// panels keep nothing of their own: one call redraws all of a panel.
#include "porttest/panels.h"

#include <cstddef>

#include "lptport/lines.h"
#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "testerkit/screenframe.h"
#include "platform/portio.h"
#include "porttest/loop.h"
#include "screenkit/textout.h"

using namespace lpt::literals;

namespace porttest {

uint8_t StatusImage = 0;

namespace {

constexpr lpt::TextView kLow = "LOW ";
constexpr lpt::TextView kHigh = "HIGH";
constexpr lpt::TextView kInverse = "INV ";

// Status bits 2..0 carry no line and always show as 0.
constexpr uint8_t kStatusLineBits = 0xF8;

using lptport::kLineInverted;
using lptport::kLineStraight;

enum class Show : uint8_t { kText, kDecimal, kHex, kBinary, kLevel, kPortNumber };

// One write of a panel: a fixed text, or in its place a view of the panel's
// byte, the level text of one line, or the port number.
struct PanelWrite {
  screenkit::PlacedText placed;
  Show show;
  lpt::TextView (*level)();
};

constexpr PanelWrite Text(int16_t column, int16_t row, lpt::TextView keyword, lpt::TextView text) {
  return {{column, row, keyword, text}, Show::kText, nullptr};
}
constexpr PanelWrite Byte(int16_t column, int16_t row, Show show) {
  return {{column, row, kLow, {}}, show, nullptr};
}
constexpr PanelWrite Level(int16_t column, int16_t row, lpt::TextView (*level)()) {
  return {{column, row, kLow, {}}, Show::kLevel, level};
}
constexpr PanelWrite PortDigit(int16_t column, int16_t row) {
  return {{column, row, kLow, {}}, Show::kPortNumber, nullptr};
}

constexpr auto kBinaryHeader = "Dez Hex Binär"_cp;
constexpr auto kProgramTitle = "   Testprogramm für parallele Schnittstelle   "_cp;

// Each title stands on the top line of its frame.
constexpr testerkit::PanelFrame kFrames[] = {
    {1, 1, 80, 24, kInverse, 12, kProgramTitle},
    {2, 2, 79, 7, kHigh, 8, " Ausgabe (Datenregister) "},
    {2, 9, 79, 14, kHigh, 8, " Ausgabe (Controlregister) "},
    {2, 16, 79, 21, kHigh, 8, " Eingabe (Statusregister) "},
};

// "atenbyteinhalt LPT" ends on the blank first column of the port number's
// field, so row 3 reads Datenbyteinhalt LPT1: with the D highlighted.
constexpr PanelWrite kDataPanelHead[] = {
    Text(5, 3, kHigh, "D"),
    PortDigit(23, 3),
    Text(6, 3, kLow, "atenbyteinhalt LPT"),
    Text(25, 3, kLow, ":"),
    Text(5, 4, kLow, kBinaryHeader),
};
// The test signal redraws these alone.
constexpr PanelWrite kDataByteFields[] = {
    Byte(5, 5, Show::kDecimal),
    Byte(9, 5, Show::kHex),
    Byte(13, 5, Show::kBinary),
};
constexpr PanelWrite kDataPanelRest[] = {
    Text(38, 5, kLow, "Pegel->"),
    Text(40, 6, kLow, "Pin->"),
    Text(48, 6, kLow, " 9  8  7  6  5  4  3  2"),
    Text(48, 4, kLow, "D7 D6 D5 D4 D3 D2 D1 D0"),
};

// Bars mark the lines the port inverts. L and R fill the gaps their names
// leave, so they follow them; each pin number stands right-aligned under
// its line's level field.
constexpr PanelWrite kControlPanel[] = {
    Text(5, 10, kLow, "Controlbyte"),
    Text(5, 11, kLow, kBinaryHeader),
    Byte(5, 12, Show::kDecimal),
    Byte(9, 12, Show::kHex),
    Byte(13, 12, Show::kBinary),
    Text(25, 11, kLow, "I Qenable"),
    Text(26, 11, kHigh, "R"),
    Level(28, 12, IrqEnableText),
    Text(38, 12, kLow, "Pegel->"),
    Text(40, 13, kLow, "Pin->"),
    Text(48, 13, kLow, "17     16      14        1"),
    Text(46, 10, kLow, "______"),
    Text(46, 11, kLow, "S CTIN"),
    Text(47, 11, kHigh, "L"),
    Level(48, 12, SelectInLevel),
    Text(54, 11, kHigh, "I"),
    Text(55, 11, kLow, "nit"),
    Level(55, 12, InitLevel),
    Text(60, 10, kLow, "________"),
    Text(60, 11, kHigh, "A"),
    Text(61, 11, kLow, "utofeed"),
    Level(63, 12, AutofeedLevel),
    Text(70, 10, kLow, "______"),
    Text(70, 11, kHigh, "S"),
    Text(71, 11, kLow, "trobe"),
    Level(72, 12, StrobeLevel),
};

// Inputs: no command letters. Busy and Err carry a bar: Busy because the
// port inverts it, Err because the tester has always shown the Error line
// as the active-low signal of the printer interface. The labels stand with
// the screen; the loop redraws only the texts of the byte, none of which
// shares a cell with a label.
constexpr PanelWrite kStatusLabels[] = {
    Text(5, 17, kLow, "Statusbyte"),
    Text(5, 18, kLow, kBinaryHeader),
    Text(38, 19, kLow, "Pegel->"),
    Text(40, 20, kLow, "Pin->"),
    Text(48, 20, kLow, "11    10  12   13    15"),
    Text(47, 17, kLow, "____"),
    Text(47, 18, kLow, "Busy"),
    Text(53, 18, kLow, "ACK"),
    Text(58, 18, kLow, "PE"),
    Text(62, 18, kLow, "SLCT"),
    Text(68, 17, kLow, "___"),
    Text(68, 18, kLow, "Err"),
};
constexpr PanelWrite kStatusFields[] = {
    Byte(5, 19, Show::kDecimal),
    Byte(9, 19, Show::kHex),
    Byte(13, 19, Show::kBinary),
    Level(48, 19, BusyLevel),
    Level(54, 19, AckLevel),
    Level(58, 19, PeLevel),
    Level(63, 19, SlctLevel),
    Level(69, 19, ErrLevel),
};

// False until the fields show StatusImage: after every whole redraw.
bool statusShown = false;

void WriteInPlace(const screenkit::PlacedText& p, lpt::TextView text) {
  screenkit::WriteAt(p.column, p.row, p.keyword, text, 0);
}

void WritePanelEntry(const PanelWrite& w, uint8_t value) {
  const screenkit::PlacedText& p = w.placed;
  switch (w.show) {
    case Show::kText: screenkit::WritePlaced(p); break;
    case Show::kDecimal: WriteInPlace(p, screenkit::NumText(value, 3)); break;
    case Show::kHex: WriteInPlace(p, testerkit::DollarHexText(value)); break;
    case Show::kBinary: WriteInPlace(p, screenkit::BinText(value)); break;
    case Show::kLevel: WriteInPlace(p, w.level()); break;
    case Show::kPortNumber: screenkit::WriteNumAt(p.column, p.row, p.keyword, lptport::PortNumber, 2, 0); break;
  }
}

template <size_t N>
void DrawPanel(const PanelWrite (&writes)[N], uint8_t value) {
  for (const PanelWrite& w : writes) WritePanelEntry(w, value);
}

// The level of data bit b stands under "Db" of the header, above pin b + 2.
constexpr int16_t DataLevelColumn(int16_t bit) { return static_cast<int16_t>(69 - 3 * bit); }
constexpr int16_t kDataLevelRow = 5;

}  // namespace

void DrawScreen() {
  testerkit::DrawPanelFrames(kFrames);
  DrawDataPanel();
  DrawControlPanel();
  DrawPanel(kStatusLabels, 0);
  statusShown = false;
  testerkit::DrawKeyHints(0);
  testerkit::WritePortLabel();
}

void DrawDataPanel() {
  DrawPanel(kDataPanelHead, DataImage);
  DrawDataByteFields();
  DrawPanel(kDataPanelRest, DataImage);
  for (int16_t bit = 0; bit < 8; ++bit) {
    screenkit::WriteAt(DataLevelColumn(bit), kDataLevelRow, kLow, LevelText(DataImage, kLineStraight, bit), 0);
  }
}

void DrawDataByteFields() { DrawPanel(kDataByteFields, DataImage); }

void DrawControlPanel() { DrawPanel(kControlPanel, ControlImage); }

void DrawStatusPanel() {
  const uint8_t status = static_cast<uint8_t>(platform::PortRead(lptport::StatusPort) & kStatusLineBits);
  if (statusShown && status == StatusImage) return;
  StatusImage = status;
  DrawPanel(kStatusFields, StatusImage);
  statusShown = true;
}

lpt::TextView LevelText(uint8_t value, uint8_t straight, int16_t bit) {
  // Index = lptport::Level; this tester has always written the error in
  // lower case.
  constexpr lpt::TextView kLevelTexts[] = {"lo", "HI", "Er"};
  return kLevelTexts[lptport::LineLevel(value, straight, bit)];
}

lpt::TextView StrobeLevel() { return LevelText(ControlImage, kLineInverted, lptport::kStrobeBitNumber); }
lpt::TextView AutofeedLevel() { return LevelText(ControlImage, kLineInverted, lptport::kAutofeedBitNumber); }
lpt::TextView InitLevel() { return LevelText(ControlImage, kLineStraight, lptport::kInitBitNumber); }
lpt::TextView SelectInLevel() { return LevelText(ControlImage, kLineInverted, lptport::kSelectInBitNumber); }
lpt::TextView IrqEnableText() {
  const bool enabled = LevelText(ControlImage, kLineStraight, lptport::kIrqEnableBitNumber) == "HI";
  return enabled ? lpt::TextView("Yes") : lpt::TextView("No ");
}

// Busy is inverted by the port.
lpt::TextView BusyLevel() { return LevelText(StatusImage, kLineInverted, lptport::kBusyBitNumber); }
lpt::TextView AckLevel() { return LevelText(StatusImage, kLineStraight, lptport::kAckBitNumber); }
lpt::TextView PeLevel() { return LevelText(StatusImage, kLineStraight, lptport::kPaperEndBitNumber); }
lpt::TextView SlctLevel() { return LevelText(StatusImage, kLineStraight, lptport::kSelectBitNumber); }
lpt::TextView ErrLevel() { return LevelText(StatusImage, kLineInverted, lptport::kErrorBitNumber); }

}  // namespace porttest
