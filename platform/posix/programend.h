// How a program on the Linux terminal ends: every way gives the terminal
// back, switches the speaker off and releases the ports.
#pragma once

namespace platform::posix::program {

// Catches the signals that end a program (Ctrl-C, kill, hang-up, Ctrl-\ and
// the fatal ones) so that the terminal is given back first; the signal then
// ends the program as it would have. Runs before the terminal is taken.
void InstallSignalHandlers();

// Called once by End() before anything is given back, with the exit code
// and the report line (nullptr for none); the line is then the hook's to
// show. For a program without a screen (the service), whose report goes
// where its errors go.
using EndHook = void (*)(int exitCode, const char* reportLine);
void SetEndHook(EndHook hook);

// Gives everything back and exits; `reportLine` (UTF-8) follows what the
// screen showed, unless nullptr.
[[noreturn]] void End(int exitCode, const char* reportLine);

// The keyboard's input has ended (closed pipe, terminal gone): no key can
// come any more, so waiting for one would never end.
[[noreturn]] void EndOnInputEnded();

}  // namespace platform::posix::program
