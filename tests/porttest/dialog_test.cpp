// The port tester's form of the port choice, through the whole program:
// empty table entries taken off the count, the warning for the lowered
// count, the screen cleared after J, and no address but a listed one.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "lptport/portselect.h"
#include "platform/fake/fake.h"
#include "porttest_fixture.h"
#include "tests/support/screens.h"

namespace porttesttest {
namespace {

// Every register access went to the port with this base address.
void ExpectOnlyPortAt(uint16_t base) {
  for (const auto& a : platform::fake::Trace()) {
    EXPECT_TRUE(a.address >= base && a.address <= base + 2) << std::hex << a.address;
  }
}

TEST(PorttestDialog, EmptyEntryLowersTheCountAndBringsTheWarning) {
  platform::fake::Reset();
  platform::fake::SetBiosPorts(2, 0x278, 0);
  const auto result = RunPorttest();  // waits for the answer
  EXPECT_EQ(result.end, platform::fake::RunResult::End::ScriptEnded);
  screentest::ExpectFakeScreen("porttest_warning");  // N offered, the abort line low down
  EXPECT_EQ(platform::fake::AttrAt(35, 17), kBright);
  EXPECT_TRUE(platform::fake::Trace().empty());
}

TEST(PorttestDialog, AfterJTheScreenIsClearedBeforeTheList) {
  platform::fake::Reset();
  platform::fake::SetBiosPorts(2, 0x378, 0);
  platform::fake::PushText("J\r");
  RunPorttest();  // waits for the port number
  screentest::ExpectFakeScreen("porttest_port_list");  // nothing of the warning left
}

TEST(PorttestDialog, AnswerOtherThanJEndsWithoutTouchingThePort) {
  for (const char* answer : {"\r", "j\r", "N\r"}) {
    platform::fake::Reset();
    platform::fake::SetBiosPorts(1, 0x378);
    platform::fake::PushText(answer);
    const auto result = RunPorttest();
    EXPECT_EQ(result.end, platform::fake::RunResult::End::EndProgram) << answer;
    EXPECT_EQ(result.exitCode, 0) << answer;
    EXPECT_TRUE(platform::fake::Trace().empty()) << answer;
    EXPECT_EQ(platform::fake::TextAt(5, 5, 41), "Nur 1 parallele Schnittstelle vorhanden !") << answer;
  }
}

TEST(PorttestDialog, NoUsablePortEndsAtOnce) {
  for (const uint8_t count : {0, 2}) {
    platform::fake::Reset();
    platform::fake::SetBiosPorts(count, 0, 0);
    const auto result = RunPorttest();
    EXPECT_EQ(result.end, platform::fake::RunResult::End::EndProgram) << int{count};
    EXPECT_EQ(result.exitCode, 0) << int{count};
    SCOPED_TRACE(int{count});
    screentest::ExpectFakeScreen("no_port");
    EXPECT_TRUE(platform::fake::Trace().empty()) << int{count};
  }
}

struct PickCase {
  uint8_t count;
  uint16_t bases[3];
  const char* keys;
  uint16_t base;  // of the port in use
  size_t bells;
};

// A number that is not listed, or whose entry is empty, is asked for again;
// only an address from the table is ever used.
const PickCase kPickCases[] = {
    {3, {0x378, 0x278, 0x3BC}, "\r", 0x3BC, 0},
    {3, {0x378, 0x278, 0x3BC}, "1\r", 0x378, 0},
    {3, {0x378, 0x278, 0x3BC}, "4\r0\r-1\r2\r", 0x278, 3},
    {3, {0x378, 0, 0x3BC}, "2\r1\r", 0x378, 1},
    {3, {0, 0x278, 0x3BC}, "\r", 0x3BC, 0},
    {2, {0x378, 0x278, 0}, "9\r\r", 0x278, 1},
};

TEST(PorttestDialogPick, OnlyListedPortsWithAnAddressAreUsed) {
  for (const PickCase& c : kPickCases) {
    platform::fake::Reset();
    platform::fake::SetBiosPorts(c.count, c.bases[0], c.bases[1], c.bases[2]);
    platform::fake::PushText(c.keys);
    platform::fake::PushText("S");  // the port reads FFh: control 1Fh, Strobe flipped
    RunPorttest();
    EXPECT_EQ(lptport::DataPort, c.base) << c.keys;
    EXPECT_EQ(platform::fake::BellCount(), c.bells) << c.keys;
    ExpectOnlyPortAt(c.base);
    EXPECT_EQ(platform::fake::Writes(), (Writes{{static_cast<uint16_t>(c.base + 2), 0x1E}, {c.base, 0xFF}})) << c.keys;
  }
}

TEST(PorttestDialogList, TwoUsableOfThreeEntriesNoWarningAndCountTwo) {
  platform::fake::Reset();
  platform::fake::SetBiosPorts(3, 0x378, 0, 0x3BC);
  RunPorttest();
  EXPECT_EQ(platform::fake::TextAt(3, 2, 40), "Anzahl der parallelen Schnittstellen : 2");
  EXPECT_EQ(platform::fake::TextAt(10, 4, 47), "Adresse von LPT1 :                        0378H");
  EXPECT_EQ(platform::fake::TextAt(10, 5, 18), "Adresse von LPT3 :");
  EXPECT_EQ(platform::fake::TextAt(52, 5, 5), "03BCH");
  EXPECT_EQ(platform::fake::TextAt(10, 7, 24), "Bitte wählen Sie :     3");
  EXPECT_EQ(platform::fake::ScreenText().find("Nur 1"), std::string::npos);
}

}  // namespace
}  // namespace porttesttest
