/*
 * Drives the dialogs that choose a parallel port, with the BIOS port table, the keys and the
 * screen supplied by the platform fake. A test fills the table, queues keys, runs one dialog to
 * its end and checks how it ended, which port was chosen and what was written to it. The list is
 * cleared before a dialog returns, so Start schedules a look at fake time that copies it into a
 * Screen, and the deciding keys come just after. The fake's state is global, so tests that loop
 * over cases reset it for each one.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "lptport/board.h"
#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "platform/fake/fake.h"
#include "tests/support/screens.h"

namespace {

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;
using End = platform::fake::RunResult::End;

constexpr uint8_t kInverse = 0x70;
constexpr uint8_t kBright = 0x0F;
// Fake time of the look, one second in. Keys that must act before it are queued untimed or with a
// smaller time.
constexpr uint64_t kLookMicros = 1'000'000;

struct Cell {
  std::string text;
  uint8_t attr;
};

// What the screen showed while the dialog waited for the keys after the look.
struct Screen {
  // Index 0 stays unused in both arrays, so rows and columns are addressed from 1 as on the
  // screen.
  std::array<std::string, 26> rows;
  std::array<std::array<uint8_t, 81>, 26> attrs{};
  size_t bells = 0;
  // Stays false if the dialog ended before the look; tests assert it before they trust the rows.
  bool taken = false;

  void Take() {
    for (int r = 1; r <= 25; ++r) {
      rows[r] = platform::fake::RowText(r);
      for (int c = 1; c <= 80; ++c) attrs[r][c] = platform::fake::AttrAt(c, r);
    }
    bells = platform::fake::BellCount();
    taken = true;
  }
  std::string At(int column, int row, size_t length) const {
    // Counts bytes, unlike ExpectLine, so the column is right only where the row holds plain ASCII
    // to its left.
    return rows[row].substr(column - 1, length);
  }
  bool BlankRow(int row) const { return rows[row].find_first_not_of(' ') == std::string::npos; }
};

struct ShownLine {
  int column;
  int row;
  uint8_t attr;
  const char* text;
};

// Both forms of the dialog show these six lines at the same places; only the abort line that goes
// with them moves.
const ShownLine kWarningLines[] = {
    {5, 5, kInverse, "Nur 1 parallele Schnittstelle vorhanden !"},
    {5, 7, kInverse, "Bitte einen an LPT1 angeschlossenen Drucker abstecken,"},
    {5, 8, kInverse, "zum Schutz vor evtl. möglichen Beschädigung des Druckers,"},
    {5, 9, kInverse, "da die parallele Schnittstelle nicht als Druckerschnittstelle"},
    {5, 10, kInverse, "angesteuert wird (auch nicht übers BIOS)."},
    {5, 12, kBright, "Zum Fortfahren (=kein Drucker an LPT1) bitte  J  und <RETURN>"},
};
const ShownLine kAbortLine = {5, 13, kBright, "Zum Programmabbruch bitte <RETURN> eingeben"};
// Same sentence as kAbortLine but at another place. The variant leaves row 13 blank, and the tests
// check that too.
const ShownLine kVariantAbortLine = {35, 17, kBright, "Zum Programmabbruch bitte <RETURN> eingeben"};

// Columns a UTF-8 text takes on the screen.
size_t Columns(const std::string& utf8) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are not counted: "möglichen" is 10 bytes but 9
  // columns.
  for (unsigned char ch : utf8) n += (ch & 0xC0) != 0x80;
  return n;
}

std::string LiveText(int column, int row, const std::string& expected) {
  // TextAt wants a length in columns; passing the byte size would read too far after an umlaut.
  return platform::fake::TextAt(column, row, static_cast<int>(Columns(expected)));
}

// Checks the captured screen if one is given, otherwise the live one. The attribute is compared
// only at the first column of the text, so a colour change further along goes unnoticed.
void ExpectLine(const ShownLine& line, const Screen* screen = nullptr) {
  const std::string text = line.text;
  if (screen != nullptr) {
    // RowText is UTF-8: find the column by walking code points.
    std::string row = screen->rows[line.row];
    size_t byte = 0;
    for (int c = 1; c < line.column; ++c) {
      // Steps over the lead byte, then over its continuation bytes, so an "ä" left of the text
      // moves the offset by two bytes but the column by one.
      ++byte;
      while (byte < row.size() && (static_cast<unsigned char>(row[byte]) & 0xC0) == 0x80) ++byte;
    }
    EXPECT_EQ(row.substr(byte, text.size()), text) << "row " << line.row;
    EXPECT_EQ(screen->attrs[line.row][line.column], line.attr) << "row " << line.row;
  } else {
    EXPECT_EQ(LiveText(line.column, line.row, text), text) << "row " << line.row;
    EXPECT_EQ(platform::fake::AttrAt(line.column, line.row), line.attr) << "row " << line.row;
  }
}

class PortDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::fake::Reset();
    // A test that expects 1 or 3 passes only if the dialog really sets the number. Loops over
    // cases do not come back here, so there the number of the case before remains.
    lptport::PortNumber = 2;
  }

  // `answer` is typed at once; the screen is looked at when the dialog
  // waits for `pick`, which comes after the look.
  platform::fake::RunResult Start(void (*dialog)(), const std::string& answer, const std::string& pick) {
    platform::fake::PushText(answer);
    platform::fake::At(kLookMicros, [this] { screen.Take(); });
    // One microsecond after the look, so the dialog cannot act on these keys, and clear the list,
    // before Take has copied it.
    for (char key : pick) platform::fake::PushKeyAt(kLookMicros + 1, static_cast<uint8_t>(key));
    return platform::fake::Run(dialog);
  }

  // Keeps its contents between runs within a test; loops assign a new Screen so that an old look
  // cannot pass for the current one.
  Screen screen;
};

struct NoPortCase {
  const char* name;
  uint8_t count;
  uint16_t base1, base2, base3;
  void (*dialog)();
};

TEST_F(PortDialog, NoUsablePortEndsAtOnceWithTheMessage) {
  // The count decides before the table does: with count 0 the 378h left in the first entry is not
  // used, and with count 3 three zero addresses are still no port.
  const NoPortCase cases[] = {
      {"no port", 0, 0, 0, 0, lptport::PortStartup},
      {"no port, stale table", 0, 0x378, 0, 0, lptport::PortStartup},
      {"one empty entry", 1, 0, 0, 0, lptport::PortStartup},
      {"three empty entries", 3, 0, 0, 0, lptport::PortStartup},
      {"port tester, no port", 0, 0, 0, 0, lptport::SelectPortVariant},
      {"port tester, empty entries", 2, 0, 0, 0, lptport::SelectPortVariant},
  };
  for (const NoPortCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::fake::Reset();
    platform::fake::SetBiosPorts(c.count, c.base1, c.base2, c.base3);
    platform::fake::PushText("J\r\r");
    const platform::fake::RunResult result = platform::fake::Run(c.dialog);
    EXPECT_EQ(result.end, End::EndProgram);
    EXPECT_EQ(result.exitCode, 0);
    ExpectLine({10, 5, kInverse, "Keine parallele Schnittstelle vorhanden"});
    EXPECT_TRUE(platform::fake::NoPortTold());
    EXPECT_TRUE(platform::fake::Trace().empty());
    // All three keys of "J\r\r" are still queued. The number holds only because Reset starts each
    // case with an empty queue.
    EXPECT_EQ(platform::fake::PendingKeys(), 3u);  // nothing was asked
    screentest::ExpectFakeScreen("no_port");
  }
}

TEST_F(PortDialog, OnePortGoesOnOnlyWithCapitalJ) {
  struct Case {
    const char* keys;
    bool goesOn;
  };
  // The answer counts as it stands when Return comes: "J\b\r" has its J deleted again and is
  // refused like an empty one, and a small j is no substitute.
  const Case cases[] = {
      {"J\r", true}, {"\r", false}, {"N\r", false}, {"j\r", false}, {"\x1b", false}, {"J\b\r", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    platform::fake::Reset();
    platform::fake::SetBiosPorts(1, 0x378);
    platform::fake::PushText(c.keys);
    // Once J is accepted the port list asks next, and this Return takes the number it offers.
    platform::fake::PushText("\r");
    const platform::fake::RunResult result = platform::fake::Run(lptport::PortStartup);
    if (c.goesOn) {
      EXPECT_EQ(result.end, End::Returned);
      EXPECT_EQ(lptport::PortNumber, 1);
      EXPECT_EQ(platform::fake::Writes(), (Writes{{0x37A, 255}, {0x378, 0}}));
    } else {
      EXPECT_EQ(result.end, End::EndProgram);
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_TRUE(platform::fake::Trace().empty());
      // A refusal ends the program without clearing the screen, so the warning can be checked live
      // after the run.
      for (const ShownLine& line : kWarningLines) ExpectLine(line);
      ExpectLine(kAbortLine);
      EXPECT_EQ(platform::fake::CharAt(42, 2), ' ');  // the list never came
    }
  }
}

TEST_F(PortDialog, OnePortListsBelowTheWarning) {
  platform::fake::SetBiosPorts(1, 0x378);
  const platform::fake::RunResult result = Start(lptport::SelectPort, "J\r", "\r");
  ASSERT_TRUE(screen.taken);
  for (const ShownLine& line : kWarningLines) ExpectLine(line, &screen);
  ExpectLine(kAbortLine, &screen);
  ExpectLine({3, 2, kBright, "Anzahl der parallelen Schnittstellen : "}, &screen);
  ExpectLine({42, 2, kBright, "1 "}, &screen);
  ExpectLine({10, 4, kBright, "Adresse von LPT1 : "}, &screen);
  // List lines start at row 4, and the prompt follows after one blank row, at count + 5: row 6 for
  // one port, row 8 for three.
  ExpectLine({52, 4, kBright, "0378H "}, &screen);
  ExpectLine({10, 6, kBright, "Bitte wählen Sie : "}, &screen);
  ExpectLine({32, 6, kBright, " 1"}, &screen);
  EXPECT_EQ(screen.At(70, 12, 1), "J");
  EXPECT_EQ(screen.attrs[12][70], kInverse);

  EXPECT_EQ(result.end, End::Returned);
  EXPECT_EQ(lptport::PortNumber, 1);
  // The 25 rows are joined by 24 line breaks, so this is a wholly blank screen.
  EXPECT_EQ(platform::fake::ScreenText(), std::string(24, '\n'));  // cleared before it returns
  // SelectPort only chooses. The two opening register writes belong to PortStartup, which the next
  // test runs.
  EXPECT_TRUE(platform::fake::Trace().empty());
}

TEST_F(PortDialog, ThreePortsAreListedAndTheLastOffered) {
  platform::fake::SetBiosPorts(3, 0x378, 0x278, 0x3BC);
  // Values the dialog must replace: the 0, 255 and 255 expected below cannot be leftovers.
  lptport::DataImage = 0x12;
  lptport::ControlImage = 0x34;
  lptport::AddressByte = 0x56;
  const platform::fake::RunResult result = Start(lptport::PortStartup, "", "\r");
  ASSERT_TRUE(screen.taken);
  EXPECT_TRUE(screen.BlankRow(12));  // no warning
  ExpectLine({42, 2, kBright, "3 "}, &screen);
  const char* const labels[] = {"Adresse von LPT1 : ", "Adresse von LPT2 : ", "Adresse von LPT3 : "};
  const char* const addresses[] = {"0378H ", "0278H ", "03BCH "};
  for (int i = 0; i < 3; ++i) {
    ExpectLine({10, 4 + i, kBright, labels[i]}, &screen);
    ExpectLine({52, 4 + i, kBright, addresses[i]}, &screen);
  }
  EXPECT_TRUE(screen.BlankRow(7));
  ExpectLine({10, 8, kBright, "Bitte wählen Sie : "}, &screen);
  ExpectLine({32, 8, kBright, " 3"}, &screen);

  EXPECT_EQ(result.end, End::Returned);
  EXPECT_EQ(lptport::PortNumber, 3);
  EXPECT_EQ(lptport::DataPort, 0x3BC);
  // Status and control follow the base address: 3BCh gives 3BDh and 3BEh.
  EXPECT_EQ(lptport::StatusPort, 0x3BD);
  EXPECT_EQ(lptport::ControlPort, 0x3BE);
  EXPECT_EQ(lptport::DataImage, 0);
  EXPECT_EQ(lptport::ControlImage, 255);
  EXPECT_EQ(lptport::AddressByte, 255);
  // The first register writes: control, then data, and nothing before.
  EXPECT_EQ(platform::fake::Writes(), (Writes{{0x3BE, 255}, {0x3BC, 0}}));
  // The trace holds reads as well as writes, so a size of 2 also rules out any read of the status
  // register.
  EXPECT_EQ(platform::fake::Trace().size(), 2u);
}

// The table DOSBox gives its programs: three entries, only LPT1 with an
// address. All three are listed and the one with an address offered, as
// the DOS programs show it (the DOSBox cases compare the same screen).
TEST_F(PortDialog, ThreeEntriesOneAddressListsAllAndOffersTheOneWithAnAddress) {
  platform::fake::SetBiosPorts(3, 0x378, 0, 0);
  const platform::fake::RunResult result = Start(lptport::PortStartup, "", "\r");
  ASSERT_TRUE(screen.taken);
  std::vector<std::string> shown;
  for (int row = 1; row <= 25; ++row) shown.push_back(screentest::Trimmed(screen.rows[row]));
  // Only the trimmed text goes into the comparison; attributes are not part of it.
  screentest::ExpectScreen(shown, "port_list_dosbox");
  EXPECT_EQ(result.end, End::Returned);
  EXPECT_EQ(lptport::PortNumber, 1);
}

TEST_F(PortDialog, ChosenNumberPicksItsOwnEntry) {
  struct Case {
    const char* keys;
    int16_t number;
    uint16_t base;
  };
  // Leading zeros and a plus sign are accepted as part of a number. Escape alone takes the offered
  // port, here 3.
  const Case cases[] = {
      {"1\r", 1, 0x378}, {"2\r", 2, 0x278}, {"02\r", 2, 0x278}, {"+1\r", 1, 0x378}, {"\x1b", 3, 0x3BC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    platform::fake::Reset();
    platform::fake::SetBiosPorts(3, 0x378, 0x278, 0x3BC);
    platform::fake::PushText(c.keys);
    EXPECT_EQ(platform::fake::Run(lptport::PortStartup).end, End::Returned);
    EXPECT_EQ(lptport::PortNumber, c.number);
    // The sum is an int, and brace initialisation does not narrow it to uint16_t without the cast.
    EXPECT_EQ(platform::fake::Writes(), (Writes{{static_cast<uint16_t>(c.base + 2), 255}, {c.base, 0}}));
    EXPECT_EQ(platform::fake::BellCount(), 0u);
  }
}

// A number that names no listed address rings the bell and the offer stands
// again; only an address from the table is ever used.
TEST_F(PortDialog, RefusedNumbersAreAskedForAgain) {
  struct Case {
    const char* name;
    uint8_t count;
    uint16_t base1, base2, base3;
    const char* typed;
    int offered;
    uint16_t chosenBase;
  };
  // What counts is a number within the count whose entry has an address. In the last case entry 2
  // holds 278h, but the count is 1, so 2 is refused. The offer is the last entry with an address:
  // with 378h and 0 it is 1, not 2.
  const Case cases[] = {
      {"zero", 3, 0x378, 0x278, 0x3BC, "0\r", 3, 0x3BC},
      {"above the count", 3, 0x378, 0x278, 0x3BC, "4\r", 3, 0x3BC},
      {"above the table", 1, 0x378, 0, 0, "9\r", 1, 0x378},
      {"negative", 3, 0x378, 0x278, 0x3BC, "-1\r", 3, 0x3BC},
      {"empty entry", 3, 0x378, 0, 0x3BC, "2\r", 3, 0x3BC},
      {"empty last entry", 2, 0x378, 0, 0, "2\r", 1, 0x378},
      {"beyond the count, filled in the table", 1, 0x378, 0x278, 0, "2\r", 1, 0x378},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::fake::Reset();
    screen = Screen{};
    platform::fake::SetBiosPorts(c.count, c.base1, c.base2, c.base3);
    // Only a count of 1 brings the warning that wants a J first. The count is taken as the table
    // gives it, so two entries with one empty go straight to the list.
    const std::string answer = c.count == 1 ? "J\r" : "";
    const platform::fake::RunResult result = Start(lptport::PortStartup, answer + c.typed, "\r");
    ASSERT_TRUE(screen.taken);
    // Taken at the look, after the refused number and before the closing Return, so this bell
    // belongs to the refusal.
    EXPECT_EQ(screen.bells, 1u);
    const int row = c.count + 5;
    ExpectLine({32, row, kBright, (" " + std::to_string(c.offered)).c_str()}, &screen);
    EXPECT_EQ(result.end, End::Returned);
    EXPECT_EQ(lptport::PortNumber, c.offered);
    EXPECT_EQ(platform::fake::Writes(), (Writes{{static_cast<uint16_t>(c.chosenBase + 2), 255}, {c.chosenBase, 0}}));
  }
}

TEST_F(PortDialog, EmptyEntryIsListedAsItStands) {
  platform::fake::SetBiosPorts(2, 0, 0x278);
  Start(lptport::SelectPort, "", "\r");
  ASSERT_TRUE(screen.taken);
  ExpectLine({42, 2, kBright, "2 "}, &screen);
  ExpectLine({10, 4, kBright, "Adresse von LPT1 : "}, &screen);
  // Unlike the variant, this form keeps the entry in the count and in the list, with address 0;
  // the offer still skips to LPT2.
  ExpectLine({52, 4, kBright, "0000H"}, &screen);
  ExpectLine({10, 5, kBright, "Adresse von LPT2 : "}, &screen);
  ExpectLine({52, 5, kBright, "0278H"}, &screen);
  ExpectLine({32, 7, kBright, " 2"}, &screen);
  EXPECT_EQ(lptport::PortNumber, 2);
}

// The port tester's form: empty entries are taken off the count and out of
// the list; the listed ports keep their own numbers.
TEST_F(PortDialog, VariantDiscountsEmptyEntries) {
  platform::fake::SetBiosPorts(3, 0x378, 0, 0x278);
  const platform::fake::RunResult result = Start(lptport::SelectPortVariant, "", "\r");
  ASSERT_TRUE(screen.taken);
  EXPECT_TRUE(screen.BlankRow(12));  // two ports left: no warning
  ExpectLine({42, 2, kBright, "2 "}, &screen);
  ExpectLine({10, 4, kBright, "Adresse von LPT1 : "}, &screen);
  ExpectLine({52, 4, kBright, "0378H "}, &screen);
  // LPT3 moves up to the second list row but keeps its label, and its number is what PortNumber
  // gets.
  ExpectLine({10, 5, kBright, "Adresse von LPT3 : "}, &screen);
  ExpectLine({52, 5, kBright, "0278H "}, &screen);
  EXPECT_TRUE(screen.BlankRow(6));
  ExpectLine({10, 7, kBright, "Bitte wählen Sie : "}, &screen);
  ExpectLine({32, 7, kBright, " 3"}, &screen);
  EXPECT_EQ(result.end, End::Returned);
  EXPECT_EQ(lptport::PortNumber, 3);
  lptport::DerivePortSet();
  // Number 3 has to be looked up as the third table entry. Taken as the place in the list it would
  // find nothing, since only two ports are shown.
  EXPECT_EQ(lptport::DataPort, 0x278);
  EXPECT_TRUE(platform::fake::Trace().empty());  // the port tester starts passive
}

TEST_F(PortDialog, VariantWarnsOnTheLoweredCount) {
  struct Case {
    const char* name;
    uint16_t base1, base2;
    int16_t number;
  };
  const Case cases[] = {
      {"empty entry after the port", 0x3BC, 0, 1},
      {"empty entry before the port", 0, 0x3BC, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::fake::Reset();
    screen = Screen{};
    platform::fake::SetBiosPorts(2, c.base1, c.base2);
    // The warning is looked at live while the answer is asked for.
    std::vector<std::string> warning;
    // This form clears the warning before it lists the ports, so the look at one second comes too
    // late for it. The order is: this look at 1000, the answer at 2000, the list at kLookMicros,
    // the pick one microsecond later.
    platform::fake::At(1000, [&] {
      for (const ShownLine& line : kWarningLines) warning.push_back(LiveText(line.column, line.row, line.text));
      warning.push_back(LiveText(kVariantAbortLine.column, kVariantAbortLine.row, kVariantAbortLine.text));
      warning.push_back(platform::fake::TextAt(5, 13, 10));
    });
    platform::fake::PushKeyAt(2000, 'J');
    platform::fake::PushKeyAt(2000, '\r');
    // The answer is empty because an untimed J would be read before the warning could be looked
    // at. If the port is LPT1, "1" is accepted at once; if it is LPT2, "1" is refused and the
    // second Return takes the offered 2.
    const platform::fake::RunResult result = Start(lptport::SelectPortVariant, "", "1\r\r");
    ASSERT_EQ(warning.size(), 8u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(warning[i], kWarningLines[i].text);
    EXPECT_EQ(warning[6], kVariantAbortLine.text);
    EXPECT_EQ(warning[7], std::string(10, ' '));

    // After "J" the screen was cleared and holds only the list.
    ASSERT_TRUE(screen.taken);
    // Rows used by the warning and by either abort line. Row 6 is blank in the warning and now
    // carries the prompt.
    for (int row : {5, 7, 8, 9, 10, 12, 13, 17}) EXPECT_TRUE(screen.BlankRow(row)) << row;
    ExpectLine({42, 2, kBright, "1 "}, &screen);
    ExpectLine({10, 4, kBright, ("Adresse von LPT" + std::to_string(c.number) + " : ").c_str()}, &screen);
    ExpectLine({52, 4, kBright, "03BCH "}, &screen);
    ExpectLine({10, 6, kBright, "Bitte wählen Sie : "}, &screen);
    // "1" names the listed port only where it is LPT1.
    EXPECT_EQ(platform::fake::BellCount(), c.number == 1 ? 0u : 1u);
    EXPECT_EQ(result.end, End::Returned);
    EXPECT_EQ(lptport::PortNumber, c.number);
    lptport::DerivePortSet();
    EXPECT_EQ(lptport::DataPort, 0x3BC);
  }
}

TEST_F(PortDialog, VariantRefusalLeavesItsWarning) {
  // A single filled entry needs no lowering, so the warning comes from the plain count here.
  platform::fake::SetBiosPorts(1, 0x378);
  platform::fake::PushText("N\r");
  const platform::fake::RunResult result = platform::fake::Run(lptport::SelectPortVariant);
  EXPECT_EQ(result.end, End::EndProgram);
  EXPECT_EQ(result.exitCode, 0);
  for (const ShownLine& line : kWarningLines) ExpectLine(line);
  ExpectLine(kVariantAbortLine);
  // Row 13 is where the other form puts its abort line; here it must stay empty.
  EXPECT_EQ(platform::fake::TextAt(5, 13, 10), std::string(10, ' '));
  EXPECT_TRUE(platform::fake::Trace().empty());
}

}  // namespace
