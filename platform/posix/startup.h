// The start of every program on Linux, in the order that keeps a refused
// start a plain line on a terminal left as it was: the arguments, the
// terminal type, the ports, the signal
// handlers, then the terminal. Each step reports its own refusal, as
// "PROGRAM: what is wrong", and gives the exit code to end with.
#pragma once

namespace platform::posix::startup {

// The one error reporter of the start: "PROGRAM: message" on standard error,
// the message (UTF-8) in the locale's encoding.
void Report(const char* message);

// Reports `message`, releases whatever ports were claimed and gives
// `exitCode` back, for a start that ends before the program runs.
int Refuse(const char* message, int exitCode);

// TERM names a terminal that can show the screen; else refused (14).
bool CheckTerminal(int& exitCode);

// The ports made ready (the bench when LPT_BENCH is set, else ppdev or
// direct I/O; the programs then read the bench's clock). Refused with the
// set-up's code.
bool PreparePorts(int& exitCode);

// The terminal taken for the screen; the signal handlers are in place
// before it is. Refused with 1.
bool TakeTerminal(int& exitCode);

}  // namespace platform::posix::startup
