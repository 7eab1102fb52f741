// The logger's body: its start-up, the fixed screen, the poll that watches
// the receiver's Error line while it waits for a key, the key commands and
// the end.
#pragma once

#include <cstdint>

namespace stormlog {

// Runs after the port module's start-up; returns after F10 with the screen
// cleared and the cursor shape restored.
void RunLogger();

// The fixed screen, drawn onto a cleared one; shows no event.
void DrawLoggerScreen();

// One pass of the poll: a status read (an event is recorded when it
// begins), the Error level at (3, 10), and whether a key is waiting.
bool PollOnce();

}  // namespace stormlog
