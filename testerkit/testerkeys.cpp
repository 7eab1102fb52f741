/*
 * Maps a key code to one of the tester's callbacks and ignores codes it does not know; only F1
 * takes several steps, through ShowHelp.
 */
#include "testerkit/testerkeys.h"

#include "testerkit/helppage.h"
#include "platform/console.h"
#include "screenkit/keys.h"

namespace testerkit {
namespace {

// 32 is the ASCII distance between the cases: 'd', 100, becomes 'D', 68. Negative codes pass
// unchanged.
int16_t UpperCase(int16_t code) { return (code >= 'a' && code <= 'z') ? static_cast<int16_t>(code - 32) : code; }

void ShowHelp(const TesterCommands& commands) {
  ShowRegisterHelp();
  // The help text still stands here and must go before the tester draws.
  platform::ClearScreen();
  commands.drawScreen();
}

}  // namespace

// Extended keys arrive negative, so F10 (second code 68) never reads as D,
// nor Del (83) as S.
void DispatchTesterKey(const TesterCommands& commands, int16_t keyCode) {
  switch (UpperCase(keyCode)) {
    case 'S': commands.toggleStrobe(); break;
    case 'A': commands.toggleAutofeed(); break;
    case 'I': commands.toggleInit(); break;
    case 'L': commands.toggleSelectIn(); break;
    case 'R': commands.toggleIrqEnable(); break;
    case 'D': commands.editDataByte(); break;
    case screenkit::kKeyCodeF1: ShowHelp(commands); break;
    case screenkit::kKeyCodeF5: commands.runTest(); break;
    case screenkit::kKeyCodeF10: commands.end(); break;
    default: break;
  }
}

}  // namespace testerkit
