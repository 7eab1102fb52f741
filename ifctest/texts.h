// A text of one character, for the single digits and letters the panels
// write.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ifctest {

inline lpt::Text CharText(uint8_t ch) {
  lpt::Text text;
  text.Append(ch);
  return text;
}

}  // namespace ifctest
