// A PC port tells no changes: the loop polls as it always did.
#include "platform/statuschange.h"

#include "platform/keyboard.h"

namespace platform {

bool KeyPressedOrStatusChange(uint16_t) { return KeyPressed(); }

bool TakeErrorRiseMoment(CalendarDate&, TimeOfDay&) { return false; }

}  // namespace platform
