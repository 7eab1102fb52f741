// The line is fixed-column: every field is checked in place, no copies, so
// a year of files reads in about twice the time `wc -l` counts its lines.
#include "stormstat/lib/dayline.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

// Every x86-64 has SSE2.
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace stormstat {
namespace {

// Columns (0-based) of the event line.
constexpr size_t kDateAt = 0;
constexpr size_t kAtSignAt = 10;  // " @ "
constexpr size_t kTimeAt = 13;    // hh:mm:ss:mmm
constexpr size_t kHoursAt = 25;   // two blanks, then 10 columns
constexpr size_t kHoursWidth = 10;
constexpr size_t kEqualsAt = 37;  // "  =  "
constexpr size_t kStrengthAt = 42;
constexpr size_t kMaxStrengthDigits = 3;
constexpr size_t kShortestLine = kStrengthAt + 1;
static_assert(kShortestLine == kShortestEventLine && kStrengthAt + kMaxStrengthDigits == kLongestEventLine);

// The logger rounds the hours to millionths (3.6 ms), and when several
// events fall into one clock tick its millisecond stamp runs on past what
// the three-digit field shows (at most 32767 ms against 999 shown).
constexpr int64_t kHoursSlackBelowTenthsMs = 18;
constexpr int64_t kHoursSlackAboveTenthsMs = (32767 - 999) * 10 + 18;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits at [at, at + count) as a number; false when one is not a digit.
bool ReadNumber(std::string_view text, size_t at, size_t count, int& value) {
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (!IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

bool Fail(std::string* why, const std::string& what) {
  if (why != nullptr) *why = what;
  return false;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string NumberText(int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

bool ParseDate(std::string_view line, Date& date, std::string* why) {
  if (!ReadNumber(line, kDateAt, 4, date.year) || line[kDateAt + 4] != '/' ||
      !ReadNumber(line, kDateAt + 5, 2, date.month) || line[kDateAt + 7] != '/' ||
      !ReadNumber(line, kDateAt + 8, 2, date.day)) {
    return Fail(why, "not an event line: no date YYYY/MM/DD at column 1");
  }
  if (!IsValidDate(date)) return Fail(why, "no such date " + SlashDate(date));
  return true;
}

bool ParseTime(std::string_view line, uint32_t& millis, std::string* why) {
  int hour = 0, minute = 0, second = 0, milli = 0;
  const size_t t = kTimeAt;
  if (!ReadNumber(line, t, 2, hour) || line[t + 2] != ':' || !ReadNumber(line, t + 3, 2, minute) ||
      line[t + 5] != ':' || !ReadNumber(line, t + 6, 2, second) || line[t + 8] != ':' ||
      !ReadNumber(line, t + 9, 3, milli)) {
    return Fail(why, "no time hh:mm:ss:mmm at column 14: " + Quoted(line.substr(t, 12)));
  }
  if (hour > 23 || minute > 59 || second > 59) {
    return Fail(why, "time " + std::string(line.substr(t, 12)) + " out of range");
  }
  millis = static_cast<uint32_t>(((hour * 60 + minute) * 60 + second) * 1000 + milli);
  return true;
}

// The hours column: blanks, then digits, a point and six decimals, in ten
// columns; it must agree with the time text.
bool CheckHours(std::string_view line, uint32_t millis, std::string* why) {
  const std::string_view hours = line.substr(kHoursAt + 2, kHoursWidth);
  const auto notANumber = [&] {
    return Fail(why, "hours column " + Quoted(hours) + " is not a number with 6 decimals");
  };
  size_t i = 0;
  while (i < hours.size() && hours[i] == ' ') ++i;
  const size_t point = kHoursWidth - 7;
  if (i >= point || hours[point] != '.') return notANumber();
  int whole = 0, fraction = 0;
  if (!ReadNumber(hours, i, point - i, whole) || !ReadNumber(hours, point + 1, 6, fraction)) {
    return notANumber();
  }
  const int64_t microHours = int64_t{whole} * 1'000'000 + fraction;
  const int64_t tenthsMs = microHours * 36;  // one millionth of an hour is 3.6 ms
  const int64_t shown = int64_t{millis} * 10;
  if (tenthsMs < shown - kHoursSlackBelowTenthsMs || tenthsMs > shown + kHoursSlackAboveTenthsMs) {
    return Fail(why, "hours column " + std::string(hours.substr(i)) + " does not match the time " +
                         std::string(line.substr(kTimeAt, 12)));
  }
  return true;
}

bool ParseStrength(std::string_view line, int& strength, std::string* why) {
  const std::string_view text = line.substr(kStrengthAt);
  size_t digits = 0;
  while (digits < text.size() && IsDigit(text[digits])) ++digits;
  if (digits == 0) return Fail(why, "no strength at column 43: " + Quoted(text));
  if (digits < text.size()) return Fail(why, "text after the strength: " + Quoted(text.substr(digits)));
  if (digits > 1 && text[0] == '0') return Fail(why, "strength " + Quoted(text) + " with a leading zero");
  if (digits > kMaxStrengthDigits) return Fail(why, "strength " + std::string(text) + " over 127");
  ReadNumber(text, 0, digits, strength);
  if (strength > kMaxStrength) return Fail(why, "strength " + std::to_string(strength) + " over 127");
  return true;
}

bool ParseEvent(std::string_view line, EventLine& event, std::string* why) {
  if (line.size() < kAtSignAt) {
    for (size_t i = 0; i < line.size(); ++i) {
      const char expected = (i == 4 || i == 7) ? '/' : '0';
      if ((expected == '/') != (line[i] == '/') || (expected == '0' && !IsDigit(line[i]))) {
        return Fail(why, "not an event line: no date YYYY/MM/DD at column 1");
      }
    }
    return Fail(why, "line cut short after " + std::to_string(line.size()) + " characters");
  }
  if (!ParseDate(line, event.date, why)) return false;
  if (line.size() < kShortestLine) {
    return Fail(why, "line cut short after " + std::to_string(line.size()) + " characters");
  }
  if (line.substr(kAtSignAt, 3) != " @ ") return Fail(why, "no \" @ \" after the date");
  if (!ParseTime(line, event.millis, why)) return false;
  if (line.substr(kHoursAt, 2) != "  ") return Fail(why, "no two blanks after the time");
  if (!CheckHours(line, event.millis, why)) return false;
  if (line.substr(kEqualsAt, 5) != "  =  ") return Fail(why, "no \"  =  \" before the strength");
  return ParseStrength(line, event.strength, why);
}

// The columns of an event line up to its strength, as ranges a byte must
// lie in: a digit, a fixed character, or in the hours' whole part a blank
// or a digit (blanks first, checked after).
struct ColumnRange {
  unsigned char low, span;
};
constexpr ColumnRange Digit() { return {'0', 9}; }
constexpr ColumnRange Fixed(char c) { return {static_cast<unsigned char>(c), 0}; }
constexpr ColumnRange DigitUpTo(unsigned char most) { return {'0', most}; }
constexpr ColumnRange BlankOrDigit() { return {' ', '9' - ' '}; }
constexpr std::array<ColumnRange, kStrengthAt> kColumns = [] {
  std::array<ColumnRange, kStrengthAt> columns{};
  constexpr const char* kShape = "dddd/dd/dd @ 2d:5d:5d:ddd  bbd.dddddd  =  ";
  for (size_t i = 0; i < kStrengthAt; ++i) {
    const char c = kShape[i];
    columns[i] = c == 'd'   ? Digit()
                 : c == 'b' ? BlankOrDigit()
                 : c == '5' ? DigitUpTo(5)
                 : c == '2' ? DigitUpTo(2)
                            : Fixed(c);
  }
  return columns;
}();

inline uint64_t Word(const char* p) {
  uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Eight digit bytes, the first in byte 0: each byte 0, 2, 4 and 6 made
// the number of its digit and the next (no carry between bytes).
constexpr uint64_t kZeros = 0x3030303030303030ull;
inline uint64_t DigitPairs(uint64_t bytes) {
  const uint64_t digits = bytes - kZeros;
  return digits * 10 + (digits >> 8);
}

// Eight digit bytes, the first most significant, as their number.
inline unsigned EightDigits(uint64_t bytes) {
  uint64_t v = DigitPairs(bytes) & 0x00FF00FF00FF00FFull;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
  v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
  return static_cast<unsigned>(v);
}

inline unsigned Two(const char* p) { return static_cast<unsigned>(p[0] - '0') * 10 + static_cast<unsigned>(p[1] - '0'); }

// The line as the logger writes it, checked in one pass over its fixed
// columns: only lines the full parse accepts, with the same event; any
// other line is left to it (and its words for what is wrong).
// The columns up to the strength, each in its range. `dateChecked`: the
// date's columns are known good already (compared with the file's date),
// so their word is not looked at again.
template <bool dateChecked = false>
inline bool ColumnsInRange(const char* p) {
  // Eight columns a step, as 64-bit words; the last two ("  " before the
  // strength) alone.
  static constexpr size_t kWordCount = kStrengthAt / 8;
  static constexpr auto kWords = [] {
    std::array<std::array<uint64_t, 2>, kWordCount> words{};
    for (size_t i = 0; i < kWordCount * 8; ++i) {
      words[i / 8][0] |= uint64_t{kColumns[i].low} << (8 * (i % 8));
      words[i / 8][1] |= uint64_t{static_cast<unsigned char>(0x7F - kColumns[i].span)} << (8 * (i % 8));
    }
    return words;
  }();
  constexpr uint64_t kTop = 0x8080808080808080ull;
  uint64_t outside = 0;
#pragma GCC unroll 8
  for (size_t w = dateChecked ? 1 : 0; w < kWordCount; ++w) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, p + 8 * w, 8);
    // Per byte b < 0x80: (b | 0x80) - low keeps its top bit when b >= low;
    // then b - low plus 0x7F - span carries into it when b - low > span.
    const uint64_t less = (bytes | kTop) - kWords[w][0];
    outside |= (bytes & kTop) | (~less & kTop) | (((less & ~kTop) + kWords[w][1]) & kTop);
  }
  for (size_t i = kWordCount * 8; i < kStrengthAt; ++i) {
    outside |= static_cast<unsigned char>(static_cast<unsigned char>(p[i]) - kColumns[i].low) > kColumns[i].span;
  }
  return outside == 0;
}

// The numbers of a line whose columns are in range: the time, the hours
// (checked to agree with it) and the strength, which ends the line at
// `size`.
[[gnu::always_inline]] inline bool ReadNumbers(const char* p, size_t size, uint32_t& millisOut,
                                               unsigned& strengthOut) {
  // The hours' whole part: blanks, then digits up to the point, one at least.
  constexpr size_t kHoursText = kHoursAt + 2, kPoint = kHoursText + kHoursWidth - 7;
  static_assert(kPoint - kHoursText == 3);
  const unsigned h0 = static_cast<unsigned char>(p[kHoursText]) - unsigned{'0'};
  const unsigned h1 = static_cast<unsigned char>(p[kHoursText + 1]) - unsigned{'0'};
  const unsigned h2 = static_cast<unsigned char>(p[kHoursText + 2]) - unsigned{'0'};
  const bool blank0 = p[kHoursText] == ' ', blank1 = p[kHoursText + 1] == ' ';
  if (h2 > 9 || !((h0 <= 9 && h1 <= 9) || (blank0 && (h1 <= 9 || blank1)))) return false;
  const unsigned wholeHours = (blank0 ? 0 : h0 * 100) + (blank1 ? 0 : h1 * 10) + h2;
  // One to three digits, read without a branch on how many: the count
  // varies line by line, and a mispredicted loop costs more than the line.
  const size_t digits = size - kStrengthAt;
  const size_t second = kStrengthAt + (digits > 1), third = second + (digits > 2);
  const unsigned s0 = static_cast<unsigned char>(p[kStrengthAt]) - unsigned{'0'};
  const unsigned s1 = static_cast<unsigned char>(p[second]) - unsigned{'0'};
  const unsigned s2 = static_cast<unsigned char>(p[third]) - unsigned{'0'};
  if ((s0 > 9) | (s1 > 9) | (s2 > 9)) return false;
  const unsigned strength = digits == 1 ? s0 : digits == 2 ? s0 * 10 + s1 : (s0 * 10 + s1) * 10 + s2;
  // hh:mm:ss as pairs of digits in one word: the hour in its byte 0, the
  // minute in 3, the second in 6; the tens of the minute and the second
  // are in range with the columns.
  const uint64_t clock = DigitPairs(Word(p + kTimeAt));
  const unsigned hour = static_cast<unsigned>(clock & 0xFF), minute = static_cast<unsigned>((clock >> 24) & 0xFF),
                 seconds = static_cast<unsigned>((clock >> 48) & 0xFF);
  if ((digits > 1 && s0 == 0) || strength > kMaxStrength || hour > 23) return false;
  const uint32_t millis = ((hour * 60 + minute) * 60 + seconds) * 1000 + Two(p + 22) * 10 + static_cast<unsigned>(p[24] - '0');
  // The six decimals, the two bytes before them read as zeros.
  constexpr uint64_t kTwoZeros = 0x3030;
  const unsigned fraction = EightDigits((Word(p + kPoint - 1) & ~uint64_t{0xFFFF}) | kTwoZeros);
  const int64_t tenthsMs = (int64_t{wholeHours} * 1'000'000 + fraction) * 36;
  const int64_t shown = int64_t{millis} * 10;
  if (tenthsMs < shown - kHoursSlackBelowTenthsMs || tenthsMs > shown + kHoursSlackAboveTenthsMs) return false;
  millisOut = millis;
  strengthOut = strength;
  return true;
}

template <bool dateChecked = false>
inline bool FastColumns(const char* p, size_t size, uint32_t& millisOut, unsigned& strengthOut) {
  return ColumnsInRange<dateChecked>(p) && ReadNumbers(p, size, millisOut, strengthOut);
}

#if defined(__x86_64__)
// A line's columns checked sixteen at a time: the lowest and highest byte
// each may hold, the date's columns the one date of the file. Reads 48
// bytes from the line's start, past its end into the next.
constexpr size_t kVectorSpan = 48;
struct ColumnVectors {
  __m128i low[3], high[3];
};

ColumnVectors VectorsOfDate(std::string_view dateText) {
  alignas(16) unsigned char low[kVectorSpan], high[kVectorSpan];
  for (size_t i = 0; i < kVectorSpan; ++i) {
    // The strength's first digit is checked with the columns; what
    // follows it varies with its length.
    const ColumnRange range = i < kStrengthAt ? kColumns[i] : i == kStrengthAt ? Digit() : ColumnRange{0, 0xFF};
    low[i] = range.low;
    high[i] = static_cast<unsigned char>(range.low + range.span);
  }
  for (size_t i = 0; i < kAtSignAt; ++i) low[i] = high[i] = static_cast<unsigned char>(dateText[i]);
  ColumnVectors vectors;
  for (size_t v = 0; v < 3; ++v) {
    vectors.low[v] = _mm_load_si128(reinterpret_cast<const __m128i*>(low + 16 * v));
    vectors.high[v] = _mm_load_si128(reinterpret_cast<const __m128i*>(high + 16 * v));
  }
  return vectors;
}

// The numbers of a line whose columns are in range, as ReadNumbers reads
// them, eight digits at a time: each run of digits weighed by its place.
inline bool VectorNumbers(const char* p, size_t size, uint32_t& millisOut, unsigned& strengthOut) {
  const __m128i zero = _mm_setzero_si128();
  // Digits as their values; a blank or a point as 0, what else lies
  // between them is weighed 0.
  const auto digitsAt = [p](size_t at) {
    return _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), _mm_set1_epi8('0'));
  };
  // Sums of two 32-bit lanes times their weights, as two 64-bit lanes.
  const auto weighed = [](__m128i lanes, __m128i evenWeights, __m128i oddWeights) {
    return _mm_add_epi64(_mm_mul_epu32(lanes, evenWeights),
                         _mm_mul_epu32(_mm_srli_epi64(lanes, 32), oddWeights));
  };
  // hh:mm:ss:mmm as hour, tens of the minute, its units, second; then the
  // milliseconds in two.
  const __m128i clock = digitsAt(kTimeAt);
  const __m128i hms = _mm_madd_epi16(_mm_unpacklo_epi8(clock, zero), _mm_setr_epi16(10, 1, 0, 10, 1, 0, 10, 1));
  const __m128i milli = _mm_madd_epi16(_mm_unpackhi_epi8(clock, zero), _mm_setr_epi16(0, 100, 10, 1, 0, 0, 0, 0));
  const __m128i millis =
      _mm_add_epi64(weighed(hms, _mm_setr_epi32(3'600'000, 0, 60'000, 0), _mm_setr_epi32(60'000, 0, 1000, 0)),
                    _mm_unpacklo_epi32(milli, zero));
  // The hours from the blank before them: whole, then the decimals in
  // threes.
  const __m128i hoursText = digitsAt(kHoursAt + 1);
  const __m128i hours =
      _mm_madd_epi16(_mm_unpacklo_epi8(hoursText, zero), _mm_setr_epi16(0, 100, 10, 1, 0, 100, 10, 1));
  const __m128i lastDecimals =
      _mm_madd_epi16(_mm_unpackhi_epi8(hoursText, zero), _mm_setr_epi16(100, 10, 1, 0, 0, 0, 0, 0));
  const __m128i thousands = _mm_setr_epi32(1'000'000, 0, 1000, 0);
  const __m128i microHours =
      _mm_add_epi64(weighed(hours, thousands, thousands), _mm_unpacklo_epi32(lastDecimals, zero));
  const __m128i sums = _mm_add_epi64(_mm_unpacklo_epi64(millis, microHours), _mm_unpackhi_epi64(millis, microHours));
  const auto millisValue = static_cast<uint32_t>(_mm_cvtsi128_si32(sums));
  const auto microValue = static_cast<int64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  const auto hour = static_cast<unsigned>(_mm_cvtsi128_si32(hms));
  // The hours' whole part: blanks, then digits.
  constexpr size_t kHoursText = kHoursAt + 2;
  const bool blank0 = p[kHoursText] == ' ', blank1 = p[kHoursText + 1] == ' ';
  const bool hoursBad =
      (!blank0 & (p[kHoursText] < '0')) | (!blank1 & (p[kHoursText + 1] < '0')) | (!blank0 & blank1);
  // One to three digits, read without a branch on how many: the count
  // varies line by line, and a mispredicted loop costs more than the line.
  const size_t digits = size - kStrengthAt;
  const size_t second = kStrengthAt + (digits > 1), third = second + (digits > 2);
  const unsigned s0 = static_cast<unsigned char>(p[kStrengthAt]) - unsigned{'0'};
  const unsigned s1 = static_cast<unsigned char>(p[second]) - unsigned{'0'};
  const unsigned s2 = static_cast<unsigned char>(p[third]) - unsigned{'0'};
  const bool strengthBad = (s0 > 9) | (s1 > 9) | (s2 > 9);
  const unsigned strength = digits == 1 ? s0 : digits == 2 ? s0 * 10 + s1 : (s0 * 10 + s1) * 10 + s2;
  const bool leadingZero = (digits > 1) & (s0 == 0);
  const int64_t tenthsMs = microValue * 36;
  const int64_t shown = int64_t{millisValue} * 10;
  if (hoursBad | strengthBad | leadingZero | (strength > kMaxStrength) | (hour > 23) |
      (tenthsMs < shown - kHoursSlackBelowTenthsMs) | (tenthsMs > shown + kHoursSlackAboveTenthsMs)) {
    return false;
  }
  millisOut = millisValue;
  strengthOut = strength;
  return true;
}

// The line end's offset from `p` when every column is in range and the
// line ends where an event line can; else 0.
inline size_t VectorLineEnd(const char* p, const ColumnVectors& vectors) {
  const auto inRange = [&vectors](__m128i bytes, size_t v) {
    return _mm_cmpeq_epi8(_mm_max_epu8(_mm_min_epu8(bytes, vectors.high[v]), vectors.low[v]), bytes);
  };
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
  const __m128i good = _mm_and_si128(_mm_and_si128(inRange(a, 0), inRange(b, 1)), inRange(c, 2));
  if (_mm_movemask_epi8(good) != 0xFFFF) return 0;
  // An LF after the shortest line, up to a CR after the longest.
  constexpr unsigned kFirstEnd = kShortestLine - 32, kEnds = kLongestEventLine + 2 - kShortestLine;
  const unsigned ends =
      (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_set1_epi8('\n')))) >> kFirstEnd) &
      ((1u << kEnds) - 1);
  return ends == 0 ? 0 : kShortestLine + static_cast<size_t>(__builtin_ctz(ends));
}
#endif

