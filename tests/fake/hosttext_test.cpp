// The hosted platforms' text helpers: the UTF-8 encoder and the sanitiser
// for outside text in messages.
#include <gtest/gtest.h>

#include <string>

#include "platform/plaintext.h"
#include "platform/utf8.h"

namespace {

// The values sit on both sides of each change of length: 7Fh and 80h, 7FFh and 800h, FFFFh and
// 10000h. The returned count alone says how many bytes are valid.
TEST(Utf8, EncodesEachLengthOfSequence) {
  const struct {
    uint32_t codePoint;
    std::string bytes;
  } cases[] = {
      {0x41, "A"},           {0x7F, "\x7F"},         {0x80, "\xC2\x80"},      {0xE4, "\xC3\xA4"},
      {0x7FF, "\xDF\xBF"},   {0x800, "\xE0\xA0\x80"}, {0x2500, "\xE2\x94\x80"}, {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
  };
  for (const auto& c : cases) {
    char bytes[platform::utf8::kMaxBytes];
    const size_t count = platform::utf8::Encode(c.codePoint, bytes);
    EXPECT_EQ(std::string(bytes, count), c.bytes) << std::hex << c.codePoint;
  }
}

// The length is both input and output: text is appended at that position and it moves on by the
// bytes written, the closing zero not counted.
TEST(PlainText, ControlBytesBecomeQuestionMarksAndTheTextIsCutToFit) {
  char out[8];
  size_t length = 0;
  platform::plaintext::AppendPlain("a\x1b[2Jb\x7f\xc3\xa4", out, sizeof out, length);
  EXPECT_EQ(std::string(out), "a?[2Jb?") << "ESC and DEL made plain, cut to 7 bytes and the zero";
  EXPECT_EQ(length, 7u);

  // Starting at 2 keeps the "xy" already in the buffer; the tab becomes a question mark like the
  // other control bytes.
  length = 2;
  char tail[16] = "xy";
  platform::plaintext::AppendPlain("\t\xc3\xa4", tail, sizeof tail, length);
  EXPECT_EQ(std::string(tail), "xy?\xc3\xa4") << "bytes of UTF-8 pass as they are";
}

}  // namespace
