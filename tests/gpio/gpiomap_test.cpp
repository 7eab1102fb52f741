/*
 * Checks how the text of LPT_GPIO, a chip name followed by name=offset entries, becomes a LineMap
 * or is refused with a message. The parser tests go through Parsed, which folds ParseMap's result
 * and its message buffer into one string, so an empty string stands for success. The file tests
 * write a map into a temporary directory and pass its path to LoadMap, expecting the same parsing
 * plus the file's path in a refusal.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/posix/gpiomap.h"

namespace {

using platform::posix::gpio::LineMap;
using platform::posix::gpio::LoadMap;
using platform::posix::gpio::ParseMap;

// The offsets are all different and out of order, so two swapped lines would show. Busy stays last
// and offset 30 stays unused because the refusal cases cut or extend this text.
constexpr const char* kFullMap =
    "gpiochip0:D0=5,D1=6,D2=13,D3=19,D4=26,D5=12,D6=16,D7=20,Strobe=4,Autofeed=17,Init=27,SelectIn=22,"
    "Error=23,Select=24,PaperEnd=25,Ack=18,Busy=21";

std::string Parsed(const std::string& text, LineMap& map) {
  char message[512] = "";
  return ParseMap(text.c_str(), map, message, sizeof message) ? "" : message;
}

TEST(GpioMap, EveryLineTakesItsOffset) {
  LineMap map;
  ASSERT_EQ(Parsed(kFullMap, map), "");
  EXPECT_STREQ(map.chip, "gpiochip0");
  // In the order of LineMap's indexes, D0 to D7 first and Busy last; the loop needs an entry here
  // for each line.
  const uint32_t expected[] = {5, 6, 13, 19, 26, 12, 16, 20, 4, 17, 27, 22, 23, 24, 25, 18, 21};
  for (uint8_t line = 0; line < platform::posix::gpio::kPortLineCount; ++line) {
    EXPECT_EQ(map.offset[line], expected[line]) << platform::posix::gpio::LineName(line);
  }
  EXPECT_EQ(map.settleMicros, 0u);
}

// A file's form: lines, blanks, comments, names in any case and with
// their dash.
TEST(GpioMap, FileFormWithCommentsBlanksAndSpelledNames) {
  LineMap map;
  // Each offset equals its line's index, 0 for D0 up to 16 for Busy, so the loop can compare with
  // the index itself.
  ASSERT_EQ(Parsed("# the board\n  lpt-header:\n d0 = 0, d1=1 D2=2\n"
                   "D3=3,D4=4,D5=5,D6=6,D7=7  # data\n"
                   "strobe=8 AUTOFEED=9 Init=10 Select-In=11\r\n"
                   "Error=12 Select=13 Paper-End=14 Ack=15 Busy=16 settle=2500\n",
                   map),
            "");
  EXPECT_STREQ(map.chip, "lpt-header");
  for (uint8_t line = 0; line < platform::posix::gpio::kPortLineCount; ++line) EXPECT_EQ(map.offset[line], line);
  EXPECT_EQ(map.settleMicros, 2500u);
}

TEST(GpioMap, RefusalsNameWhatIsWrong) {
  const std::string full = kFullMap;
  struct Case {
    std::string text;
    const char* message;
  };
  // Each message is only a fragment to be found. Entries appended to the full map leave the
  // addition as the sole fault, and 100001 is one past the limit. The literal with \x1b is split
  // because the c of chip would otherwise be read as another hex digit.
  const Case cases[] = {
      {"", "no chip"},
      {"D0=5,D1=6", "no chip"},
      {":D0=5", "no chip"},
      {"gpiochip0:D0=5", "no offset for D1"},
      {full.substr(0, full.rfind(",Busy")), "no offset for Busy"},
      {full + ",D3=30", "D3 is given twice"},
      {full + ",select-in=30", "SelectIn is given twice"},
      {full + ",Strobe2=30", "unknown line 'Strobe2'"},
      {"gpiochip0:D0=5,D1=5", "D0 and D1 are both on offset 5"},
      {full + ",settle=1,settle=2", "settle is given twice"},
      {full + ",settle=100001", "settle=100001: at most 100000"},
      {"gpiochip0:D0", "D0 needs =OFFSET"},
      {"gpiochip0:D0=", "the offset must be a number"},
      {"gpiochip0:D0=-1", "the offset must be a number"},
      {"gpiochip0:D0=5x", "the offset must be a whole number"},
      {"gpiochip0:D0=70000", "the offset is too large"},
      {"gpiochip0:D0=5;D1=6", "the offset must be a whole number"},
      {"gpiochip0:D0=5,;", "unexpected character (code 59)"},
      {"gpio chip:D0=5", "without blanks"},
      {"gpio\x1b" "chip:D0=5", "printable"},
  };
  for (const Case& c : cases) {
    LineMap map;
    // A marker that shows whether a refused parse wrote to the map.
    std::strcpy(map.chip, "kept");
    const std::string message = Parsed(c.text, map);
    EXPECT_NE(message.find(c.message), std::string::npos) << c.text << " -> " << message;
    // With start position 0, rfind matches only at the very beginning, so this tests the prefix.
    EXPECT_EQ(message.rfind("LPT_GPIO: ", 0), 0u) << message;
    EXPECT_STREQ(map.chip, "kept") << "a refused map leaves the old one: " << c.text;
  }
}

class GpioMapFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/gpiomap.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
    return path;
  }

  std::string dir_;
};

TEST_F(GpioMapFile, ValueNamingAFileReadsTheMapFromIt) {
  const std::string path = Write("gpio.conf", std::string("# header pins\n") + kFullMap + "\n");
  LineMap map;
  char message[512] = "";
  ASSERT_TRUE(LoadMap(path.c_str(), map, message, sizeof message)) << message;
  // Busy is the last entry, so its offset shows that parsing got past the comment line and through
  // the whole map.
  EXPECT_EQ(map.offset[platform::posix::gpio::kBusy], 21u);
}

TEST_F(GpioMapFile, FileRefusalsNameTheFile) {
  const std::string bad = Write("bad.conf", "gpiochip0:D0=5\n");
  const std::string missing = dir_ + "/none.conf";
  LineMap map;
  char message[512] = "";
  EXPECT_FALSE(LoadMap(bad.c_str(), map, message, sizeof message));
  EXPECT_NE(std::string(message).find("no offset for D1"), std::string::npos) << message;
  EXPECT_NE(std::string(message).find(bad), std::string::npos) << message;
  EXPECT_FALSE(LoadMap(missing.c_str(), map, message, sizeof message));
  EXPECT_NE(std::string(message).find("cannot read " + missing + ": No such file"), std::string::npos) << message;
}

}  // namespace
