/*
 * Shows the German explanations of the logger's columns, its daily file and the reset key, then
 * puts the logger's screen back. PollOnce does not run meanwhile, so a strike during the help is
 * recorded as no event; its count is read afterwards and goes to the run log alone.
 */
#include "stormlog/help.h"

#include "testerkit/helppage.h"
#include "platform/console.h"
#include "platform/runlog.h"
#include "screenkit/textout.h"
#include "stormlog/logger.h"
#include "stormlog/receiver.h"

using namespace lpt::literals;

namespace stormlog {
namespace {

// The texts with umlauts carry the _cp suffix; those in plain ASCII stand directly in the table.
constexpr auto kHundredthsText = "xx für 1/100sec steht (Vorsicht! Auf meinem Bastel-PC, ein 486DX2-66,"_cp;
constexpr auto kTickText = "wird die Hundertstel-sec nur alle 50-60msec geändert!)"_cp;
constexpr auto kFileNameText = "der Dateiname enthält das Datum in der Form JJJJMMTT.GEW."_cp;
constexpr auto kDateText = "Die zweite Spalte enthält das Datum im Format JJJJ/MM/TT,"_cp;
constexpr auto kStrengthText = "RX ausgelesene Wert für die Stärke (0 .. 127)."_cp;
constexpr auto kResetText = "Mittels F3 kann der Zählerinhalt manuell rückgesetzt werden."_cp;

// Rows are absolute, so an inserted line means renumbering the entries below it.
constexpr screenkit::PlacedText kHelp[] = {
    {2, 1, "LOW ", "In der ersten Spalte wird der aktuelle Status der ERROR-Leitung,"},
    {2, 2, "LOW ", "angezeigt (bei Blitzereignis wird ein HI ausgegeben)."},
    {2, 4, "LOW ", kDateText},
    {2, 6, "LOW ", "in der dritten Spalte steht die Uhrzeit im Format hh:mm:ss:xx, wobei"},
    {2, 7, "LOW ", kHundredthsText},
    {2, 8, "LOW ", kTickText},
    {2, 10, "LOW ", "In der Spalte nach dem Gleichheitszeichen steht der aus dem Zorodavi-"},
    {2, 11, "LOW ", kStrengthText},
    {2, 13, "LOW ", "Die Zahl rechts davon gibt die Anzahl der Warteschleifen an, die"},
    {2, 14, "LOW ", "das Programm gedreht hat, ehe die ERROR-Leitung wieder auf lo"},
    {2, 15, "LOW ", "geschaltet wurde, und damit das Auslesen starten konnte. Dieser Wert"},
    {2, 16, "LOW ", "wird nicht abgespeichert."},
    {2, 18, "LOW ", "In einer Datei werden max. die Blitzereignisse eines Tages gespeichert,"},
    {2, 19, "LOW ", kFileNameText},
    {2, 20, "LOW ", "  "},
    {2, 21, "LOW ", kResetText},
    {2, 22, "HIGH", "Das Programm steuert die /Sel14-Leitung an, der Jumper ist entsprechend"},
    {2, 23, "HIGH", "zu setzen.  "},
};

}  // namespace

void ShowLoggerHelp() {
  platform::ClearScreen();
  screenkit::WritePlaced(kHelp);
  testerkit::AwaitHelpPageEnd();
  // The screen's board read clears what the receiver counted meanwhile;
  // the run log is told first.
  const uint8_t left = ReadStrength();
  // ReadStrength masks the count to 0..127 and sends no reset pulses; 0 means there is nothing to
  // report.
  if (left != 0) platform::RunLogMissed(left, "help");
  platform::ClearScreen();
  // Must follow the clearing, as it draws only the fixed parts; events listed before F1 do not
  // come back.
  DrawLoggerScreen();
}

}  // namespace stormlog
