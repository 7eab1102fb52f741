#include "platform/fake/fake.h"

#include "platform/fake/lines.h"
#include "platform/fake/machine.h"

namespace platform::fake {

void Reset() {
  ResetClock();
  ResetKeys();
  ResetPorts();
  ResetConsole();
  ResetSpeaker();
  ResetFiles();
  ResetLines();
}

}  // namespace platform::fake
