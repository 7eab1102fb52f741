// Runs the shared start-up of the port module as ifctest and stormlog do,
// then shows what it chose, so the whole start on a real terminal can be
// driven from outside. Not shipped.
#include "lptport/portselect.h"
#include "platform/console.h"
#include "platform/program.h"
#include "screenkit/cursor.h"
#include "screenkit/keys.h"
#include "screenkit/textout.h"

using namespace lpt::literals;

namespace {

lpt::Text AddressText(uint16_t address) {
  lpt::Text text(screenkit::HexWordText(address));
  text.Append('H');
  return text;
}

void ShowChoice() {
  platform::SetTextAttr(platform::kAttrNormal);
  platform::ClearScreen();
  screenkit::WriteAt(3, 2, "HIGH", "Gewählte Schnittstelle : LPT"_cp, 0);
  screenkit::WriteAt(31, 2, "HIGH", screenkit::NumText(lptport::PortNumber, 1), 0);
  screenkit::WriteAt(3, 4, "LOW ", "Basisadresse   : ", 0);
  screenkit::WriteAt(20, 4, "HIGH", AddressText(lptport::PortBases[lptport::PortNumber]), 0);
  screenkit::WriteAt(3, 5, "LOW ", "Datenregister  : ", 0);
  screenkit::WriteAt(20, 5, "HIGH", AddressText(lptport::DataPort), 0);
  screenkit::WriteAt(3, 6, "LOW ", "Statusregister : ", 0);
  screenkit::WriteAt(20, 6, "HIGH", AddressText(lptport::StatusPort), 0);
  screenkit::WriteAt(3, 7, "LOW ", "Steuerregister : ", 0);
  screenkit::WriteAt(20, 7, "HIGH", AddressText(lptport::ControlPort), 0);
  screenkit::WriteAt(3, 9, "INV ", "Ende mit F10", 0);
}

}  // namespace

void ProgramMain() {
  cursor::SaveCursor();
  lptport::PortStartup();
  ShowChoice();
  while (screenkit::ReadKeyCode() != screenkit::kKeyCodeF10) {
  }
  platform::ClearScreen();
  cursor::RestoreCursor();
}
