// The two input fields. Both type a new content from scratch: the old one
// stays on the screen until the first editing key replaces it.
#include "screenkit/fields.h"

#include "platform/console.h"
#include "platform/keyboard.h"
#include "screenkit/keys.h"
#include "screenkit/textout.h"

namespace screenkit {
namespace {

using lpt::Text;
using lpt::TextView;

constexpr uint16_t kMaxIntChars = 15;
constexpr int16_t kMinInt = -32768;
constexpr int16_t kMaxInt = 32767;

int16_t FieldWidth(int16_t width) {
  if (width < 1) return 1;
  if (width > static_cast<int16_t>(lpt::kMaxTextLength)) return lpt::kMaxTextLength;
  return width;
}

// No character reads as 0: a 0 is a two-step key whose second code is 0
// (Ctrl-Break on the PC), and it ends the input like any other.
bool IsExtendedKey(int16_t key) { return key <= 0; }

// The blank field, the new text over it, and the cursor after the text (on
// its last character when the text fills the field).
void RedrawField(int16_t column, int16_t row, int16_t width, TextView keyword, TextView typed) {
  WriteAt(column, row, keyword, "", width);
  WriteAt(column, row, keyword, typed, 0);
  const int16_t after = typed.length < width ? typed.length : static_cast<int16_t>(typed.length - 1);
  platform::GotoXY(static_cast<int16_t>(column + after), row);
}

// Backspace, or a character taken while the field has room (the bell when
// it is full; past `limit` characters it is dropped silently).
void EditTyped(Text& typed, int16_t key, uint16_t limit, int16_t width) {
  if (key == platform::kKeyBackspace) {
    if (typed.length > 0) --typed.length;
  } else if (typed.length >= width) {
    platform::Bell();
  } else if (typed.length < limit) {
    typed.Append(static_cast<uint8_t>(key));
  }
}

bool IsTextChar(int16_t key) { return key >= 32 && key <= 127; }

bool IsNumberChar(int16_t key) {
  if (key >= '0' && key <= '9') return true;
  return key == '+' || key == ',' || key == '-' || key == '.' || key == 'E' || key == 'e';
}

// An optional sign and one or more digits, within the 16-bit range; a comma
// counts as a point, so neither makes a number.
bool ConvertInt(TextView typed, int16_t& value) {
  uint16_t i = 0;
  bool negative = false;
  if (i < typed.length && (typed[i] == '+' || typed[i] == '-')) negative = typed[i++] == '-';
  if (i == typed.length) return false;
  int32_t magnitude = 0;
  for (; i < typed.length; ++i) {
    if (typed[i] < '0' || typed[i] > '9') return false;
    magnitude = magnitude * 10 + (typed[i] - '0');
    if (magnitude > -static_cast<int32_t>(kMinInt)) return false;
  }
  const int32_t number = negative ? -magnitude : magnitude;
  if (number > kMaxInt) return false;
  value = static_cast<int16_t>(number);
  return true;
}

}  // namespace

void ReadTextAt(int16_t column, int16_t row, int16_t width, TextView keyword, Text& text, int16_t& key) {
  width = FieldWidth(width);
  const Text atCall = text;
  key = 0;
  WriteAt(column, row, keyword, "", width);
  text.Cut(static_cast<uint16_t>(width));
  WriteAt(column, row, keyword, text, 0);

  Text typed;
  for (;;) {
    const int16_t code = ReadKeyCode();
    if (code == platform::kKeyEnter || code == platform::kKeyEsc || IsExtendedKey(code)) {
      key = code;
      break;
    }
    if (code == platform::kKeyTab) {
      key = code;  // remembered, but the input goes on
    } else if (code == platform::kKeyBackspace || IsTextChar(code)) {
      EditTyped(typed, code, lpt::kMaxTextLength, width);
      RedrawField(column, row, width, keyword, typed);
      text = typed;
    }
  }
  if (key == platform::kKeyEsc) text = atCall;
}

void ReadIntAt(int16_t column, int16_t row, int16_t width, TextView keyword, int16_t& value, int16_t& key) {
  const int16_t atCall = value;
  const int16_t editWidth = FieldWidth(width);
  WriteNumAt(column, row, keyword, value, width, 0);

  Text typed;
  key = 0;
  platform::GotoXY(column, row);
  for (;;) {
    const int16_t code = ReadKeyCode();
    if (code == platform::kKeyEnter) {
      key = code;
      if (typed.length == 0 || ConvertInt(typed, value)) break;
      // A wrong number counts as 0 and the entry starts again; the wrong
      // text stays until the next key replaces it.
      value = 0;
      typed.length = 0;
      key = 0;
      platform::GotoXY(column, row);
    } else if (code == platform::kKeyEsc || code == platform::kKeyTab || IsExtendedKey(code)) {
      key = code;
      break;
    } else if (code == platform::kKeyBackspace || IsNumberChar(code)) {
      EditTyped(typed, code, kMaxIntChars, editWidth);
      RedrawField(column, row, editWidth, keyword, typed);
    } else {
      platform::Bell();
    }
  }
  if (key == platform::kKeyEsc) value = atCall;
  WriteNumAt(column, row, keyword, value, width, 0);
}

}  // namespace screenkit
