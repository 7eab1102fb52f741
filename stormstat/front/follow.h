// The live view in the terminal: the alternate screen, keys without echo,
// a redraw on new lines (at most five a second) and once a second for the
// clock, sleeping in poll() in between. The terminal is given back as it
// was on q, Ctrl-C and the ending signals.
#pragma once

#include <string>

#include "stormstat/lib/alert.h"

namespace stormstat {

// Follows the day files of `folder` until q or a signal; the exit code
// (the program ends by the signal itself after Ctrl-C and the like).
// The alert's state, on `settings`, stands beside the last strike.
int RunFollow(const std::string& folder, const AlertSettings& settings = {});

}  // namespace stormstat
