// The bytes for the terminal, sent without ever blocking the program. ncurses
// draws into a file in memory; each frame then goes out in one write on a
// non-blocking descriptor of our own, and what the terminal did not take
// waits for the next turn. A terminal that stops reading (a stalled ssh
// link, a paused tmux client) costs a frame or two, never a poll of the port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform::posix::termout {

// Opens the memory file that ncurses is to draw into and the sending side
// on `terminalFd`. nullptr with a one-line message when that cannot be.
FILE* Open(int terminalFd, char* message, size_t messageSize);

// Moves what ncurses wrote since the last call behind what waits to be sent.
void Collect();

// Adds bytes of our own (a capability) behind what waits, ncurses' too.
void Append(const char* bytes, size_t length);

// Collects and sends what waits in one write; true when nothing is left.
bool Send();

// True while bytes wait because the terminal did not take them.
bool Behind();

// The descriptor to wait on for writability while Behind, else -1.
int BehindFd();

// At the end: sends what waits, waiting up to `timeoutMs` for a terminal
// that is slow to read.
void SendAll(int timeoutMs);

// Gives the terminal descriptor its flags back and closes what Open made.
void Close();

// For signal handlers (async-signal-safe): the bytes straight to the
// terminal, ahead of nothing, and the descriptor's flags given back.
void WriteNow(const char* bytes, size_t length);
void RestoreFlagsNow();

}  // namespace platform::posix::termout
