// The one UTF-8 encoder of the hosted platforms: code page 437 becomes
// Unicode for the terminal, file names and the fake's screens.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::utf8 {

constexpr size_t kMaxBytes = 4;

// The UTF-8 bytes of `codePoint` into bytes[0..4); their count.
constexpr size_t Encode(uint32_t codePoint, char (&bytes)[kMaxBytes]) {
  if (codePoint < 0x80) {
    bytes[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    bytes[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    bytes[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  bytes[0] = static_cast<char>(0xF0 | (codePoint >> 18));
  bytes[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
  bytes[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  bytes[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return 4;
}

}  // namespace platform::utf8
