// Small texts the panels build from bytes.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "screenkit/textout.h"

namespace ifctest {

// "$" and two hex digits, as every byte on the screen is shown.
inline lpt::Text DollarHexText(uint8_t value) {
  lpt::Text text("$");
  text.Append(screenkit::HexText(value));
  return text;
}

inline lpt::Text CharText(uint8_t ch) {
  lpt::Text text;
  text.Append(ch);
  return text;
}

}  // namespace ifctest
