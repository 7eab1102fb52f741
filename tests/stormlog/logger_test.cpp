// The logger as a whole, on the bench: what the screen shows, what the
// board sees, what lands in the log file, and how the program ends.
#include <gtest/gtest.h>

#include <string>

#include "logger_fixture.h"
#include "platform/keyboard.h"
#include "stormlog/receiver.h"

namespace stormlogtest {
namespace {

using End = fake::RunResult::End;

// The screen right after the start, and again after the help screen.
const std::string kStartScreen =
    "┌──────────   Demoprogramm für Durarazo-DE-Abfrage   ──────────────────────────┐\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│┌───── Blitzereignisse ──────────────────────────────────────────────────────┐│\n"
    "││ERROR  Datum        Uhrzeit                    Stärke                waits  ││\n"
    "││lo                                                                          ││\n"
    "││                                                                            ││\n"
    "│└────────────────────────────────────────────────────────────────────────────┘│\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│   <F1> Hilfe     <F3> Reset     <F5> Test                       <F10> Ende   │\n"
    "│                                                                       LPT 1  │\n"
    "└────────────────────────────────────────────────────────────────────── V 0600 ┘\n";  // row 25 is empty

TEST_F(LoggerTest, StartScreenLatchesLine14AndEndsOnF10) {
  uint8_t shapeStart = 0, shapeEnd = 0;
  fake::CursorShape(shapeStart, shapeEnd);
  std::string screen;
  bool hidden = false;
  fake::At(50 * kMs, [&] {
    screen = fake::ScreenText();
    hidden = fake::CursorHidden();
  });
  fake::PushExtendedAt(100 * kMs, platform::kKeyF10);
  const fake::RunResult result = Run();

  EXPECT_EQ(result.end, End::Returned);
  EXPECT_EQ(screen, kStartScreen);
  EXPECT_TRUE(hidden) << "the cursor is hidden while polling";
  // Attributes: outer frame inverse, event frame bright, labels normal.
  // (Checked after the run would see a cleared screen, so they are read
  // from the polling screen in another test.)
  EXPECT_EQ(fake::ScreenText(), std::string(24, '\n'));
  uint8_t s = 0, e = 0;
  fake::CursorShape(s, e);
  EXPECT_EQ(s, shapeStart);
  EXPECT_EQ(e, shapeEnd);
  EXPECT_TRUE(fake::Files().empty()) << "no event, no file";

  bench::BoardView board;
  ASSERT_TRUE(bench::ObserveBoard(1, board));
  EXPECT_EQ(board.selectLine, 14);
  EXPECT_EQ(board.addressLines, 0);

  // After the port start-up (FF, then 00): control 00 before the latch of 70h.
  const auto writes = fake::Writes();
  ASSERT_GE(writes.size(), 7u);
  EXPECT_EQ(writes[0], std::make_pair(kControl, uint8_t{0xFF}));
  EXPECT_EQ(writes[1], std::make_pair(kData, uint8_t{0x00}));
  EXPECT_EQ(writes[2], std::make_pair(kControl, uint8_t{0x00}));
  EXPECT_EQ(writes[3], std::make_pair(kData, uint8_t{0x70}));
}

TEST_F(LoggerTest, AttributesOfTheScreen) {
  const struct {
    int column, row;
    uint8_t attribute;
  } cells[] = {
      {1, 1, 0x70}, {12, 1, 0x70}, {80, 24, 0x70},  // outer frame and title
      {2, 8, 0x0F}, {9, 8, 0x0F},  {79, 12, 0x0F},  // event frame and its name
      {3, 9, 0x07}, {72, 9, 0x07},                  // column labels
      {3, 10, 0x0F},                                 // Error level
      {5, 22, 0x07}, {73, 23, 0x07}, {77, 23, 0x07}, {74, 24, 0x07},
  };
  fake::At(50 * kMs, [&] {
    for (const auto& c : cells) EXPECT_EQ(fake::AttrAt(c.column, c.row), c.attribute) << c.column << "," << c.row;
  });
  fake::PushExtendedAt(100 * kMs, platform::kKeyF10);
  EXPECT_EQ(Run().end, End::Returned);
}

TEST_F(LoggerTest, AnEventGoesToTheFileAndThenToTheScreen) {
  At(100 * kMs, "strike 42");
  std::string fileAtShow;
  std::string row10;
  std::string afterEvent;
  int waits = 0;
  fake::At(150 * kMs, [&] {
    afterEvent = fake::TextAt(3, 10, 2);
    waits = stormlog::WaitCount;
  });
  fake::At(300 * kMs, [&] { row10 = fake::TextAt(3, 10, 76); });
  fake::PushExtendedAt(400 * kMs, platform::kKeyF10);
  EXPECT_EQ(Run().end, End::Returned);

  const std::string content = fake::FileContent(kJuly14);
  ASSERT_EQ(content.substr(0, kHeader.size()), kHeader);
  const std::string line = content.substr(kHeader.size());
  // 100 ms after 15:32:07.00 the clock shows hundredths 05 or 10 (ticks).
  ASSERT_EQ(line.size(), 44u + 2u) << line;
  EXPECT_EQ(line.substr(0, 22), "1999/07/14 @ 15:32:07:");
  EXPECT_EQ(line.substr(25, 3), "   ");
  EXPECT_EQ(line.substr(28, 6), "15.535");
  EXPECT_EQ(line.substr(37), "  =  42\r\n");

  EXPECT_EQ(fake::Files().size(), 1u);
  // The event's fields show what the file holds; "HI" stands after them
  // until the next pass of the poll writes "lo".
  EXPECT_EQ(afterEvent.substr(0, 2), "HI");
  const std::string waitText = std::to_string(waits);
  EXPECT_EQ(row10, "lo     1999/07/14   " + line.substr(13, 24) + "    42        " + "         " +
                       std::string(6 - waitText.size(), ' ') + waitText + "   ");
  EXPECT_GT(waits, 1000) << "a strike of 2 ms seen in reads of 1 us";
  EXPECT_EQ(bench::EventsCollected(), 1u);
}

}  // namespace
}  // namespace stormlogtest
