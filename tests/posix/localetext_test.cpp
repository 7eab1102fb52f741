// Text on its way to the terminal in the locale's encoding: a Latin-1
// locale (made for the test) gets umlauts as one byte, stand-ins for what
// it lacks and no byte that could steer the terminal; a UTF-8 locale gets
// UTF-8.
#include "platform/posix/localetext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "tests/posix/latin1locale.h"

using namespace lpt::literals;

namespace {

namespace lt = platform::posix::localetext;

std::string FromUtf8(const char* text) {
  char out[256];
  size_t length = 0;
  EXPECT_TRUE(lt::AppendUtf8(text, out, sizeof out, length));
  return std::string(out, length);
}

std::string FromCp437(lpt::TextView text) {
  char out[256];
  size_t length = 0;
  EXPECT_TRUE(lt::AppendCp437(text, out, sizeof out, length));
  return std::string(out, length);
}

class LocaleTextInLatin1 : public testing::Test {
 protected:
  void SetUp() override {
    const std::string notMade = posixtest::UseLatin1Locale();
    if (!notMade.empty()) GTEST_SKIP() << notMade;
  }
  void TearDown() override { posixtest::LeaveLatin1Locale(); }
};

TEST_F(LocaleTextInLatin1, TextGoesOutInTheLocalesEncoding) {
  ASSERT_FALSE(lt::LocaleIsUtf8());
  struct Case {
    const char* utf8;
    const char* expected;
  };
  const Case cases[] = {
      {"Runtime error 3 at create /home/j\u00fcrgen/Zorodavi.", "Runtime error 3 at create /home/j\xfcrgen/Zorodavi."},
      {"\u2554\u2550\u2557\u2502\u2588\u2591", "+-+|##"},  // lines and blocks: stand-ins
      {"5 \u20ac", "5 ?"},                                   // not in Latin-1
      {"/home/j\xfcrgen", "/home/j\xfcrgen"},                // a Latin-1 name on disk stays
      {"a\xc2\x9b" "2J", "a?2J"},                            // C1's CSI as UTF-8
      {"a\x9b" "2J", "a?2J"},                                // and as a Latin-1 byte
      {"cut \xc3", "cut \xc3"},                              // a lone lead byte is the locale's Ã
  };
  for (const Case& c : cases) EXPECT_EQ(FromUtf8(c.utf8), c.expected) << c.utf8;
  EXPECT_EQ(FromCp437("Prüfung ── \x1B[2J"_cp), "Pr\xfc" "fung -- ?[2J");
}

TEST(LocaleText, Utf8LocaleGetsUtf8AndNoStrayBytes) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  ASSERT_TRUE(lt::LocaleIsUtf8());
  EXPECT_EQ(FromUtf8("f\u00fcr \u2557"), "f\u00fcr \u2557");
  EXPECT_EQ(FromUtf8("j\xfcrgen \xc2\x9b"), "j?rgen ?");
  EXPECT_EQ(FromCp437("für ╗"_cp), "f\u00fcr \u2557");
}

TEST(LocaleText, ATextThatDoesNotFitIsCutWithItsEnd) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  char out[4];
  size_t length = 0;
  EXPECT_FALSE(lt::AppendUtf8("a\u00fc\u00fc", out, sizeof out, length));
  EXPECT_EQ(std::string(out), "a\u00fc");
}

}  // namespace
