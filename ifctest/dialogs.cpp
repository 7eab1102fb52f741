// The three dialogs. Each leaves its marks on the screen (highlights, the
// test's message); the loop's redraw after it puts the panels right.
#include "ifctest/dialogs.h"

#include <cstdint>

#include "ifctest/io_panels.h"
#include "ifctest/loop.h"
#include "ifctest/texts.h"
#include "lptport/registers.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "screenkit/cursor.h"
#include "screenkit/fields.h"
#include "screenkit/frames.h"
#include "screenkit/keys.h"
#include "screenkit/textout.h"

using namespace lpt::literals;

namespace ifctest {
namespace {

struct ScreenWrite {
  int16_t column;
  int16_t row;
  lpt::TextView text;
};

constexpr int16_t kFieldColumn = 12;
constexpr int16_t kFieldRow = 4;
constexpr int16_t kFieldWidth = 4;
constexpr int16_t kMessageColumn = 3;
constexpr int16_t kMessageRow = 6;
constexpr auto kRangeMessage = " nur 0 .. 255 möglich! "_cp;
constexpr uint16_t kRefuseToneHz = 2000;
constexpr uint16_t kRefuseToneMs = 100;

constexpr uint16_t kHalfPeriodMs = 499;

constexpr auto kHelp2 = "die an der Schnittstelle meßbaren bzw. anliegenden Signale werden"_cp;
constexpr auto kHelp6 = "Eine bitweise Veränderung (Invertierung) der Registerinhalte wird durch"_cp;
constexpr auto kHelp9 = "Eingabe von D und 0 .. 7 bitweise verändert werden."_cp;
constexpr auto kHelp13 = "UND-Verknüpfung mit $1F bzw. $F8)."_cp;
constexpr auto kHelp15 = "Leitung am Schnittstellenausgang zugeordnet. Der Inhalt bestimmt, ob über die"_cp;
constexpr auto kHelp16 = "Acknowledge-Leitung eine Interruptanforderung ausgelöst werden darf"_cp;
constexpr auto kHelp19 = "register (nur Ausgabe), daher ist eine eventuelle Bidirektionalität inkl."_cp;
constexpr auto kHelp20 = "entsprechendem Steuerbit (im Controlregister) nicht berücksichtigt."_cp;
constexpr auto kHelp21 = "Mittels F5 wird der Test aufgerufen. Am Pin2=D0 ändert sich der Pegel mit"_cp;
constexpr auto kHelpClosing = "Zur Programmrückkehr bitte eine Taste drücken!"_cp;

// Row i + 1, column 2.
constexpr lpt::TextView kHelpLines[] = {
    "Die Inhalte der Register werden mit log. 0 bzw. log. 1 dargestellt,",
    kHelp2,
    "als lo bzw. HI-Pegel (entspricht niedriger bzw. hoher Spannung)",
    "angezeigt. Invertierte Signale sind durch einen Querstrich oberhalb",
    "des Signalnamens gekennzeichnet.",
    kHelp6,
    "Eingabe des fett gedruckten Zeichens erreicht. Das Datenregister kann",
    "nach Eingabe von D und b durch einen Dezimalwert byteweise als auch durch",
    kHelp9,
    "Im Control- und Statusregister sind nicht alle Bits belegt, beim Ein-",
    "lesen bzw. bei der Ausgabe werden die unbenutzten Bits (Control-",
    "register D7 .. D5, Statusregister D2 .. D0) mit log. 0 belegt (durch",
    kHelp13,
    "Eine Sonderstellung nimmt D4 des Controlregisters ein. Diesem Bit ist keine",
    kHelp15,
    kHelp16,
    "(log. 1 = Yes, log. 0 = No).",
    "Die klassische parallele Schnittstelle besitzt ein unidirektionales Daten-",
    kHelp19,
    kHelp20,
    kHelp21,
    "einer Frequenz von ca. 1Hz. Ist als einfache Hilfe beim Auffinden der",
    "Steckverbindung gedacht!",
};

// The command letters, dimmed while the test runs since none of them counts.
constexpr ScreenWrite kCommandLetters[] = {
    {4, 3, "D"}, {71, 14, "R"}, {58, 14, "L"}, {44, 14, "I"}, {31, 14, "A"}, {18, 14, "S"},
};

// D dims and b and the digits of D7..D0 light up: the keys that now count.
void MarkSecondKeys() {
  screenkit::WriteAt(4, 3, "LOW ", "D", 0);
  screenkit::WriteAt(9, 3, "HIGH", "b", 0);
  for (int16_t bit = 7; bit >= 0; --bit) {
    screenkit::WriteAt(static_cast<int16_t>(39 - 3 * bit), 4, "HIGH", CharText(static_cast<uint8_t>('0' + bit)), 0);
  }
}

bool IsByte(int16_t value) { return value >= 0 && value <= 255; }

// Asks until the number is a byte; a refused one is answered with the
// message and the tone, and the field offers 0.
void EnterDecimal() {
  int16_t value = lptport::DataImage;
  screenkit::WriteAt(4, kFieldRow, "HIGH", "dezimal:", 0);
  cursor::RestoreCursor();
  for (;;) {
    int16_t endingKey = 0;
    screenkit::ReadIntAt(kFieldColumn, kFieldRow, kFieldWidth, "HIGH", value, endingKey);
    if (IsByte(value)) break;
    value = 0;
    screenkit::WriteAt(kMessageColumn, kMessageRow, "INV ", kRangeMessage, 0);
    screenkit::Beep(kRefuseToneHz, kRefuseToneMs);
  }
  screenkit::WriteAt(kMessageColumn, kMessageRow, "HIGH", "", static_cast<int16_t>(kRangeMessage.size()));
  lptport::DataImage = static_cast<uint8_t>(value);
  screenkit::WriteAt(4, kFieldRow, "LOW ", " ", 12);  // the word and the field
}

void DimCommandLetters() {
  for (const ScreenWrite& w : kCommandLetters) screenkit::WriteAt(w.column, w.row, "LOW ", w.text, 0);
}

// One half period: D0 flips, its level blinks in inverse video, and the
// board's answer is read while the line holds.
void TestHalfPeriod() {
  lptport::DataImage = static_cast<uint8_t>(lptport::DataImage ^ 1);
  lptport::WriteLevelAt(38, 5, "INV ", lptport::LineLevel(lptport::DataImage, 1, 0));
  screenkit::WriteAt(4, 5, "LOW ", DollarHexText(lptport::DataImage), 4);
  screenkit::WriteAt(8, 5, "LOW ", screenkit::BinText(lptport::DataImage), 0);
  lptport::WriteDataImage();
  DrawInputPanel();
  platform::DelayMs(kHalfPeriodMs);
}

}  // namespace

void EditDataByte() {
  MarkSecondKeys();
  screenkit::WaitForKey();
  KeyCode = screenkit::ReadKeyCode();
  if (KeyCode >= '0' && KeyCode <= '7') {
    lptport::DataImage = static_cast<uint8_t>(lptport::DataImage ^ (1 << (KeyCode - '0')));
  } else if (KeyCode == 'B' || KeyCode == 'b') {
    EnterDecimal();
  }
}

void ShowHelp() {
  platform::ClearScreen();
  int16_t row = 1;
  for (const lpt::TextView& line : kHelpLines) screenkit::WriteAt(2, row++, "LOW ", line, 0);
  screenkit::WriteAt(32, 24, "HIGH", kHelpClosing, 0);
  cursor::HideCursor();
  screenkit::ReadKeyCode();  // whole, so an extended key leaves nothing behind
  cursor::RestoreCursor();
  platform::ClearScreen();
  DrawScreen();
}

void RunTest() {
  screenkit::WriteAt(5, 22, "LOW ", " ", 74);
  screenkit::WriteAt(23, 22, "HIGH", "Mit beliebiger Taste Test beenden!", 0);
  DimCommandLetters();
  cursor::HideCursor();
  // With Autofeed low the board passes the signal to its data output.
  if (lptport::AutofeedState() == lptport::kLevelHigh) {
    ToggleAutofeed();
    lptport::WriteControlImage();
  }
  do {
    TestHalfPeriod();
  } while (!platform::KeyPressed());
  screenkit::ReadKeyCode();
  DrawKeyHints();
}

}  // namespace ifctest
