#include "stormlog/help.h"

#include "lptport/helppage.h"
#include "platform/console.h"
#include "screenkit/textout.h"
#include "stormlog/logger.h"

using namespace lpt::literals;

namespace stormlog {
namespace {

struct HelpLine {
  int16_t row;
  int16_t column;
  lpt::TextView keyword;
  lpt::TextView text;
};

constexpr auto kHundredthsLine = "xx für 1/100sec steht (Vorsicht! Auf meinem Bastel-PC, ein 486DX2-66,"_cp;
constexpr auto kTickLine = "wird die Hundertstel-sec nur alle 50-60msec geändert!)"_cp;
constexpr auto kFileNameLine = "der Dateiname enthält das Datum in der Form JJJJMMTT.GEW."_cp;
constexpr auto kDateLine = "Die zweite Spalte enthält das Datum im Format JJJJ/MM/TT,"_cp;
constexpr auto kStrengthLine = "RX ausgelesene Wert für die Stärke (0 .. 127)."_cp;
constexpr auto kResetLine = "Mittels F3 kann der Zählerinhalt manuell rückgesetzt werden."_cp;

constexpr HelpLine kHelp[] = {
    {1, 2, "LOW ", "In der ersten Spalte wird der aktuelle Status der ERROR-Leitung,"},
    {2, 2, "LOW ", "angezeigt (bei Blitzereignis wird ein HI ausgegeben)."},
    {4, 2, "LOW ", kDateLine},
    {6, 2, "LOW ", "in der dritten Spalte steht die Uhrzeit im Format hh:mm:ss:xx, wobei"},
    {7, 2, "LOW ", kHundredthsLine},
    {8, 2, "LOW ", kTickLine},
    {10, 2, "LOW ", "In der Spalte nach dem Gleichheitszeichen steht der aus dem Zorodavi-"},
    {11, 2, "LOW ", kStrengthLine},
    {13, 2, "LOW ", "Die Zahl rechts davon gibt die Anzahl der Warteschleifen an, die"},
    {14, 2, "LOW ", "das Programm gedreht hat, ehe die ERROR-Leitung wieder auf lo"},
    {15, 2, "LOW ", "geschaltet wurde, und damit das Auslesen starten konnte. Dieser Wert"},
    {16, 2, "LOW ", "wird nicht abgespeichert."},
    {18, 2, "LOW ", "In einer Datei werden max. die Blitzereignisse eines Tages gespeichert,"},
    {19, 2, "LOW ", kFileNameLine},
    {20, 2, "LOW ", "  "},
    {21, 2, "LOW ", kResetLine},
    {22, 2, "HIGH", "Das Programm steuert die /Sel14-Leitung an, der Jumper ist entsprechend"},
    {23, 2, "HIGH", "zu setzen.  "},
};

}  // namespace

void ShowLoggerHelp() {
  platform::ClearScreen();
  for (const HelpLine& line : kHelp) screenkit::WriteAt(line.column, line.row, line.keyword, line.text, 0);
  lptport::AwaitHelpPageEnd();
  platform::ClearScreen();
  DrawLoggerScreen();
}

}  // namespace stormlog
