// The entry points of the Linux programs, for a program whose main()
// chooses between them (stormlog: the screen, or --service).
#pragma once

namespace platform::posix {

// The screen programs' start: settings, ports, terminal, then the program;
// returns the exit code where the program ends before it runs.
int RunScreenProgram(int argc, char** argv);

}  // namespace platform::posix
