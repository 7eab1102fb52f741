// The command line of the programs on Linux: none, except --help, which
// lists the settings taken from the environment, and --version.
#pragma once

#include <cstdio>

namespace posixsettings {

// Looks at the arguments. Returns -1 when the program is to run; otherwise
// the exit code to end with at once: 0 after the help text or the version
// (to `out`), 2 after a one-line error (to `err`).
int CheckArguments(int argc, char** argv, FILE* out, FILE* err);

// The program's name for messages ("porttest"), from argv[0].
const char* ProgramName();

}  // namespace posixsettings
