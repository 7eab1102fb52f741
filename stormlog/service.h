// The logger unattended: the same start-up line sequence, receiver
// exchange and day files as on the screen, for the port named at start,
// with a report line per event instead of the screen and an end asked for
// from outside instead of F10.
#pragma once

namespace stormlog {

// Runs until the platform asks for the end; never returns.
[[noreturn]] void RunService();

}  // namespace stormlog
