/*
 * Turns the LPT_BENCH text into a Settings, starting from the defaults and stopping at the first
 * bad item with a message. Run cuts the text at commas, Item finds the key, and Value hands the
 * rest to the check for that key. The value of ports= holds commas itself, so inPortList_ carries
 * over from one item to the next and lets Item take a bare item as another port. Parse checks the
 * rule between storm= and plug= last, when both are known whatever their order.
 */
#include "bench/settings.h"

#include <cstdio>
#include <cstring>

#include "bench/pins.h"
#include "platform/portregisters.h"

namespace bench::settings {
namespace {

constexpr uint32_t kHighestBase = 0xFFFF - 2;  // base + 2 must stay an I/O address
constexpr uint16_t kEarliestYear = 1980;       // the DOS calendar's range
constexpr uint16_t kLatestYear = 2099;

// One item of the list, [begin, end).
struct Span {
  const char* begin;
  const char* end;

  size_t Length() const { return static_cast<size_t>(end - begin); }
  // The lengths are compared first, so memcmp stays inside the span, which has no terminator of
  // its own.
  bool Is(const char* word) const { return Length() == strlen(word) && memcmp(begin, word, Length()) == 0; }
};

// The order must match kKeyNames, since Item uses the index of the name as the Key; kCount sizes
// given_ and ends that search.
enum class Key : uint8_t { kPorts, kPlug, kClock, kStorm, kSeed, kControl, kCount };

constexpr const char* kKeyNames[] = {"ports", "plug", "clock", "storm", "seed", "control"};

class Parser {
 public:
  Parser(Settings& out, char* message, size_t messageSize)
      : out_(out), message_(message), messageSize_(messageSize) {}

  bool Run(const char* text);

 private:
  bool Item(Span item);
  bool Value(Key key, Span value);
  bool PortItem(Span value);
  bool PlugValue(Span value);
  bool ClockValue(Span value);
  bool Decimal(Span value, uint64_t highest, uint64_t& number);
  bool Refuse(const char* what, Span item);
  bool RefuseText(const char* text);

