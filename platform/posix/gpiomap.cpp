/*
 * Turns the LPT_GPIO text into a LineMap, refusing anything incomplete or ambiguous with a message
 * for the user. LoadMap chooses between the setting itself and a file and hands the text to
 * ParseMap, which strips comments, reads the chip, then takes entries one by one. The parse
 * helpers share a cursor that each moves past what it has consumed, and a map whose fields start
 * as kUnset, which is how duplicates and gaps are found. The caller's map is written only after
 * every check has passed.
 */
#include "platform/posix/gpiomap.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::posix::gpio {
namespace {

// Indexed by PortLine, so the order must follow that enum.
constexpr const char* kLineNames[kPortLineCount] = {
    "D0",     "D1",       "D2",   "D3",       "D4",    "D5",     "D6",       "D7",  "Strobe",
    "Autofeed", "Init",   "SelectIn", "Error", "Select", "PaperEnd", "Ack", "Busy",
};

constexpr const char* kLineList = "D0..D7, Strobe, Autofeed, Init, SelectIn, Error, Select, PaperEnd, Ack, Busy";
constexpr uint32_t kMaxOffset = 65535;
// Checked after each digit, which keeps the accumulation in 32 bits: from at most 9999999 the next
// step reaches at most 99999999.
constexpr uint32_t kMaxNumber = 9999999;
constexpr size_t kMaxNameLength = 16;
// Lies above both kMaxOffset and kMaxSettleMicros, so no accepted number can be mistaken for a
// missing one.
constexpr uint32_t kUnset = 0xFFFFFFFFu;
constexpr const char* kSettleName = "settle";
constexpr uint32_t kMaxSettleMicros = 100000;

// Returns false in every case, so a parser can write its message and fail in one return statement.
template <typename... Args>
bool Refuse(char* message, size_t messageSize, const char* format, Args... args) {
  snprintf(message, messageSize, format, args...);
  return false;
}

// Overload resolution prefers this one when no arguments follow the text; passing it through "%s"
// keeps a '%' in it literal.
bool Refuse(char* message, size_t messageSize, const char* text) { return Refuse(message, messageSize, "%s", text); }

bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "select-in" and "SelectIn" name one line; so do "paper-end" and "PaperEnd".
bool SameName(const char* given, const char* name) {
  // Dashes and underscores are skipped in the given name only, even at its end: "select-in" runs
  // as "selectin" against "SelectIn". Both must end together, so "D" does not match "D0".
  for (;;) {
    while (*given == '-' || *given == '_') ++given;
    if (*given == '\0' || *name == '\0') return *given == *name;
    if (Lower(*given) != Lower(*name)) return false;
    ++given;
    ++name;
  }
}

int LineOfName(const char* name) {
  for (int line = 0; line < kPortLineCount; ++line) {
    if (SameName(name, kLineNames[line])) return line;
  }
  return -1;
}

// The text without its comments, so the parser meets only entries.
void StripComments(const char* text, char* out, size_t outSize) {
  size_t n = 0;
  bool comment = false;
  for (const char* p = text; *p != '\0' && n + 1 < outSize; ++p) {
    if (*p == '#') comment = true;
    // Cleared before the copy below, so the newline ending a comment is kept and still separates
    // the entries around it.
    if (*p == '\n') comment = false;
    if (!comment) out[n++] = *p;
  }
  out[n] = '\0';
}

bool ParseChip(const char*& p, LineMap& map, char* message, size_t messageSize) {
  while (IsSeparator(*p)) ++p;
  // The first colon ends the chip's name, so the name itself cannot contain one.
  const char* colon = strchr(p, ':');
  if (colon == nullptr || colon == p) {
    return Refuse(message, messageSize, "LPT_GPIO: no chip: begin with the chip and a colon (gpiochip0:D0=5,...)");
  }
  const size_t length = static_cast<size_t>(colon - p);
  if (length >= sizeof map.chip) return Refuse(message, messageSize, "LPT_GPIO: the chip's name is too long");
  for (const char* c = p; c < colon; ++c) {
    // Bytes from 0x80 up are refused whether char is signed (they compare below the blank) or
    // unsigned (above '~').
    if (*c <= ' ' || *c > '~') {
      return Refuse(message, messageSize, "LPT_GPIO: the chip's name must be printable, without blanks");
    }
  }
  memcpy(map.chip, p, length);
  map.chip[length] = '\0';
  p = colon + 1;
  return true;
}

bool TakeSettle(uint32_t micros, LineMap& map, char* message, size_t messageSize) {
  if (map.settleMicros != kUnset) return Refuse(message, messageSize, "LPT_GPIO: settle is given twice");
  if (micros > kMaxSettleMicros) {
    return Refuse(message, messageSize, "LPT_GPIO: settle=%u: at most 100000 microseconds", static_cast<unsigned>(micros));
  }
  map.settleMicros = micros;
  return true;
}

bool ParseEntry(const char*& p, LineMap& map, char* message, size_t messageSize) {
  char name[kMaxNameLength + 1];
  size_t length = 0;
  while (IsNameChar(*p)) {
    if (length == kMaxNameLength) return Refuse(message, messageSize, "LPT_GPIO: a line's name is too long");
    name[length++] = *p++;
  }
  name[length] = '\0';
  if (length == 0) {
    return Refuse(message, messageSize, "LPT_GPIO: unexpected character (code %u): use NAME=OFFSET entries",
                  static_cast<unsigned>(static_cast<unsigned char>(*p)));
  }
  const bool settle = SameName(name, kSettleName);
  // settle gets kPortLineCount, which passes the unknown-name test but is no valid index; it must
  // leave through TakeSettle before map.offset[line] is touched.
  const int line = settle ? kPortLineCount : LineOfName(name);
  if (line < 0) return Refuse(message, messageSize, "LPT_GPIO: unknown line '%s' (the lines: %s)", name, kLineList);
  while (IsBlank(*p)) ++p;
  if (*p != '=') return Refuse(message, messageSize, "LPT_GPIO: %s needs =OFFSET (its GPIO line number)", name);
  ++p;
  while (IsBlank(*p)) ++p;
  if (*p < '0' || *p > '9') return Refuse(message, messageSize, "LPT_GPIO: %s=: the offset must be a number", name);
  uint32_t offset = 0;
  while (*p >= '0' && *p <= '9') {
    offset = offset * 10 + static_cast<uint32_t>(*p++ - '0');
    if (offset > kMaxNumber) return Refuse(message, messageSize, "LPT_GPIO: %s: the number is too large", name);
  }
  // Without this, "D0=5x" would be taken as 5 and the "x" read as the start of another entry.
  if (*p != '\0' && !IsSeparator(*p)) {
    return Refuse(message, messageSize, "LPT_GPIO: %s: the offset must be a whole number", name);
  }
  if (settle) return TakeSettle(offset, map, message, messageSize);
  if (offset > kMaxOffset) return Refuse(message, messageSize, "LPT_GPIO: %s: the offset is too large", name);
  if (map.offset[line] != kUnset) {
    return Refuse(message, messageSize, "LPT_GPIO: %s is given twice", kLineNames[line]);
  }
  // Lines not yet given hold kUnset and cannot match, so only earlier entries are compared.
  for (int other = 0; other < kPortLineCount; ++other) {
    if (map.offset[other] == offset) {
      return Refuse(message, messageSize, "LPT_GPIO: %s and %s are both on offset %u", kLineNames[other],
                    kLineNames[line], static_cast<unsigned>(offset));
    }
  }
  map.offset[line] = offset;
  return true;
}

}  // namespace

