/*
 * Describes the current port access from the state SetUp leaves and Release resets.
 */
#include "platform/portaccess.h"

#include "platform/hostports.h"
#include "platform/posix/ports.h"

namespace platform {

bool ControlReadsRegister() { return platform::hostports::ControlReadsRegister(platform::posix::ports::Active()); }

lpt::TextView PortListName() {
  // Null before SetUp and after Release too, so the answer is then "the kernel".
  if (platform::posix::ports::Simulation() != nullptr) return "the bench";
  return "the kernel";
}

}  // namespace platform