  Settings& out_;
  char* message_;
  size_t messageSize_;
  bool given_[static_cast<int>(Key::kCount)] = {};
  bool inPortList_ = false;
  bool portsNone_ = false;
};

// Eight hex digits fill 32 bits, so the length limit rules out overflow. The text "378" runs
// through 3, 55 and 888.
bool ParseHex(Span text, uint32_t highest, uint32_t& number) {
  if (text.Length() == 0 || text.Length() > 8) return false;
  number = 0;
  for (const char* c = text.begin; c != text.end; ++c) {
    uint32_t digit;
    if (*c >= '0' && *c <= '9') {
      digit = static_cast<uint32_t>(*c - '0');
    } else if (*c >= 'a' && *c <= 'f') {
      digit = static_cast<uint32_t>(*c - 'a' + 10);
    } else if (*c >= 'A' && *c <= 'F') {
      digit = static_cast<uint32_t>(*c - 'A' + 10);
    } else {
      return false;
    }
    number = number * 16 + digit;
  }
  return number <= highest;
}

// The caller must make sure that `count` characters can be read and keep the count small, as
// nothing here checks for overflow.
bool ParseDigits(const char* text, size_t count, uint32_t& number) {
  number = 0;
  for (size_t i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  return true;
}

// Counts up from 28, which every month has, until the next day falls in another month: February
// 2024 reaches 29 and stops. The month must be 1 to 12.
uint8_t DaysInMonth(uint16_t year, uint8_t month) {
  platform::CalendarDate date{year, month, 28};
  uint8_t days = 28;
  while (platform::pcclock::NextDay(date).month == month) {
    date.day = ++days;
  }
  return days;
}

bool Parser::Run(const char* text) {
  const char* itemBegin = text;
  for (const char* c = text;; ++c) {
    // The terminator closes an item just as a comma does, so the last one is parsed too, and a
    // trailing comma leaves an empty item for Item to refuse.
    if (*c != ',' && *c != '\0') continue;
    if (!Item(Span{itemBegin, c})) return false;
    if (*c == '\0') return true;
    itemBegin = c + 1;
  }
}

bool Parser::Item(Span item) {
  if (item.Length() == 0) return RefuseText("an empty item (two commas, or a comma at either end)");
  // Only the first '=' splits, so the value may hold more of them, as in plug=loopback:open=D2.
  const char* equals = static_cast<const char*>(memchr(item.begin, '=', item.Length()));
  if (equals == nullptr) {
    if (inPortList_) return PortItem(item);
    return Refuse("is not a setting (expected key=value)", item);
  }
  const Span name{item.begin, equals};
  for (int k = 0; k < static_cast<int>(Key::kCount); ++k) {
    if (!name.Is(kKeyNames[k])) continue;
    if (given_[k]) return Refuse("is given twice", name);
    given_[k] = true;
    return Value(static_cast<Key>(k), Span{equals + 1, item.end});
  }
  return Refuse("is an unknown setting (known: ports, plug, clock, storm, seed, control)", name);
}

bool Parser::Value(Key key, Span value) {
  // Any key ends the port list: in "ports=378,seed=1,278" the 278 is refused as no setting.
  inPortList_ = false;
  uint64_t number = 0;
  switch (key) {
    case Key::kPorts:
      // Drops the default port, so that the list replaces it; ports=none leaves the count at 0.
      out_.portCount = 0;
      inPortList_ = true;
      return PortItem(value);
    case Key::kPlug:
      return PlugValue(value);
    case Key::kClock:
      return ClockValue(value);
    case Key::kStorm:
      if (!Decimal(value, kMaxStormPerMinute, number)) {
        return Refuse("is not a number of events a minute (0 to 6000)", value);
      }
      out_.stormPerMinute = static_cast<uint32_t>(number);
      return true;
    case Key::kSeed:
      if (!Decimal(value, UINT64_MAX, number)) return Refuse("is not a seed (a decimal number)", value);
      out_.seedGiven = true;
      out_.seed = number;
      return true;
    case Key::kControl:
      if (value.Length() == 0) return RefuseText("control= needs the path of a FIFO");
      if (value.Length() > kMaxPathLength) return RefuseText("the path in control= is too long");
      memcpy(out_.controlPath, value.begin, value.Length());
      out_.controlPath[value.Length()] = '\0';
      return true;
    case Key::kCount:
      break;
  }
  return false;
}

bool Parser::PortItem(Span value) {
  if (portsNone_) return Refuse("cannot follow ports=none", value);
  if (value.Is("none")) {
    if (out_.portCount != 0) return Refuse("'none' must stand alone in ports=", value);
    portsNone_ = true;
    return true;
  }
  if (out_.portCount == kMaxPorts) return Refuse("is one port too many (at most 3 in ports=)", value);
  uint32_t base = 0;
  if (!ParseHex(value, kHighestBase, base)) {
    return Refuse("is not a port address (hex, 0 for an empty entry, e.g. 378)", value);
  }
  for (uint8_t i = 0; i < out_.portCount; ++i) {
    const uint32_t other = out_.bases[i];
    // Empty entries take up a slot but no addresses, so several zeros may stand in the list.
    if (base == 0 || other == 0) continue;
    // Two ranges of registers overlap when each begins before the other ends; a port that starts
    // right where another ends passes. The sums are 32-bit, so high bases do not wrap.
    if (base + platform::kPortRegisterCount > other && other + platform::kPortRegisterCount > base) {
      return Refuse(base == other ? "is listed twice in ports=" : "overlaps another port in ports=", value);
    }
  }
  out_.bases[out_.portCount++] = static_cast<uint16_t>(base);
  return true;
}

bool Parser::PlugValue(Span value) {
  struct FaultyPlug {
    const char* prefix;
    Plug plug;
    loopback::Wiring wiring;
  };
  constexpr FaultyPlug kFaultyPlugs[] = {
      {"loopback:", Plug::kLoopback, loopback::Wiring::kData},
      {"loopback-control:", Plug::kLoopbackControl, loopback::Wiring::kControl},
  };
  for (const FaultyPlug& faulty : kFaultyPlugs) {
    const size_t prefix = strlen(faulty.prefix);
    // Needs at least one character after the colon: a bare "loopback:" matches none of the words
    // below either and is refused.
    if (value.Length() > prefix && memcmp(value.begin, faulty.prefix, prefix) == 0) {
      out_.plug = faulty.plug;
      return loopback::ParseFaults(value.begin + prefix, value.end, faulty.wiring, out_.loopbackFaults, message_,
                                   messageSize_);
    }
  }
  if (value.Is("board")) {
    out_.plug = Plug::kBoard;
  } else if (value.Is("loopback")) {
    out_.plug = Plug::kLoopback;
  } else if (value.Is("loopback-control")) {
    out_.plug = Plug::kLoopbackControl;
  } else if (value.Is("none")) {
    out_.plug = Plug::kNone;
  } else {
    return Refuse("is no plug (board, loopback[:FAULT:...], loopback-control[:FAULT:...] or none)", value);
  }
  return true;
}

bool Parser::ClockValue(Span value) {
  // YYYY-MM-DDTHH:MM:SS
  const char* t = value.begin;
  uint32_t year, month, day, hour, minute, second;
  // The length test comes first and guards the fixed offsets; the six numbers are sure to be set
  // only if the whole chain holds.
  const bool shaped = value.Length() == 19 && t[4] == '-' && t[7] == '-' && t[10] == 'T' && t[13] == ':' &&
                      t[16] == ':' && ParseDigits(t, 4, year) && ParseDigits(t + 5, 2, month) &&
                      ParseDigits(t + 8, 2, day) && ParseDigits(t + 11, 2, hour) &&
                      ParseDigits(t + 14, 2, minute) && ParseDigits(t + 17, 2, second);
  if (!shaped) return Refuse("is not a time (clock=YYYY-MM-DDTHH:MM:SS)", value);
  // The month range is tested before DaysInMonth, which relies on a real month, and the limits
  // make the casts lossless.
  if (year < kEarliestYear || year > kLatestYear || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(static_cast<uint16_t>(year), static_cast<uint8_t>(month)) || hour > 23 ||
      minute > 59 || second > 59) {
    return Refuse("is no valid date and time (years 1980 to 2099)", value);
  }
  out_.clockGiven = true;
  out_.clock.date = {static_cast<uint16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day)};
  out_.clock.time = {static_cast<uint8_t>(hour), static_cast<uint8_t>(minute), static_cast<uint8_t>(second), 0};
  return true;
}

bool Parser::Decimal(Span value, uint64_t highest, uint64_t& number) {
  if (value.Length() == 0 || value.Length() > 20) return false;
  number = 0;
  for (const char* c = value.begin; c != value.end; ++c) {
    if (*c < '0' || *c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(*c - '0');
    // Tests before multiplying, so nothing wraps even with a limit of UINT64_MAX. With a limit of
    // 6000, "6001" gets here with 600 and digit 1: 5999 / 10 is 599, so it is refused. `highest`
    // must be at least 9, or the subtraction could wrap.
    if (number > (highest - digit) / 10) return false;
    number = number * 10 + digit;
  }
  return true;
}

// Returns false so that callers can report and fail in one statement; the precision in %.*s bounds
// the print because the span is not terminated.
bool Parser::Refuse(const char* what, Span item) {
  snprintf(message_, messageSize_, "LPT_BENCH: '%.*s' %s", static_cast<int>(item.Length()), item.begin, what);
  return false;
}

bool Parser::RefuseText(const char* text) {
  snprintf(message_, messageSize_, "LPT_BENCH: %s", text);
  return false;
}

}  // namespace

bool Parse(const char* text, Settings& out, char* message, size_t messageSize) {
  out = Settings{};
  if (text == nullptr || *text == '\0') return true;  // set but empty: all defaults
  Parser parser(out, message, messageSize);
  if (!parser.Run(text)) return false;
  if (out.stormPerMinute > 0 && out.plug != Plug::kBoard) {
    snprintf(message, messageSize, "LPT_BENCH: storm= needs plug=board (the receiver is on the board)");
    return false;
  }
  return true;
}

}  // namespace bench::settings
