// What the bench's models share: the plug in use and the status lines given
// by the `status` command.
#pragma once

#include <cstdint>

#include "bench/settings.h"

namespace bench::state {

settings::Plug CurrentPlug();

// With nothing plugged in: the input pins that make the status register read
// `status` in bits 7..3.
void SetOpenStatus(uint8_t status);

}  // namespace bench::state
