// portcheck's run: the port taken from the command line or the dialog, the
// latch checks, the loopback plug, the port put back as found, the verdict
// and the exit code (0 passed, 1 a check failed or no plug, 2 no such port
// named).
#pragma once

namespace portcheck {

[[noreturn]] void RunProgram();

}  // namespace portcheck
