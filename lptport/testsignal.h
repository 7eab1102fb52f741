// The F5 test signal on D0 (pin 2), to find the pin with a meter: its
// period, the prompt that ends it, and the loop that runs it until a key.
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

// Runs `step` again and again, at least once, until a key is waiting; the
// key is then read whole and dropped, so it is never a command.
void RepeatUntilKey(void (*step)());

// Half a period of the signal: about 1 Hz with a step's own work.
void WaitHalfPeriod();

// The signal without a tester's screen: the prompt, Autofeed low so the
// wave reaches the board's data output, and whole periods on D0 (the pin
// never stops half-way high) until a key.
void RunTestSignal();

}  // namespace lptport
