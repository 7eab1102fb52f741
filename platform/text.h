// Texts of code page 437, at most 255 characters, as every layer passes them.
//
// `Text` is a length byte plus the characters, the form the programs' texts
// had on their first platform; `TextView` looks at characters held elsewhere.
// Screen texts are written in UTF-8 in the source and turned into code page
// 437 by the compiler: "für"_cp. A plain "..." converts to a TextView only
// when it is pure ASCII; anything else fails to compile, so no UTF-8 byte
// can reach the screen by mistake.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lpt {

constexpr uint16_t kMaxTextLength = 255;

// Code page 437 code of a Unicode code point; 0 where the code page has none.
constexpr uint8_t Cp437FromUnicode(uint32_t codePoint);
// Unicode code point shown for a code page 437 character.
constexpr uint32_t UnicodeFromCp437(uint8_t code);

namespace detail {
// Never defined: reaching one while compiling a literal stops the build with
// the name as the reason.
void TextIsNotAscii_WriteItAsCp437Literal();
void CharacterIsNotInCodePage437();
}  // namespace detail

struct TextView {
  const char* chars = nullptr;  // code page 437 bytes, read as unsigned
  uint16_t length = 0;

  constexpr TextView() = default;
  constexpr TextView(const char* c, uint16_t n) : chars(c), length(n) {}

  // ASCII literals only (checked while compiling).
  template <size_t N>
  consteval TextView(const char (&s)[N]) : chars(s), length(N - 1) {
    for (size_t i = 0; i + 1 < N; ++i) {
      if (static_cast<unsigned char>(s[i]) >= 0x80) {
        detail::TextIsNotAscii_WriteItAsCp437Literal();
      }
    }
  }

  constexpr uint8_t operator[](uint16_t i) const { return static_cast<uint8_t>(chars[i]); }
  constexpr bool operator==(const TextView& other) const {
    if (length != other.length) return false;
    for (uint16_t i = 0; i < length; ++i) {
      if ((*this)[i] != other[i]) return false;
    }
    return true;
  }
};

// A text of at most 255 characters with storage of its own.
struct Text {
  uint8_t length = 0;
  char chars[kMaxTextLength] = {};

  constexpr Text() = default;
  constexpr Text(TextView view) { Assign(view); }

  constexpr operator TextView() const { return TextView(chars, length); }
  constexpr uint8_t operator[](uint16_t i) const { return static_cast<uint8_t>(chars[i]); }

  // Keeps the first 255 characters of a longer view.
  constexpr void Assign(TextView view) {
    length = 0;
    Append(view);
  }
  // Appends what fits; the rest is dropped.
  constexpr void Append(TextView view) {
    for (uint16_t i = 0; i < view.length && length < kMaxTextLength; ++i) {
      chars[length++] = static_cast<char>(view[i]);
    }
  }
  constexpr void Append(uint8_t ch) {
    if (length < kMaxTextLength) chars[length++] = static_cast<char>(ch);
  }
  // Keeps the first `n` characters.
  constexpr void Cut(uint16_t n) {
    if (n < length) length = static_cast<uint8_t>(n);
  }
  constexpr bool operator==(TextView other) const { return TextView(*this) == other; }
};

// ---- compile-time conversion of UTF-8 literals ----

namespace detail {

template <size_t N>
struct Utf8Literal {
  char bytes[N];
  consteval Utf8Literal(const char (&s)[N]) {
    for (size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

// Number of code points of a UTF-8 literal (without its terminating zero).
template <size_t N>
consteval size_t CodePointCount(const char (&bytes)[N]) {
  size_t count = 0;
  for (size_t i = 0; i + 1 < N; ++i) {
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace detail

template <size_t N>
struct Cp437Literal {
  char chars[N == 0 ? 1 : N] = {};
  constexpr operator TextView() const { return TextView(chars, static_cast<uint16_t>(N)); }
  constexpr uint16_t size() const { return N; }
};

// Unicode of the upper half of the code page, index = code - 128.
inline constexpr uint16_t kCp437Upper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Unicode of the glyphs the PC shows for codes 0 to 31 (0 shows as blank).
inline constexpr uint16_t kCp437Low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr uint8_t Cp437FromUnicode(uint32_t cp) {
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  for (uint16_t i = 0; i < 128; ++i) {
    if (kCp437Upper[i] == cp) return static_cast<uint8_t>(0x80 + i);
  }
  return 0;
}

constexpr uint32_t UnicodeFromCp437(uint8_t code) {
  if (code < 0x20) return kCp437Low[code];
  if (code == 0x7F) return 0x2302;
  if (code < 0x80) return code;
  return kCp437Upper[code - 0x80];
}

namespace literals {

// "Schnittstelle für"_cp: the literal in code page 437, converted while
// compiling; a character the code page lacks stops the build.
template <detail::Utf8Literal S>
consteval auto operator""_cp() {
  constexpr size_t kCount = detail::CodePointCount(S.bytes);
  static_assert(kCount <= kMaxTextLength, "text longer than 255 characters");
  Cp437Literal<kCount> out{};
  size_t n = 0;
  for (size_t i = 0; i + 1 < sizeof(S.bytes);) {
    const auto b0 = static_cast<unsigned char>(S.bytes[i]);
    uint32_t cp = b0;
    size_t len = 1;
    if (b0 >= 0xF0) {
      cp = b0 & 0x07u;
      len = 4;
    } else if (b0 >= 0xE0) {
      cp = b0 & 0x0Fu;
      len = 3;
    } else if (b0 >= 0xC0) {
      cp = b0 & 0x1Fu;
      len = 2;
    }
    for (size_t k = 1; k < len; ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(S.bytes[i + k]) & 0x3Fu);
    }
    const uint8_t code = Cp437FromUnicode(cp);
    if (code == 0 && cp != 0) detail::CharacterIsNotInCodePage437();
    out.chars[n++] = static_cast<char>(code);
    i += len;
  }
  return out;
}

}  // namespace literals

}  // namespace lpt
