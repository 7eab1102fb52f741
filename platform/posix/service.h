// stormlog --service on Linux: its command line, its signals (an end asked
// for, not an end at once), its lines on standard output and standard
// error, the rest between polls and the notify protocol.
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform::posix::service {

// True when the arguments ask for the service (--service among them).
bool Asked(int argc, char** argv);

// The service's own options, for --help.
void PrintUsage(FILE* out);

// Parses the service's arguments into the settings below. -1 when it is to
// run; else the exit code to end with at once (0 after --help or
// --version, 2 after a one-line error to `err`).
int CheckArguments(int argc, char** argv, FILE* out, FILE* err);

int16_t Port();
const char* Folder();  // nullptr: $LPT_DRIVE_C/Zorodavi

// After CheckArguments and the port set-up: false, with the message, when
// the table lists no address for the port named.
bool RequestedPortListed(char* message, size_t size);

// The folder placed, the signals caught (an end asked for, not an end at
// once), the rest and the runtime stop's report set up.
void PrepareToRun();

}  // namespace platform::posix::service
