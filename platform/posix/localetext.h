// Text for the terminal in the locale's own character set: the screen, the
// report lines and the line after a stop go out as UTF-8 only where the
// locale is UTF-8 (or plain C, which says nothing about the terminal), and
// in its own encoding elsewhere (Latin-1: an umlaut is one byte).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace platform::posix::localetext {

// Takes LC_CTYPE from the environment; C and POSIX become C.UTF-8.
void ChooseLocale();

bool LocaleIsUtf8();

// Whether the locale's character set has the character.
bool LocaleEncodes(uint32_t codePoint);

// Appends the code page 437 text to out[0..size) at `length` in the
// locale's encoding, with a terminating zero: control codes and characters
// the locale lacks as '?', lines and blocks as '-', '|', '+' and '#'.
// False when it was cut short.
bool AppendCp437(lpt::TextView text, char* out, size_t size, size_t& length);

// The same for a line built as UTF-8 (a file name among it: a byte that
// is no UTF-8 is taken as the locale's own, kept where the locale prints
// it, else '?').
bool AppendUtf8(const char* text, char* out, size_t size, size_t& length);

}  // namespace platform::posix::localetext
