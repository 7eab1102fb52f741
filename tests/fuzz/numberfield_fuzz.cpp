// The number entry field under arbitrary keys on the test fake: any width,
// any place, any start value, any keys (extended ones too). Its result is
// compared with the documented field's, and the field must not write
// outside its own cells.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/fake/fake.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "screenkit/fields.h"
#include "tests/support/numberfield_oracle.h"

namespace {

void Check(bool ok, const char* what, const std::string& detail = "") {
  if (!ok) {
    fprintf(stderr, "number field: %s %s\n", what, detail.c_str());
    abort();
  }
}

constexpr int16_t kWidths[] = {-3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 15, 16, 20, 40, 255, 300};

struct Expected {
  bool ends = false;
  int16_t key = 0;
  int16_t value = 0;
};

// The field's documented behaviour over the whole script of keys.
Expected Model(const std::vector<int16_t>& keys, int16_t width, int16_t start) {
  numberfieldoracle::NumberField field(width, start);
  for (int16_t code : keys) {
    if (field.Feed(code)) return {true, code, field.Value()};
  }
  return {false, 0, field.Value()};
}

}  // namespace

// Input: width choice, column, row, start value (2 bytes), then keys: a 0
// and the next byte make an extended key, any other byte is a character.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int16_t width = kWidths[data[0] % (sizeof kWidths / sizeof kWidths[0])];
  const int16_t column = static_cast<int16_t>(1 + data[1] % 80);
  const int16_t row = static_cast<int16_t>(1 + data[2] % 24);
  const int16_t start = static_cast<int16_t>(data[3] | data[4] << 8);

  platform::fake::Reset();
  std::vector<int16_t> keys;
  for (size_t i = 5; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      platform::fake::PushExtended(data[i + 1]);
      keys.push_back(static_cast<int16_t>(-data[++i]));
    } else if (data[i] != 0) {
      platform::fake::PushKey(data[i]);
      keys.push_back(data[i]);
    }
  }

  // A screen full of a pattern, so that a stray write shows.
  int16_t value = start;
  int16_t key = 0;
  const platform::fake::RunResult result = platform::fake::Run([&] {
    for (int16_t r = 1; r <= 25; ++r) {
      for (int16_t c = 1; c <= 80; ++c) {
        if (r == 25 && c == 80) continue;  // the last cell would scroll
        platform::GotoXY(c, r);
        const char pattern = static_cast<char>('A' + (r * 80 + c) % 26);
        platform::WriteChars(lpt::TextView(&pattern, 1));
      }
    }
    screenkit::ReadIntAt(column, row, width, "HIGH", value, key);
  });

  const Expected expected = Model(keys, width, start);
  if (result.end != platform::fake::RunResult::End::Returned) {
    Check(result.end == platform::fake::RunResult::End::ScriptEnded, "the field ended the program");
    Check(!expected.ends, "the field kept waiting after a key that ends it");
    return 0;
  }
  Check(expected.ends, "the field ended on a key that does not end it");
  Check(key == expected.key, "ending key", std::to_string(key) + " expected " + std::to_string(expected.key));
  Check(value == expected.value, "value", std::to_string(value) + " expected " + std::to_string(expected.value));

  // The number field is 2..255 columns: a sign column and the magnitude,
  // or the overflow text when the magnitude does not fit.
  const int fieldWidth = width < 2 ? 2 : width > 255 ? 255 : width;
  const std::string magnitude = std::to_string(value < 0 ? -static_cast<int>(value) : value);
  std::string shown;
  if (magnitude.size() <= static_cast<size_t>(fieldWidth - 1)) {
    shown = (value < 0 ? "-" : " ") + std::string(fieldWidth - 1 - magnitude.size(), ' ') + magnitude;
  } else {
    shown = (value < 0 ? "<-" : "> ") + std::string(fieldWidth - 2, '9');
  }
  // Only when the field's cells stay on its row is the rest checked.
  const int16_t editWidth = width < 1 ? 1 : width > 255 ? 255 : width;
  const int used = std::max<int>(editWidth, fieldWidth);
  if (column + used - 1 > 80) return 0;
  Check(platform::fake::TextAt(column, row, fieldWidth) == shown, "the field shows",
        "\"" + platform::fake::TextAt(column, row, fieldWidth) + "\" expected \"" + shown + "\"");
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (r == row && c >= column && c < column + used) continue;
      if (r == 25 && c == 80) continue;
      Check(platform::fake::CharAt(c, r) == static_cast<uint8_t>('A' + (r * 80 + c) % 26), "a cell outside the field changed",
            std::to_string(c) + "," + std::to_string(r));
    }
  }
  return 0;
}
