#include "platform/posix/localetext.h"

#include <langinfo.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "platform/plaintext.h"
#include "platform/utf8.h"

namespace platform::posix::localetext {
namespace {

// All or nothing, with one byte kept for the terminating zero: at size 4 and length 2 one more
// byte fits (2 + 1 + 1 = 4), while two are refused and the buffer stays unchanged, so no multibyte
// character is split.
bool Append(const char* bytes, size_t count, char* out, size_t size, size_t& length) {
  if (length + count + 1 > size) return false;
  std::memcpy(out + length, bytes, count);
  length += count;
  out[length] = '\0';
  return true;
}

// What stands in for a line or block character the locale lacks, as the
// plain-text reprint of the screen has it.
char StandIn(uint32_t codePoint) {
  const uint8_t code = lpt::Cp437FromUnicode(codePoint);
  if (code == 0xC4 || code == 0xCD) return '-';
  if (code == 0xB3 || code == 0xBA) return '|';
  if ((code >= 0xB0 && code <= 0xB2) || (code >= 0xDB && code <= 0xDF)) return '#';
  // The straight lines B3, BA, C4 and CD lie in this range too, so they must be tested first; what
  // is left are corners and junctions.
  if (code >= 0xB3 && code <= 0xDA) return '+';
  return '?';
}

// The second range is DEL and the C1 codes, among them 0x9B, which a terminal may take as the
// start of a control sequence.
bool IsControl(uint32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0); }

bool AppendCodePoint(uint32_t codePoint, char* out, size_t size, size_t& length) {
  if (IsControl(codePoint)) return Append("?", 1, out, size, length);
  if (LocaleIsUtf8()) {
    char bytes[platform::utf8::kMaxBytes];
    return Append(bytes, platform::utf8::Encode(codePoint, bytes), out, size, length);
  }
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const size_t count = std::wcrtomb(bytes, static_cast<wchar_t>(codePoint), &state);
  if (count != static_cast<size_t>(-1)) return Append(bytes, count, out, size, length);
  const char standIn = StandIn(codePoint);
  return Append(&standIn, 1, out, size, length);
}

// The UTF-8 sequence at `text`: its length (0: none) and code point.
size_t DecodeUtf8(const unsigned char* text, uint32_t& codePoint) {
  const unsigned char lead = text[0];
  size_t count = 0;
  uint32_t least = 0;
  // C0 and C1 could only start overlong forms, and F5 upwards would pass 10FFFF. For C3 A4 the
  // lead leaves 3, and 3 * 64 + 0x24 gives E4.
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2, codePoint = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3, codePoint = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4, codePoint = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  for (size_t i = 1; i < count; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;  // also the terminating zero
    codePoint = (codePoint << 6) | (text[i] & 0x3Fu);
  }
  // Refuses overlong forms (E0 80 AF gives 2F, below 800), surrogates and values past Unicode's
  // end. codePoint has been overwritten by then, so it counts only when the result is not 0.
  if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return count;
}

// A byte that starts no UTF-8 character: one of the locale's own where it
// prints as one (a Latin-1 file name), else '?'.
bool AppendLocaleByte(char byte, char* out, size_t size, size_t& length) {
  wchar_t wide = 0;
  std::mbstate_t state{};
  const size_t used = std::mbrtowc(&wide, &byte, 1, &state);
  // A byte that only begins a multibyte character gives -2 here, not 1, and so ends as '?'.
  const bool prints = used == 1 && std::iswprint(static_cast<wint_t>(wide)) && !IsControl(static_cast<uint32_t>(wide));
  return Append(prints ? &byte : "?", 1, out, size, length);
}

}  // namespace

void ChooseLocale() {
  // If the environment names an unknown locale, this call changes nothing; a program still in its
  // initial C locale then goes on to C.UTF-8 below.
  std::setlocale(LC_CTYPE, "");  // characters only; numbers and messages stay as they are
  if (LocaleIsUtf8()) return;
  const char* chosen = std::setlocale(LC_CTYPE, nullptr);
  if (chosen != nullptr && (std::strcmp(chosen, "C") == 0 || std::strcmp(chosen, "POSIX") == 0)) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Tries the conversion and drops the bytes. Control codes are not singled out here, though
// AppendCodePoint replaces them.
bool LocaleEncodes(uint32_t codePoint) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, static_cast<wchar_t>(codePoint), &state) != static_cast<size_t>(-1);
}

bool AppendCp437(lpt::TextView text, char* out, size_t size, size_t& length) {
  for (uint16_t i = 0; i < text.length; ++i) {
    const uint8_t code = text[i];
    const uint32_t codePoint = platform::plaintext::IsControlByte(code) ? '?' : lpt::UnicodeFromCp437(code);
    if (!AppendCodePoint(codePoint, out, size, length)) return false;
  }
  return true;
}

bool AppendUtf8(const char* text, char* out, size_t size, size_t& length) {
  const auto* at = reinterpret_cast<const unsigned char*>(text);
  while (*at != '\0') {
    uint32_t codePoint = *at;
    size_t count = *at < 0x80 ? 1 : DecodeUtf8(at, codePoint);
    bool appended = false;
    if (count == 0) {
      appended = LocaleIsUtf8() ? Append("?", 1, out, size, length)
                                : AppendLocaleByte(static_cast<char>(*at), out, size, length);
      // Steps over just the offending byte, so decoding resumes at the next one: C3 41 gives a
      // replacement and then 'A'.
      count = 1;
    } else {
      appended = AppendCodePoint(codePoint, out, size, length);
    }
    if (!appended) return false;
    at += count;
  }
  return true;
}

}  // namespace platform::posix::localetext
