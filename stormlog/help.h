// F1: a screen of explanations, until any key.
#pragma once

namespace stormlog {

// Shows the help, waits for a key and draws the logger's screen again.
void ShowLoggerHelp();

}  // namespace stormlog
