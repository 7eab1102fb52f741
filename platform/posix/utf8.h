// Code page 437 texts turned into UTF-8 for the terminal and for file names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace platform::posix::utf8 {

// Appends the UTF-8 form of `codePoint` to out[0..size) at `length`, with a
// terminating zero; false (nothing appended) when it does not fit.
inline bool AppendCodePoint(uint32_t codePoint, char* out, size_t size, size_t& length) {
  char bytes[4];
  size_t count = 0;
  if (codePoint < 0x80) {
    bytes[count++] = static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    bytes[count++] = static_cast<char>(0xC0 | (codePoint >> 6));
    bytes[count++] = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    bytes[count++] = static_cast<char>(0xE0 | (codePoint >> 12));
    bytes[count++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    bytes[count++] = static_cast<char>(0xF0 | (codePoint >> 18));
    bytes[count++] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  if (length + count + 1 > size) return false;
  for (size_t i = 0; i < count; ++i) out[length++] = bytes[i];
  out[length] = '\0';
  return true;
}

// The code page 437 text as UTF-8; control codes as the PC shows them
// (glyphs) unless `plainControls`, which turns them into '?' so that no byte
// of the text can steer a terminal. False when it was cut short.
inline bool AppendCp437(lpt::TextView text, bool plainControls, char* out, size_t size,
                        size_t& length) {
  for (uint16_t i = 0; i < text.length; ++i) {
    const uint8_t code = text[i];
    const uint32_t codePoint =
        (plainControls && (code < 0x20 || code == 0x7F)) ? '?' : lpt::UnicodeFromCp437(code);
    if (!AppendCodePoint(codePoint, out, size, length)) return false;
  }
  return true;
}

}  // namespace platform::posix::utf8
