// The main loop of every screen program: the wait for a key with the cursor
// hidden, polling what the program watches; the key read whole, so nothing
// of an extended key is left for the next pass; its command; then what the
// program does after every key (the testers rewrite the output registers and
// redraw the panels, which also takes back what a command's screen changed).
#pragma once

#include <cstdint>

namespace testerkit {

struct KeyLoop {
  bool (*waitPass)();  // one pass of the wait, true once a key waits
  void (*runKey)(int16_t keyCode);
  void (*afterKey)();  // null: nothing
};

// Passes until `endRequested` is true after a key; a command sets it.
void RunKeyLoop(const KeyLoop& loop, const bool& endRequested);

}  // namespace testerkit
