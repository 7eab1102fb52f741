// The screen both testers show when the F5 test signal starts.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace lptport {

struct CommandLetter {
  int16_t column;
  int16_t row;
  lpt::TextView text;
};

// Puts the ending prompt on row 22, dims the six command letters (none of
// them counts while the signal runs) and hides the cursor.
void OpenTestSignal(const CommandLetter (&letters)[6]);

}  // namespace lptport
