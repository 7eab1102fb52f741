// The command line of the report programs: the port may be
// named (--port N), so that they run without a dialog from scripts.
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform::posix::report {

// Looks at the arguments. Returns -1 when the program is to run; otherwise
// the exit code to end with at once: 0 after the help text (to `out`), 2
// after a one-line error (to `err`).
int CheckArguments(int argc, char** argv, FILE* out, FILE* err);

// The port named with --port (1..3), 0 when none was.
int16_t RequestedPort();

}  // namespace platform::posix::report
