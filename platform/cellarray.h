// The cell store of the hosted platforms (Linux terminal, test fake): an
// array the terminal draws from when the program waits.
#pragma once

#include <cstdint>

namespace platform::textscreen {

// Counts every change of a cell, so a drawer can tell that nothing changed
// since it last looked without comparing the screen.
uint32_t ChangeCount();

}  // namespace platform::textscreen
