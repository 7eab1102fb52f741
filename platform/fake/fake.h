// The test double of the platform: a PC that a test sets up and drives in
// virtual time. Keys and other happenings are scheduled at virtual moments;
// delays, port accesses and key polls move the clock on; every port access
// is traced in order; the screen, the bell, tones, the cursor shape and the
// files can be looked at afterwards. A program's end (EndProgram,
// RuntimeStop, the end of the script) returns to the test through Run().
// Each service has a header of its own; this one brings them all.
#pragma once

#include "platform/fake/clock.h"
#include "platform/fake/console.h"
#include "platform/fake/files.h"
#include "platform/fake/keyboard.h"
#include "platform/fake/ports.h"
#include "platform/fake/program.h"
#include "platform/fake/speaker.h"

namespace platform::fake {

// A fresh machine: blank screen in 07h, cursor (1, 1), shape 6..7, no keys,
// virtual time 0, clock 1999-07-14 12:00:00.00, no ports in the BIOS table,
// its own registers (port reads answer FFh), empty files with the folder
// "c:\Zorodavi" present, idle limit 60 s.
void Reset();

}  // namespace platform::fake
