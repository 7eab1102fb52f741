// The fake's ports tell no changes: the loop polls, as in virtual time
// polls jump to the next happening anyway.
#include "platform/statuschange.h"

#include "platform/keyboard.h"

namespace platform {

bool KeyPressedOrStatusChange(uint16_t) { return KeyPressed(); }

bool TakeErrorRiseMoment(CalendarDate&, TimeOfDay&) { return false; }

}  // namespace platform
