/*
 * Shows the register help page and holds it until a key is pressed. ShowRegisterHelp clears the
 * screen, writes the table of lines from the top and ends in AwaitHelpPageEnd. That function
 * writes nothing above its prompt row, so another page can draw its own text first and call it
 * alone.
 */
#include "testerkit/helppage.h"

#include <cstdint>

#include "platform/console.h"
#include "platform/text.h"
#include "screenkit/cursor.h"
#include "screenkit/keys.h"
#include "screenkit/textout.h"

using namespace lpt::literals;

namespace testerkit {
namespace {

// Lines with umlauts or ß go through _cp and are named constants; plain ASCII lines stand directly
// in the table. The number in a name is the line's row, so kHelp13 is the entry with index 12, and
// inserting a line puts the names after it out of step.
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

// Entry i stands on row i + 1 from column 2.
constexpr lpt::TextView kHelpRows[] = {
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

}  // namespace

void ShowRegisterHelp() {
  platform::ClearScreen();
  // The table fills rows 1 to 23; one more entry would reach row 24, where the prompt goes.
  int16_t row = 1;
  for (const lpt::TextView& text : kHelpRows) screenkit::WriteAt(2, row++, "LOW ", text, 0);
  AwaitHelpPageEnd();
}

void AwaitHelpPageEnd() {
  // Written before the wait, since ReadKeyCode below returns only once a key has come.
  screenkit::WriteAt(32, 24, "HIGH", kHelpClosing, 0);
  cursor::HideCursor();
  screenkit::ReadKeyCode();  // whole, so an extended key leaves nothing behind
  cursor::RestoreCursor();
}

}  // namespace testerkit
