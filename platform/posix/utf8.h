// Code page 437 texts turned into UTF-8 for the terminal and for file names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/plaintext.h"
#include "platform/text.h"
#include "platform/utf8.h"

namespace platform::posix::utf8 {

// Appends the UTF-8 form of `codePoint` to out[0..size) at `length`, with a
// terminating zero; false (nothing appended) when it does not fit.
inline bool AppendCodePoint(uint32_t codePoint, char* out, size_t size, size_t& length) {
  char bytes[platform::utf8::kMaxBytes];
  const size_t count = platform::utf8::Encode(codePoint, bytes);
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
        plainControls && platform::plaintext::IsControlByte(code) ? '?' : lpt::UnicodeFromCp437(code);
    if (!AppendCodePoint(codePoint, out, size, length)) return false;
  }
  return true;
}

}  // namespace platform::posix::utf8
