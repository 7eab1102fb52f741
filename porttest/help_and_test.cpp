// The help page and the test signal. Both read their ending key whole, so
// nothing of it reaches the loop as a command.
#include "porttest/help_and_test.h"

#include <cstdint>

#include "lptport/portselect.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/portio.h"
#include "platform/speaker.h"
#include "porttest/loop.h"
#include "porttest/panels.h"
#include "screenkit/cursor.h"
#include "screenkit/keys.h"
#include "screenkit/textout.h"

using namespace lpt::literals;

namespace porttest {
namespace {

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

// Line i stands on row i + 1 from column 2.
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

struct Letter {
  int16_t column;
  int16_t row;
  lpt::TextView text;
};

// The command letters, dimmed while the test runs since none of them counts.
constexpr Letter kCommandLetters[] = {
    {5, 3, "D"}, {26, 11, "R"}, {47, 11, "L"}, {54, 11, "I"}, {60, 11, "A"}, {70, 11, "S"},
};

// Half a period of the signal on pin 2: about 1 Hz with the redraw.
constexpr uint16_t kHalfPeriodMs = 499;

void DimCommandLetters() {
  for (const Letter& l : kCommandLetters) screenkit::WriteAt(l.column, l.row, "LOW ", l.text, 0);
}

void FlipD0() {
  if (LevelText(DataImage, 1, 0) == "lo") {
    DataImage = static_cast<uint8_t>(DataImage + 1);
  } else {
    DataImage = static_cast<uint8_t>(DataImage - 1);
  }
}

// One half period: D0 flips, its level shows in inverse video, the byte
// goes out alone (the control register is not touched), then the wait.
void TestHalfPeriod() {
  FlipD0();
  screenkit::WriteAt(69, 5, "INV ", LevelText(DataImage, 1, 0), 0);
  DrawDataByteFields();
  platform::PortWrite(lptport::DataPort, DataImage);
  platform::DelayMs(kHalfPeriodMs);
}

}  // namespace

void ShowHelp() {
  platform::ClearScreen();
  int16_t row = 1;
  for (const lpt::TextView& line : kHelpLines) screenkit::WriteAt(2, row++, "LOW ", line, 0);
  screenkit::WriteAt(32, 24, "HIGH", kHelpClosing, 0);
  cursor::HideCursor();
  screenkit::ReadKeyCode();
  cursor::RestoreCursor();
  platform::ClearScreen();
  DrawScreen();
}

// The key is looked at only after each wait: at least one flip and 499 ms.
// D0 keeps the level of the last flip.
void RunTest() {
  screenkit::WriteAt(5, 22, "LOW ", " ", 74);
  screenkit::WriteAt(23, 22, "HIGH", "Mit beliebiger Taste Test beenden!", 0);
  DimCommandLetters();
  cursor::HideCursor();
  do {
    TestHalfPeriod();
  } while (!platform::KeyPressed());
  screenkit::ReadKeyCode();
  DrawKeyHints(74);
}

}  // namespace porttest
