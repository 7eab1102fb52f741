// Positioned text and the number field. The number field's digits come from
// the bits of the double by integer arithmetic alone (16-bit limbs, 32-bit
// steps, no 64-bit division), so the rounding is the same on every platform
// and needs neither a C library nor the FPU.
#include "screenkit/textout.h"

#include "platform/console.h"

namespace screenkit {
namespace {

using lpt::Text;
using lpt::TextView;

constexpr uint16_t kKeywordLength = 4;
constexpr uint8_t kIntensityBit = 0x08;
constexpr char kHexDigits[] = "0123456789ABCDEF";

struct Blanks {
  char chars[lpt::kMaxTextLength];
  constexpr Blanks() : chars() {
    for (char& c : chars) c = ' ';
  }
};
constexpr Blanks kBlanks;

TextView KeywordHead(TextView keyword) {
  if (keyword.length > kKeywordLength) keyword.length = kKeywordLength;
  return keyword;
}

// The attribute that a known keyword makes of `attribute`; false for any
// other keyword.
bool KeywordAttribute(TextView keyword, uint8_t attribute, uint8_t& result) {
  const TextView head = KeywordHead(keyword);
  if (head == "LOW ") {
    result = static_cast<uint8_t>(attribute & ~kIntensityBit);
  } else if (head == "HIGH") {
    result = static_cast<uint8_t>(attribute | kIntensityBit);
  } else if (head == "INV ") {
    result = platform::kAttrInverse;  // grey background, black, no blink
  } else {
    return false;
  }
  return true;
}

// Sets the keyword's attribute, or rings the bell and ends the line where
// the cursor is for an unknown one.
void ApplyKeyword(TextView keyword) {
  uint8_t attribute = 0;
  if (KeywordAttribute(keyword, platform::TextAttr(), attribute)) {
    platform::SetTextAttr(attribute);
  } else {
    platform::Bell();
    platform::LineEnd();
  }
}

void WriteBlanks(uint16_t count) { platform::WriteChars(TextView(kBlanks.chars, count)); }

// ---- exact decimal digits of a double ----

// A number of up to 896 bits in 16-bit limbs, lowest first: enough for any
// magnitude that a field of 255 columns can show, scaled by 10^(d+1).
constexpr int16_t kMaxLimbs = 56;
constexpr int16_t kMaxBits = kMaxLimbs * 16;
// 2^848 > 10^255: a scaled magnitude this large fits no field.
constexpr int16_t kOverflowBits = 848;

struct BigNumber {
  uint16_t limbs[kMaxLimbs];
  int16_t used;  // limbs in use; the top one is not 0 (0 when the number is 0)
};

void MultiplySmall(BigNumber& n, uint32_t factor) {
  uint32_t carry = 0;
  for (int16_t i = 0; i < n.used; ++i) {
    const uint32_t product = n.limbs[i] * factor + carry;
    n.limbs[i] = static_cast<uint16_t>(product & 0xFFFF);
    carry = product >> 16;
  }
  while (carry != 0 && n.used < kMaxLimbs) {
    n.limbs[n.used++] = static_cast<uint16_t>(carry & 0xFFFF);
    carry >>= 16;
  }
}

// Multiplies by 5^count, six factors at a time (5^6 * 65535 fits 32 bits).
void MultiplyByPowerOfFive(BigNumber& n, int16_t count) {
  for (; count >= 6; count -= 6) MultiplySmall(n, 15625);
  uint32_t rest = 1;
  for (; count > 0; --count) rest *= 5;
  if (rest > 1) MultiplySmall(n, rest);
}

int16_t BitLength(const BigNumber& n) {
  if (n.used == 0) return 0;
  int16_t bits = static_cast<int16_t>((n.used - 1) * 16);
  for (uint16_t top = n.limbs[n.used - 1]; top != 0; top >>= 1) ++bits;
  return bits;
}

void Trim(BigNumber& n) {
  while (n.used > 0 && n.limbs[n.used - 1] == 0) --n.used;
}

// Shifts left by `bits`; the caller makes sure the result fits.
void ShiftLeft(BigNumber& n, int16_t bits) {
  const int16_t whole = static_cast<int16_t>(bits / 16);
  const int16_t part = static_cast<int16_t>(bits % 16);
  const int16_t newUsed = static_cast<int16_t>(n.used + whole + 1);
  for (int16_t i = static_cast<int16_t>(newUsed - 1); i >= 0; --i) {
    const int16_t from = static_cast<int16_t>(i - whole);
    const uint32_t high = (from >= 0 && from < n.used) ? n.limbs[from] : 0;
    const uint32_t low = (from >= 1 && from - 1 < n.used) ? n.limbs[from - 1] : 0;
    n.limbs[i] = static_cast<uint16_t>(((high << part) | (low >> (16 - part))) & 0xFFFF);
  }
  n.used = newUsed;
  Trim(n);
}

// Shifts right by `bits`; true when a set bit was shifted out.
bool ShiftRight(BigNumber& n, int16_t bits) {
  if (bits >= BitLength(n)) {
    const bool lost = n.used != 0;
    n.used = 0;
    return lost;
  }
  const int16_t whole = static_cast<int16_t>(bits / 16);
  const int16_t part = static_cast<int16_t>(bits % 16);
  bool lost = (n.limbs[whole] & ((1u << part) - 1)) != 0;
  for (int16_t i = 0; i < whole; ++i) lost = lost || n.limbs[i] != 0;
  for (int16_t i = 0; i + whole < n.used; ++i) {
    const uint32_t low = n.limbs[i + whole];
    const uint32_t high = (i + whole + 1 < n.used) ? n.limbs[i + whole + 1] : 0;
    n.limbs[i] = static_cast<uint16_t>(((low >> part) | (high << (16 - part))) & 0xFFFF);
  }
  n.used = static_cast<int16_t>(n.used - whole);
  Trim(n);
  return lost;
}

// Up to 256 decimal digits, most significant first; "" for 0.
struct Digits {
  char chars[kMaxBits / 3 + 4];
  int16_t length;
};

// Turns `n` (destroyed) into decimal digits, four at a time by dividing by
// 10000 in 32-bit steps.
void ToDecimal(BigNumber& n, Digits& out) {
  char reversed[sizeof(out.chars)];
  int16_t count = 0;
  while (n.used > 0) {
    uint32_t remainder = 0;
    for (int16_t i = static_cast<int16_t>(n.used - 1); i >= 0; --i) {
      const uint32_t current = (remainder << 16) | n.limbs[i];
      n.limbs[i] = static_cast<uint16_t>(current / 10000);
      remainder = current % 10000;
    }
    Trim(n);
    for (int k = 0; k < 4; ++k) {
      reversed[count++] = static_cast<char>('0' + remainder % 10);
      remainder /= 10;
    }
  }
  while (count > 0 && reversed[count - 1] == '0') --count;
  out.length = count;
  for (int16_t i = 0; i < count; ++i) out.chars[i] = reversed[count - 1 - i];
}

// The sign, exponent and mantissa of a double, taken from its bits.
struct DoubleParts {
  bool negative;  // below zero (not -0.0, not NaN)
  bool finite;
  BigNumber mantissa;
  int16_t exponent;  // value = mantissa * 2^exponent
};

DoubleParts SplitDouble(double value) {
  struct Words {
    uint16_t w[4];
  };
  const Words bits = __builtin_bit_cast(Words, value);  // little endian on x86
  const int16_t biased = static_cast<int16_t>((bits.w[3] >> 4) & 0x7FF);
  DoubleParts parts{};
  parts.finite = biased != 0x7FF;
  parts.mantissa.limbs[0] = bits.w[0];
  parts.mantissa.limbs[1] = bits.w[1];
  parts.mantissa.limbs[2] = bits.w[2];
  parts.mantissa.limbs[3] = static_cast<uint16_t>((bits.w[3] & 0x000F) | (biased != 0 ? 0x0010 : 0));
  parts.mantissa.used = 4;
  Trim(parts.mantissa);
  parts.exponent = static_cast<int16_t>((biased != 0 ? biased : 1) - 1075);
  const bool fractionZero = bits.w[0] == 0 && bits.w[1] == 0 && bits.w[2] == 0 && (bits.w[3] & 0x000F) == 0;
  const bool isNaN = !parts.finite && !fractionZero;
  const bool isZero = biased == 0 && fractionZero;
  parts.negative = (bits.w[3] & 0x8000) != 0 && !isNaN && !isZero;
  return parts;
}

// Adds one to a row of decimal digits; a carry out of the top adds a digit.
void IncrementDigits(Digits& d) {
  int16_t i = static_cast<int16_t>(d.length - 1);
  while (i >= 0 && d.chars[i] == '9') d.chars[i--] = '0';
  if (i >= 0) {
    ++d.chars[i];
    return;
  }
  for (int16_t k = d.length; k > 0; --k) d.chars[k] = d.chars[k - 1];
  d.chars[0] = '1';
  ++d.length;
}

bool AllNines(const Digits& d) {
  for (int16_t i = 0; i < d.length; ++i) {
    if (d.chars[i] != '9') return false;
  }
  return true;
}

// floor(|value| * 10^power) as decimal digits, and whether anything was
// left below; false when it is too large for any field.
bool ScaledDigits(const DoubleParts& parts, int16_t power, Digits& out, bool& rest) {
  BigNumber n = parts.mantissa;
  // 10^power = 5^power * 2^power.
  MultiplyByPowerOfFive(n, power);
  const int16_t shift = static_cast<int16_t>(parts.exponent + power);
  rest = false;
  if (shift < 0) {
    rest = ShiftRight(n, static_cast<int16_t>(-shift));
  } else if (n.used != 0) {
    if (BitLength(n) - 1 + shift >= kOverflowBits) return false;
    ShiftLeft(n, shift);
  }
  ToDecimal(n, out);
  return true;
}

// Drops the last `count` digits; true when one of them was not 0.
bool DropDigits(Digits& d, int16_t count) {
  bool lost = false;
  for (; count > 0 && d.length > 0; --count) lost = d.chars[--d.length] != '0' || lost;
  return lost;
}

// A double is good for 15 significant decimal digits. Where the digit that
// decides the rounding lies within them, the value is taken as the decimal
// of 15 digits nearest to it, the number as it was written: 0.15 (binary
// 0.14999...) rounds to 0.2, and 9.99 (binary 9.99000...02) fits a field
// whose largest value is 9.99. A field that shows more digits than that
// shows the exact binary value.
constexpr int16_t kSignificantDigits = 15;

// The magnitude rounded to `decimals` digits (halves away from zero), as the
// digits of magnitude * 10^decimals; false when it exceeds the field's
// largest value, `nines` nines at that scale (compared before rounding).
bool RoundedDigits(const DoubleParts& parts, int16_t decimals, int16_t nines, Digits& out) {
  if (!parts.finite) return false;
  // One digit more than shown decides.
  const int16_t power = static_cast<int16_t>(decimals + 1);
  bool rest = false;
  if (!ScaledDigits(parts, power, out, rest)) return false;
  if (out.length > nines + 1) return false;
  if (out.length > 0 && out.length <= kSignificantDigits) {
    // Sixteen digits, rounded at the last, give the 15-digit decimal.
    const int16_t extra = static_cast<int16_t>(kSignificantDigits + 1 - out.length);
    if (!ScaledDigits(parts, static_cast<int16_t>(power + extra), out, rest)) return false;
    const bool halfUp = out.chars[out.length - 1] >= '5';
    --out.length;
    if (halfUp) IncrementDigits(out);
    rest = DropDigits(out, static_cast<int16_t>(extra - 1));
  }
  const int decider = out.length > 0 ? out.chars[out.length - 1] - '0' : 0;
  if (out.length > 0) --out.length;
  if (out.length > nines) return false;
  if (out.length == nines && AllNines(out) && (decider != 0 || rest)) return false;
  if (decider >= 5) IncrementDigits(out);
  return true;
}

// The magnitude in fixed-point notation, at least one digit before the point.
void AppendFixed(Text& text, const Digits& scaled, int16_t decimals) {
  const int16_t whole = static_cast<int16_t>(scaled.length - decimals);
  if (whole <= 0) {
    text.Append(static_cast<uint8_t>('0'));
  } else {
    text.Append(TextView(scaled.chars, static_cast<uint16_t>(whole)));
  }
  if (decimals == 0) return;
  text.Append(static_cast<uint8_t>('.'));
  for (int16_t i = whole; i < 0; ++i) text.Append(static_cast<uint8_t>('0'));
  const int16_t from = whole > 0 ? whole : 0;
  text.Append(TextView(scaled.chars + from, static_cast<uint16_t>(scaled.length - from)));
}

// Width and decimals put right as the field demands, with a bell for each
// correction of the width.
void CorrectFieldSize(int16_t& width, int16_t& decimals) {
  // No field grows past the longest text.
  if (decimals > lpt::kMaxTextLength - 2) decimals = lpt::kMaxTextLength - 2;
  if (width > static_cast<int16_t>(lpt::kMaxTextLength)) width = lpt::kMaxTextLength;
  if (width < decimals + 2) {
    platform::Bell();
    width = static_cast<int16_t>(decimals + 2);
  }
  if (width < 2) {
    platform::Bell();
    width = 2;
  }
  // Nothing shows a negative number of decimals.
  if (decimals < 0) decimals = 0;
}

Text OverflowText(bool negative, int16_t width, int16_t decimals) {
  Text text;
  text.Append(static_cast<uint8_t>(negative ? '<' : '>'));
  text.Append(static_cast<uint8_t>(negative ? '-' : ' '));
  // The row of nines without its last character.
  const int16_t wholeNines = static_cast<int16_t>(decimals == 0 ? width - 1 : width - decimals - 2);
  for (int16_t i = 0; i < wholeNines && text.length < width; ++i) text.Append(static_cast<uint8_t>('9'));
  if (decimals > 0 && text.length < width) text.Append(static_cast<uint8_t>('.'));
  while (text.length < width) text.Append(static_cast<uint8_t>('9'));
  return text;
}

}  // namespace

bool IsAttrKeyword(TextView keyword) {
  uint8_t unused = 0;
  return KeywordAttribute(keyword, 0, unused);
}

void WriteAt(int16_t column, int16_t row, TextView keyword, TextView text, int16_t width) {
  const uint8_t saved = platform::TextAttr();
  ApplyKeyword(keyword);
  platform::GotoXY(column, row);
  platform::WriteChars(text);
  // A text cannot grow past 255 characters, whatever the width asks.
  if (width > static_cast<int16_t>(lpt::kMaxTextLength)) width = lpt::kMaxTextLength;
  if (text.length < width) WriteBlanks(static_cast<uint16_t>(width - text.length));
  platform::GotoXY(column, row);
  platform::SetTextAttr(saved);
}

void WritePlaced(const PlacedText& placed) { WriteAt(placed.column, placed.row, placed.keyword, placed.text, 0); }

void WritePlaced(const PlacedText* texts, size_t count) {
  for (size_t i = 0; i < count; ++i) WritePlaced(texts[i]);
}

void WriteNumAt(int16_t column, int16_t row, TextView keyword, double value, int16_t width,
                int16_t decimals) {
  CorrectFieldSize(width, decimals);
  const DoubleParts parts = SplitDouble(value);
  const bool negative = parts.negative;
  const uint8_t saved = platform::TextAttr();
  ApplyKeyword(keyword);
  platform::GotoXY(column, row);
  Digits scaled;
  // The largest value times 10^decimals: a nine for every column but the
  // sign's and the point's.
  const int16_t nines = static_cast<int16_t>(decimals == 0 ? width - 1 : width - 2);
  if (RoundedDigits(parts, decimals, nines, scaled)) {
    Text magnitude;
    AppendFixed(magnitude, scaled, decimals);
    WriteBlanks(static_cast<uint16_t>(width - magnitude.length));
    platform::WriteChars(magnitude);
    platform::GotoXY(column, row);
    platform::WriteChars(negative ? TextView("-") : TextView(" "));
  } else {
    platform::WriteChars(OverflowText(negative, width, decimals));
  }
  platform::SetTextAttr(saved);
}

Text BinText(uint8_t value) {
  Text text;
  for (int bit = 7; bit >= 0; --bit) text.Append(static_cast<uint8_t>((value >> bit) & 1 ? '1' : '0'));
  return text;
}

Text HexText(uint8_t value) {
  Text text;
  text.Append(static_cast<uint8_t>(kHexDigits[value >> 4]));
  text.Append(static_cast<uint8_t>(kHexDigits[value & 0x0F]));
  return text;
}

Text HexWordText(uint16_t value) {
  Text text;
  for (int shift = 12; shift >= 0; shift -= 4) {
    text.Append(static_cast<uint8_t>(kHexDigits[(value >> shift) & 0x0F]));
  }
  return text;
}

// Widths outside 1..17 are taken as they come: 0 or less gives an empty
// text, more than 17 pads further (up to 255).
Text NumText(int32_t value, int16_t width) {
  char reversed[11];
  int16_t count = 0;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  Text digits;
  if (value < 0) digits.Append(static_cast<uint8_t>('-'));
  while (count > 0) digits.Append(static_cast<uint8_t>(reversed[--count]));

  Text text;
  if (width <= 0) return text;
  while (text.length + digits.length < width && text.length < lpt::kMaxTextLength) {
    text.Append(static_cast<uint8_t>(' '));
  }
  text.Append(digits);
  text.Cut(static_cast<uint16_t>(width));
  return text;
}

}  // namespace screenkit
