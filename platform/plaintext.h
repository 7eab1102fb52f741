// Text from outside (an argument, a path, a setting) on its way into a
// message for a terminal: control bytes become '?', so that no byte of it
// can steer the terminal. Host-only.
#pragma once

#include <cstddef>

namespace platform::plaintext {

constexpr bool IsControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

constexpr char Plain(char c) { return IsControlByte(static_cast<unsigned char>(c)) ? '?' : c; }

// Appends `text` made plain to out[0..size) at `length`, as much as fits
// with a terminating zero.
inline void AppendPlain(const char* text, char* out, size_t size, size_t& length) {
  if (size == 0) return;
  for (const char* p = text; *p != '\0' && length + 1 < size; ++p) out[length++] = Plain(*p);
  out[length < size ? length : size - 1] = '\0';
}

}  // namespace platform::plaintext
