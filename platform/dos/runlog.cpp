// DOS keeps no run log: its files stay as the program has always written
// them.
#include "platform/runlog.h"

namespace platform {

void RunLogStart(lpt::TextView, int16_t, uint16_t) {}
void RunLogPass() {}
void RunLogMissed(uint8_t, lpt::TextView) {}
void RunLogEndByKey() {}

}  // namespace platform
