// The command line of the programs on Linux: none, except --help, which
// lists the settings taken from the environment, and --version.
#pragma once

#include <cstdio>

namespace platform::posix::settings {

// Looks at the arguments. Returns -1 when the program is to run; otherwise
// the exit code to end with at once: 0 after the help text or the version
// (to `out`), 2 after a one-line error (to `err`).
int CheckArguments(int argc, char** argv, FILE* out, FILE* err);

// The program's name for messages ("porttest"), from argv[0].
const char* ProgramName();
void TakeProgramName(const char* argv0);

// The settings half of --help (the environment variables), for programs
// with a usage of their own.
void PrintEnvironmentHelp(FILE* out);

// "porttest 1.0.0": the name and the package's version.
void PrintVersion(FILE* out);

// An argument echoed in a message must not be able to steer the terminal:
// control bytes are printed as '?'.
void PrintPlain(const char* text, FILE* to);

// Every program refuses a bad argument alike: one line, "NAME: WHAT 'VALUE'
// REST. Try 'NAME --help'." (VALUE printed plain, left out when null), and
// the exit code for a bad setting, which it returns.
int RefuseArgument(FILE* err, const char* what, const char* value = nullptr, const char* rest = "");

}  // namespace platform::posix::settings
