/*
 * Repeats wait, command and follow-up; the end flag is tested between rounds, so afterKey still
 * runs after the ending key.
 */
#include "testerkit/keyloop.h"

#include "screenkit/cursor.h"
#include "screenkit/keys.h"

namespace testerkit {

void RunKeyLoop(const KeyLoop& loop, const bool& endRequested) {
  while (!endRequested) {
    cursor::HideCursor();
    while (!loop.waitPass()) {
    }
    loop.runKey(screenkit::ReadKeyCode());
    if (loop.afterKey != nullptr) loop.afterKey();
  }
}

}  // namespace testerkit
