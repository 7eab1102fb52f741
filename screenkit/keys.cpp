/*
 * Folds one or two keyboard reads into one signed code: 0, then 59 gives -59.
 */
#include "screenkit/keys.h"

#include "platform/keyboard.h"

namespace screenkit {

int16_t ReadKeyCode() {
  const uint8_t code = platform::ReadKey();
  if (code != 0) return code;
  return static_cast<int16_t>(-platform::ReadKey());
}

void WaitForKey() { platform::WaitUntilKeyPressed(); }

}  // namespace screenkit
