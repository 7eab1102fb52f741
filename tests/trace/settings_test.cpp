// LPT_TRACE's value: the file and its size limit, and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "platform/trace/porttrace.h"

namespace {

// Runs ParseSettings over a table of values, where a null path decides whether a row's path and
// limit or its piece of refusal text is checked. A separate test checks that a refusal does not
// echo an escape character.
struct Case {
  const char* text;
  const char* path;     // null: refused
  uint32_t megabytes;
  const char* message;  // a part of the refusal
};

// The limit is tried at both ends: 1000000 is taken, 0 and 1000001 are refused.
const Case kCases[] = {
    {"/tmp/t.vcd", "/tmp/t.vcd", 100, ""},
    {"t.vcd,max=5", "t.vcd", 5, ""},
    {"t.vcd,max=1000000", "t.vcd", 1000000, ""},
    {"t.vcd,max=007", "t.vcd", 7, ""},
    {",max=5", nullptr, 0, "needs a file name"},
    {"t.vcd,max=", nullptr, 0, "'max=' is no size"},
    {"t.vcd,max=0", nullptr, 0, "'max=0' is no size"},
    {"t.vcd,max=1000001", nullptr, 0, "is no size"},
    {"t.vcd,max=99999999999999999999999", nullptr, 0, "is no size"},
    {"t.vcd,max=5MB", nullptr, 0, "'max=5MB' is no size"},
    {"t.vcd,size=5", nullptr, 0, "unknown setting 'size=5'"},
    {"t.vcd,", nullptr, 0, "unknown setting ''"},
};

TEST(TraceSettings, TakeAFileAndASizeLimitAndRefuseTheRest) {
  for (const Case& c : kCases) {
    platform::trace::Settings settings;
    char message[200] = "";
    const bool taken = platform::trace::ParseSettings(c.text, settings, message, sizeof message);
    EXPECT_EQ(taken, c.path != nullptr) << c.text << ": " << message;
    if (c.path != nullptr) {
      EXPECT_STREQ(settings.path, c.path) << c.text;
      // Widened before multiplying, since 1000000 megabytes make 10^12 bytes, too many for 32
      // bits.
      EXPECT_EQ(settings.maxBytes, uint64_t{c.megabytes} * 1000000) << c.text;
    } else {
      // An empty part would match any message, so a refused row needs some text.
      EXPECT_NE(std::string(message).find(c.message), std::string::npos) << c.text << ": " << message;
    }
  }
}

TEST(TraceSettings, AControlCharacterInTheValueIsNotPutOnTheTerminal) {
  platform::trace::Settings settings;
  char message[200] = "";
  // The hex escape stops at '[', no hex digit, leaving the clear-screen sequence as the size.
  EXPECT_FALSE(platform::trace::ParseSettings("t.vcd,max=\x1b[2J", settings, message, sizeof message));
  EXPECT_EQ(std::string(message).find('\x1b'), std::string::npos) << message;
}

}  // namespace
