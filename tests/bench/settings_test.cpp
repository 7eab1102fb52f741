/*
 * Feeds settings strings to bench::Configure and checks the port table that results, or the
 * message that a refusal writes. Good strings are judged by PortCount and PortBase, bad ones by a
 * fragment of the message and by the table still holding the one default port at 378h. Both tables
 * run in a loop within one test, so each failure prints the settings string it belongs to.
 */
#include <string>
#include <vector>

#include "tests/bench/bench_fixture.h"

namespace benchtest {
namespace {

using SettingsTest = BenchTest;

// The bases are in listing order, and bases[0] is what PortBase(1) must return. A 0 keeps its
// place in the table and counts as a port.
struct GoodCase {
  const char* settings;
  std::vector<uint16_t> bases;
};

// The long seed is 2^64 - 1, the largest that 64 bits hold, and 2000-02-29 is a real leap day.
TEST_F(SettingsTest, GoodSettingsGiveTheBiosTable) {
  const GoodCase cases[] = {
      {"", {0x378}},
      {"plug=board", {0x378}},
      {"ports=378,278,3BC", {0x378, 0x278, 0x3BC}},
      {"ports=none", {}},
      {"ports=378,0", {0x378, 0}},
      {"ports=0,0", {0, 0}},
      {"ports=dc00", {0xDC00}},
      {"plug=loopback,ports=278,3bc", {0x278, 0x3BC}},
      {"ports=378,278,plug=none,clock=1999-07-14T12:00:00,storm=0,seed=42", {0x378, 0x278}},
      {"storm=30,seed=18446744073709551615", {0x378}},
      {"clock=2000-02-29T23:59:59", {0x378}},
  };
  for (const GoodCase& c : cases) {
    char message[200] = {};
    ASSERT_TRUE(bench::Configure(c.settings, message, sizeof message)) << c.settings << ": " << message;
    // The sizes must agree before the loop asks for a base by index, so a mismatch ends the test
    // here.
    ASSERT_EQ(bench::PortCount(), c.bases.size()) << c.settings;
    for (size_t i = 0; i < c.bases.size(); ++i) {
      EXPECT_EQ(bench::PortBase(static_cast<uint8_t>(i + 1)), c.bases[i]) << c.settings;
    }
  }
}

// The message need only contain this text; the first case also pins the LPT_BENCH prefix.
struct BadCase {
  const char* settings;
  const char* message;
};

// Several cases sit just past an edge. A port has three registers, so 378h reaches 37Ah and a
// second port there overlaps, while FFFEh would run past FFFFh. The refused seed is 2^64, and 1999
// has no 29 February.
TEST_F(SettingsTest, BadSettingsAreRefusedNamingTheItem) {
  const BadCase cases[] = {
      {"foo=1", "LPT_BENCH: 'foo' is an unknown setting"},
      {"Plug=board", "'Plug' is an unknown setting"},
      {"plug", "'plug' is not a setting"},
      {"378", "'378' is not a setting"},
      {"ports=378,plug=board,278", "'278' is not a setting"},
      {"ports=378,278,3BC,2BC", "'2BC' is one port too many"},
      {"ports=378,378", "'378' is listed twice"},
      {"ports=378,37A", "'37A' overlaps another port"},
      {"ports=37G", "'37G' is not a port address"},
      {"ports=", "'' is not a port address"},
      {"ports=10000", "'10000' is not a port address"},
      {"ports=FFFE", "'FFFE' is not a port address"},
      {"ports=none,378", "'378' cannot follow ports=none"},
      {"ports=378,none", "'none' must stand alone"},
      {"ports=378,,plug=board", "empty item"},
      {"plug=board,", "empty item"},
      {",plug=board", "empty item"},
      {"plug=printer", "'printer' is no plug"},
      {"plug=board,plug=none", "'plug' is given twice"},
      {"ports=378,ports=278", "'ports' is given twice"},
      {"clock=1999-07-14 12:00:00", "'1999-07-14 12:00:00' is not a time"},
      {"clock=1999-7-14T12:00:00", "is not a time"},
      {"clock=1999-02-29T12:00:00", "'1999-02-29T12:00:00' is no valid date"},
      {"clock=1979-12-31T23:59:59", "is no valid date"},
      {"clock=1999-07-14T24:00:00", "is no valid date"},
      {"clock=1999-13-01T00:00:00", "is no valid date"},
      {"storm=-1", "'-1' is not a number of events"},
      {"storm=6001", "'6001' is not a number of events"},
      {"storm=", "'' is not a number of events"},
      {"seed=abc", "'abc' is not a seed"},
      {"seed=18446744073709551616", "is not a seed"},
      {"storm=10,plug=loopback", "storm= needs plug=board"},
      {"control=", "control= needs the path"},
  };
  for (const BadCase& c : cases) {
    char message[200] = {};
    EXPECT_FALSE(bench::Configure(c.settings, message, sizeof message)) << c.settings;
    EXPECT_NE(std::string(message).find(c.message), std::string::npos)
        << c.settings << " gave: " << message;
    EXPECT_EQ(bench::PortCount(), 1) << "defaults kept after " << c.settings;
    EXPECT_EQ(bench::PortBase(1), 0x378);
  }
}

// The path is 301 characters with its slash, longer than the message buffer too, so the text
// looked for is the reason and not the path.
TEST_F(SettingsTest, OverlongControlPathIsRefused) {
  const std::string settings = "control=/" + std::string(300, 'a');
  char message[200] = {};
  EXPECT_FALSE(bench::Configure(settings.c_str(), message, sizeof message));
  EXPECT_NE(std::string(message).find("too long"), std::string::npos) << message;
}

}  // namespace
}  // namespace benchtest