inline bool FitsAnEvent(size_t size) { return size >= kShortestLine && size <= kStrengthAt + kMaxStrengthDigits; }

bool FastEvent(std::string_view line, EventLine& event) {
  if (!FitsAnEvent(line.size())) return false;
  const char* p = line.data();
  uint32_t millis = 0;
  unsigned strength = 0;
  if (!FastColumns(p, line.size(), millis, strength)) return false;
  const Date date{static_cast<int>(Two(p) * 100 + Two(p + 2)), static_cast<int>(Two(p + 5)), static_cast<int>(Two(p + 8))};
  if (!IsValidDate(date)) return false;
  event.date = date;
  event.millis = millis;
  event.strength = static_cast<int>(strength);
  return true;
}

}  // namespace

bool CheckCharacters(std::string_view line, std::string* why) {
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c >= 0x7F) {
      char text[64];
      std::snprintf(text, sizeof text, "binary junk: byte 0x%02X in column %zu", c, i + 1);
      return Fail(why, text);
    }
  }
  return true;
}

bool IsValidDate(const Date& date) {
  if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  const int days = kDays[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
  return date.day <= days;
}

// Howard Hinnant's days-from-civil algorithm.
int32_t DayNumber(const Date& date) {
  const int y = date.year - (date.month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date DateOfDayNumber(int32_t days) {
  const int32_t z = days + 719468;
  const int32_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int32_t doe = z - era * 146097;
  const int32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int32_t mp = (5 * doy + 2) / 153;
  Date date;
  date.day = doy - (153 * mp + 2) / 5 + 1;
  date.month = mp < 10 ? mp + 3 : mp - 9;
  date.year = yoe + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

bool DateOfFileName(std::string_view path, Date& date) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.size() != 12 || name[8] != '.') return false;
  const std::string_view extension = name.substr(9);
  for (size_t i = 0; i < 3; ++i) {
    const char upper = static_cast<char>(extension[i] & ~0x20);
    if (upper != "GEW"[i]) return false;
  }
  Date d;
  if (!ReadNumber(name, 0, 4, d.year) || !ReadNumber(name, 4, 2, d.month) || !ReadNumber(name, 6, 2, d.day) ||
      !IsValidDate(d)) {
    return false;
  }
  date = d;
  return true;
}

bool ParseIsoDate(std::string_view text, Date& date) {
  Date d;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !ReadNumber(text, 0, 4, d.year) ||
      !ReadNumber(text, 5, 2, d.month) || !ReadNumber(text, 8, 2, d.day) || !IsValidDate(d)) {
    return false;
  }
  date = d;
  return true;
}

std::string DayFileName(const Date& date) {
  return NumberText(date.year, 4) + NumberText(date.month, 2) + NumberText(date.day, 2) + ".GEW";
}

std::string IsoDate(const Date& date) {
  return NumberText(date.year, 4) + "-" + NumberText(date.month, 2) + "-" + NumberText(date.day, 2);
}

std::string SlashDate(const Date& date) {
  return NumberText(date.year, 4) + "/" + NumberText(date.month, 2) + "/" + NumberText(date.day, 2);
}

bool ParseEventOfDate(std::string_view line, std::string_view dateText, uint32_t& millis, int& strength) {
  if (!FitsAnEvent(line.size()) || dateText.size() != kAtSignAt ||
      std::memcmp(line.data(), dateText.data(), kAtSignAt) != 0) {
    return false;
  }
  unsigned value = 0;
  if (!FastColumns(line.data(), line.size(), millis, value)) return false;
  strength = static_cast<int>(value);
  return true;
}

namespace {

// Where the line at `p` ends (its LF, from p) if it ends where an event
// line can: none within the shortest line, and a CR may follow the
// longest.
inline bool LineEndOfEvent(const char* p, size_t size, size_t& lf) {
  constexpr size_t kEndsWithin = kLongestEventLine + 2 - kShortestEventLine;
  lf = kShortestLine;
  if (lf + sizeof(uint64_t) <= size) {
    // Looked for in one word: the length varies with the strength, and a
    // loop over bytes would mispredict on nearly every line.
    constexpr uint64_t kOnes = 0x0101010101010101ull, kLineFeeds = kOnes * '\n';
    const uint64_t x = Word(p + lf) ^ kLineFeeds;
    const uint64_t found = (x - kOnes) & ~x & (kOnes << 7);
    const size_t first = found == 0 ? sizeof(uint64_t) : static_cast<size_t>(__builtin_ctzll(found)) / 8;
    lf += first;
    return first < kEndsWithin;
  }
  const size_t last = std::min(size, kLongestEventLine + 2);
  while (lf < last && p[lf] != '\n') ++lf;
  return lf < last;
}

}  // namespace

size_t ParseEventsOfDate(const char* data, size_t size, std::string_view dateText, const Date& date,
                         EventLine* events, size_t most, size_t& taken) {
  taken = 0;
  if (dateText.size() != kAtSignAt) return 0;
  // The lines' date columns are compared with the text alone: a text no
  // line may hold takes none.
  for (size_t i = 0; i < kAtSignAt; ++i) {
    if (static_cast<unsigned char>(static_cast<unsigned char>(dateText[i]) - kColumns[i].low) > kColumns[i].span) {
      return 0;
    }
  }
  // The date as one word and the two bytes after it.
  const uint64_t dateWord = Word(dateText.data());
  const char dateTail[2] = {dateText[8], dateText[9]};
  size_t count = 0, at = 0;
#if defined(__x86_64__)
  const ColumnVectors vectors = VectorsOfDate(dateText);
#endif
  while (count < most) {
    const char* const p = data + at;
    size_t lf = 0;  // from p
    uint32_t millis = 0;
    unsigned strength = 0;
#if defined(__x86_64__)
    if (at + kVectorSpan <= size) {
      lf = VectorLineEnd(p, vectors);
      if (lf == 0) break;
      const size_t length = lf - (p[lf - 1] == '\r' ? 1 : 0);
      if (!FitsAnEvent(length) || !VectorNumbers(p, length, millis, strength)) break;
    } else
#endif
    {
      if (!LineEndOfEvent(p, size - at, lf) || Word(p) != dateWord || p[8] != dateTail[0] ||
          p[9] != dateTail[1] || !ColumnsInRange<true>(p)) {
        break;
      }
      const size_t length = lf - (p[lf - 1] == '\r' ? 1 : 0);
      if (!FitsAnEvent(length) || !ReadNumbers(p, length, millis, strength)) break;
    }
    EventLine& event = events[count++];
    event.date = date;
    event.millis = millis;
    event.strength = static_cast<int>(strength);
    at += lf + 1;
  }
  taken = at;
  return count;
}

LineKind ParseLine(std::string_view line, EventLine& event, std::string* why) {
  if (FastEvent(line, event)) return LineKind::Event;
  return ParseLineByFields(line, event, why);
}

LineKind ParseLineByFields(std::string_view line, EventLine& event, std::string* why) {
  if (line.empty()) {
    Fail(why, "empty line");
    return LineKind::Bad;
  }
  if (!CheckCharacters(line, why)) return LineKind::Bad;
  if (line == kHeaderLine) return LineKind::Header;
  return ParseEvent(line, event, why) ? LineKind::Event : LineKind::Bad;
}

}  // namespace stormstat
