// The fake's texts as the tests compare them: code page 437 shown as UTF-8,
// and the core's byte texts as strings.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text.h"
#include "platform/utf8.h"

namespace platform::fake {

inline void AppendUtf8(std::string& out, uint32_t codePoint) {
  char bytes[platform::utf8::kMaxBytes];
  out.append(bytes, platform::utf8::Encode(codePoint, bytes));
}

inline void AppendCp437(std::string& out, uint8_t character) {
  AppendUtf8(out, lpt::UnicodeFromCp437(character));
}

// The bytes as they are.
inline std::string Bytes(lpt::TextView view) {
  std::string s;
  for (uint16_t i = 0; i < view.length; ++i) s.push_back(static_cast<char>(view[i]));
  return s;
}

}  // namespace platform::fake
