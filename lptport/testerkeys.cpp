#include "lptport/testerkeys.h"

#include "screenkit/keys.h"

namespace lptport {
namespace {

// Only a to z are shifted: 'd' (100) becomes 'D' (68), while negative extended codes pass through
// unchanged.
int16_t UpperCase(int16_t code) { return (code >= 'a' && code <= 'z') ? static_cast<int16_t>(code - 32) : code; }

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
    case screenkit::kKeyCodeF1: commands.showHelp(); break;
    case screenkit::kKeyCodeF5: commands.runTest(); break;
    case screenkit::kKeyCodeF10: commands.end(); break;
    default: break;
  }
}

}  // namespace lptport
