// The Linux terminal behind the console: the cell model drawn through
// ncursesw, only what changed and at most 60 times a second, sent without
// ever blocking (termoutput.h), and the terminal given back sane however
// the program ends or stops (normal end, runtime stop, signals, Ctrl-Z).
// Only this module talks to ncurses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform::posix::term {

// Whether TERM names a terminal that can show the screen: set, known to
// terminfo, with cursor addressing. False with a one-line message that
// names TERM and what to set. Touches nothing on the terminal.
bool CheckTerminalType(char* message, size_t messageSize);

// Takes over the terminal on stdin/stdout: locale, signal handlers, ncurses,
// flow control off (Ctrl-S and Ctrl-Q are keys). False with a one-line
// message when the terminal cannot be used.
bool Start(char* message, size_t messageSize);

// The drawing half of Start on given streams and terminal type (nullptr: from
// TERM), without signal handlers: for tests, which count the bytes sent.
bool StartOn(FILE* out, FILE* in, const char* terminalType, char* message, size_t messageSize);

bool Active();

// Draws the cells that changed since the last flush, and the cursor; sends
// nothing when nothing changed.
void Flush();

// Flushes when the last frame was sent 1/60 s or more before `nowNs` (the
// monotonic clock in nanoseconds).
void FlushIfDue(uint64_t nowNs);

// True while the terminal is too small for the screen and shows a notice
// instead; takes a resize that came in first.
bool TooSmall();

// A descriptor that becomes readable when the terminal was resized (-1
// before Start), for waits in poll(2); DrainWake empties it.
int WakeFd();
void DrainWake();

// The terminal's descriptor while it has not taken the last frame (wait
// for POLLOUT, then Flush), else -1.
int OutputWaitFd();

// True once after the program was stopped (Ctrl-Z, SIGSTOP) and went on.
bool TakeResumed();

// For a program without a terminal (the service): SIGCONT still sets what
// TakeResumed takes.
void WatchResumeWithoutTerminal();

// Takes effect with the next flush.
void SetCursorVisible(bool visible);

// The terminal's bell, at once.
void Bell();

// Gives the terminal back. What the cell model shows stays visible, followed
// by `reportLine` (UTF-8, without line end; it goes out in the locale's
// encoding) on a line of its own unless it is nullptr. Safe to call more than once and when the terminal was never
// taken.
void Finish(const char* reportLine);

// Puts the terminal modes and display back with async-signal-safe calls
// only, for the signal handlers.
void EmergencyRestore();

}  // namespace platform::posix::term
