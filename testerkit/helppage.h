// The F1 page both testers show: what the register panels mean, how the
// commands change them, and what the test signal is for.
#pragma once

namespace testerkit {

// Clears the screen for the page and waits with the cursor hidden. The key
// that ends it is read whole and dropped, so it is never a command; the
// caller puts its own screen back.
void ShowRegisterHelp();

// The end of every help page, the logger's too: the prompt on row 24, then
// the wait for a key (read whole and dropped) with the cursor hidden.
void AwaitHelpPageEnd();

}  // namespace testerkit