const char* LineName(uint8_t line) { return line < kPortLineCount ? kLineNames[line] : "?"; }

bool ParseMap(const char* text, LineMap& map, char* message, size_t messageSize) {
  static char stripped[kMapTextSize];
  // Leaves room for the terminator: 4095 characters is the longest text accepted.
  if (strlen(text) >= sizeof stripped) return Refuse(message, messageSize, "LPT_GPIO: the map is too long");
  StripComments(text, stripped, sizeof stripped);
  LineMap parsed;
  for (uint32_t& offset : parsed.offset) offset = kUnset;
  parsed.settleMicros = kUnset;
  const char* p = stripped;
  if (!ParseChip(p, parsed, message, messageSize)) return false;
  for (;;) {
    while (IsSeparator(*p)) ++p;
    if (*p == '\0') break;
    if (!ParseEntry(p, parsed, message, messageSize)) return false;
  }
  // Reports the first gap in PortLine order, whatever order the entries came in.
  for (int line = 0; line < kPortLineCount; ++line) {
    if (parsed.offset[line] == kUnset) {
      return Refuse(message, messageSize, "LPT_GPIO: no offset for %s: each of the 17 lines needs one (%s)",
                    kLineNames[line], kLineList);
    }
  }
  if (parsed.settleMicros == kUnset) parsed.settleMicros = 0;
  map = parsed;
  return true;
}

bool LoadMap(const char* value, LineMap& map, char* message, size_t messageSize) {
  if (value != nullptr && *value != '/' && *value != '.') return ParseMap(value, map, message, messageSize);
  const char* path = value != nullptr ? value : kDefaultMapFile;
  FILE* file = fopen(path, "re");
  if (file == nullptr) {
    // Saved at once, since later library calls may change errno.
    const int error = errno;
    if (value == nullptr && error == ENOENT) {
      return Refuse(message, messageSize,
                    "LPT_ACCESS=gpio needs the line map: set LPT_GPIO=CHIP:D0=OFFSET,... or write it to %s", path);
    }
    return Refuse(message, messageSize, "LPT_GPIO: cannot read %s: %s", path, strerror(error));
  }
  static char text[kMapTextSize];
  const size_t length = fread(text, 1, sizeof text - 1, file);
  // The end-of-file flag is set only when fread meets the end before filling its request.
  const bool whole = feof(file) != 0;
  fclose(file);
  if (!whole) return Refuse(message, messageSize, "LPT_GPIO: %s is too long for a line map", path);
  text[length] = '\0';
  // A zero byte inside would end the string early and hide the entries after it from ParseMap.
  if (memchr(text, '\0', length) != nullptr) return Refuse(message, messageSize, "LPT_GPIO: %s is no text", path);
  // Kept apart from message because snprintf must not read from the buffer it writes.
  char inner[256];
  if (ParseMap(text, map, inner, sizeof inner)) return true;
  // The file's name belongs in the message: the setting may not be in sight.
  snprintf(message, messageSize, "%s (in %s)", inner, path);
  return false;
}

}  // namespace platform::posix::gpio
