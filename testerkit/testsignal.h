// The F5 test signal on D0 (pin 2), to find the pin with a meter: its
// period, the prompt that ends it, and the loop that runs it until a key.
#pragma once

#include <cstdint>

#include "screenkit/textout.h"

namespace testerkit {

// Puts the ending prompt on row 22, writes the six command letters dimmed
// as the tester gives them (none of them counts while the signal runs) and
// hides the cursor.
void OpenTestSignal(const screenkit::PlacedText (&letters)[6]);

// Runs `step` again and again, at least once, until it tells that a key is
// waiting; the key is then read whole and dropped, so it is never a command.
void RepeatUntilKey(bool (*step)());

// Half a period of the signal (about 1 Hz with a step's own work), which a
// key ends at once; true when a key is waiting.
bool WaitHalfPeriod();

// The signal without a tester's screen: the prompt, Autofeed low so the
// wave reaches the board's data output, and periods on D0 until a key,
// which ends the period at once with the pin low.
void RunTestSignal();

}  // namespace testerkit
