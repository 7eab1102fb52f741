// The terminal drawn through ncurses into a file, to count what is sent.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/posix/clock.h"
#include "platform/posix/keyinput.h"
#include "platform/posix/terminal.h"
#include "platform/textscreen.h"
#include "platform/speaker.h"
#include "platform/videobios.h"
#include "tests/posix/latin1locale.h"

using namespace lpt::literals;

namespace {

namespace ts = platform::textscreen;

class Renderer : public testing::Test {
 protected:
  void Start(const char* type, const char* lines = "25", const char* locale = "C.UTF-8") {
    std::setlocale(LC_ALL, locale);
    setenv("LINES", lines, 1);
    setenv("COLUMNS", "80", 1);
    out_ = std::tmpfile();
    in_ = std::fopen("/dev/null", "r");
    ASSERT_NE(out_, nullptr);
    ASSERT_NE(in_, nullptr);
    ts::Reset();
    platform::posix::term::SetCursorVisible(true);
    char message[200] = "";
    ASSERT_TRUE(platform::posix::term::StartOn(out_, in_, type, message, sizeof message)) << message;
  }
  void TearDown() override {
    platform::posix::term::Finish(nullptr);
    std::setlocale(LC_ALL, "C.UTF-8");
    if (out_ != nullptr) std::fclose(out_);
    if (in_ != nullptr) std::fclose(in_);
    unsetenv("LINES");
    unsetenv("COLUMNS");
  }
  long Sent() {
    std::fflush(out_);
    struct stat info {};
    fstat(fileno(out_), &info);
    return static_cast<long>(info.st_size);
  }
  std::string Output() {
    std::fflush(out_);
    std::string text;
    std::rewind(out_);
    for (int c; (c = std::fgetc(out_)) != EOF;) text += static_cast<char>(c);
    std::fseek(out_, 0, SEEK_END);
    return text;
  }
  // The text that follows the last switch back from the alternate screen,
  // without the terminal's control sequences.
  std::string AfterAlternateScreen() {
    const std::string all = Output();
    const size_t at = all.rfind("\x1b[?1049l");
    if (at == std::string::npos) return "(never left the alternate screen)";
    return WithoutControls(all.substr(at));
  }
  static std::string WithoutControls(const std::string& sent) {
    std::string text;
    for (size_t i = 0; i < sent.size(); ++i) {
      if (sent[i] == '\r') continue;
      if (sent[i] != '\x1b') {
        text += sent[i];
        continue;
      }
      if (i + 1 < sent.size() && sent[i + 1] == '[') {
        i += 2;
        while (i < sent.size() && !(sent[i] >= 0x40 && sent[i] <= 0x7E)) ++i;
      } else if (i + 1 < sent.size() && (sent[i + 1] == '(' || sent[i + 1] == ')')) {
        i += 2;
      } else {
        i += 1;
      }
    }
    return text;
  }
  // The control sequences sent right before `text`.
  std::string SequencesBefore(const std::string& text) {
    const std::string all = Output();
    const size_t at = all.find(text);
    if (at == std::string::npos) return "(not sent)";
    size_t start = at;
    while (start > 0 && (all[start - 1] == '\x1b' || all[start - 1] == '[' || all[start - 1] == '(' ||
                         all[start - 1] == ';' || all[start - 1] == 'm' || all[start - 1] == 'B' ||
                         (all[start - 1] >= '0' && all[start - 1] <= '9'))) {
      --start;
    }
    return all.substr(start, at - start);
  }

  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
};

void WriteAt(int16_t column, int16_t row, lpt::TextView text, uint8_t attribute = 0x07) {
  ts::Goto(column, row);
  ts::SetAttribute(attribute);
  ts::Write(text);
}

void DrawPanel() {
  for (int16_t row = 1; row <= 20; ++row) WriteAt(5, row, "Status: lo HI lo HI"_cp);
}

TEST_F(Renderer, RewritingTheSameTextsSendsNothing) {
  Start("xterm");
  DrawPanel();
  platform::posix::term::Flush();
  const long afterFirstFlush = Sent();
  ASSERT_GT(afterFirstFlush, 0);
  for (int pass = 0; pass < 10000; ++pass) {
    DrawPanel();
    platform::posix::term::Flush();
  }
  EXPECT_EQ(Sent(), afterFirstFlush);
}

TEST_F(Renderer, SendsOnlyTheChangedCells) {
  Start("xterm");
  DrawPanel();
  platform::posix::term::Flush();
  const long before = Sent();
  WriteAt(13, 12, "HI"_cp);
  platform::posix::term::Flush();
  const long sent = Sent() - before;
  EXPECT_GT(sent, 0);
  EXPECT_LT(sent, 40);  // a cursor move and two characters, not a redraw
  EXPECT_NE(Output().substr(static_cast<size_t>(before)).find("HI"), std::string::npos);
}

// The frame limit counts from the last frame sent: flushes that found
// nothing to send do not hold back the first change after a quiet spell.
TEST_F(Renderer, FirstChangeAfterAQuietSpellGoesOutAtOnce) {
  constexpr uint64_t kFrameNs = 1000000000ull / 60;
  Start("xterm");
  platform::posix::term::SetCursorVisible(false);
  DrawPanel();
  platform::posix::term::Flush();
  const uint64_t frameSent = platform::posix::clock::MonotonicNanos();
  // Quiet: the poll loop asks again and again; nothing goes out.
  const long quiet = Sent();
  for (uint64_t t = frameSent + kFrameNs; t < frameSent + 10 * kFrameNs; t += kFrameNs / 4) {
    DrawPanel();
    platform::posix::term::FlushIfDue(t);
  }
  EXPECT_EQ(Sent(), quiet);
  WriteAt(13, 12, "HI"_cp);
  const uint64_t firstFrame = frameSent + 10 * kFrameNs + 1;
  platform::posix::term::FlushIfDue(firstFrame);
  const long first = Sent();
  EXPECT_GT(first, quiet) << "the first change waited for a frame";
  // Right after a frame the next change waits for the frame's end.
  WriteAt(13, 12, "lo"_cp);
  platform::posix::term::FlushIfDue(firstFrame + kFrameNs / 2);
  EXPECT_EQ(Sent(), first);
  platform::posix::term::FlushIfDue(firstFrame + kFrameNs);
  EXPECT_GT(Sent(), first);
}

TEST_F(Renderer, ChangeUndoneBeforeTheFlushSendsNothing) {
  Start("xterm");
  platform::posix::term::SetCursorVisible(false);  // the cursor does not come back to where it was
  DrawPanel();
  platform::posix::term::Flush();
  const long before = Sent();
  WriteAt(13, 12, "HI"_cp);
  WriteAt(13, 12, "lo"_cp);
  platform::posix::term::Flush();
  EXPECT_EQ(Sent(), before);
}

TEST_F(Renderer, DrawsCodePage437AsUnicodeWithAttributes) {
  Start("xterm");
  WriteAt(1, 1, "╔═╗ für"_cp);
  WriteAt(1, 2, "HELL"_cp, 0x0F);
  WriteAt(1, 3, "INVERS"_cp, 0x70);
  platform::posix::term::Flush();
  EXPECT_NE(Output().find("╔═╗ für"), std::string::npos);
  // xterm's sgr: ESC [ 0 ; 1 m bold, ESC [ 0 ; 7 m inverse; no colours for these three.
  EXPECT_EQ(SequencesBefore("HELL").substr(SequencesBefore("HELL").find("\x1b[")), "\x1b[0;1m");
  EXPECT_EQ(SequencesBefore("INVERS").substr(SequencesBefore("INVERS").find("\x1b[")), "\x1b[0;7m");
}

TEST_F(Renderer, EndWithoutClearingLeavesTheScreenAndTheReport) {
  Start("xterm");
  WriteAt(1, 1, "Zeile eins"_cp);
  WriteAt(3, 3, "Zeile drei für"_cp, 0x70);
  platform::posix::term::Finish("Runtime error 3 at create /x/19990714.GEW.");
  EXPECT_EQ(AfterAlternateScreen(), "Zeile eins\n\n  Zeile drei für\nRuntime error 3 at create /x/19990714.GEW.\n");
}

// The reprint keeps what showed: down to a bar without text, and along a
// row as far as its coloured cells go.
TEST_F(Renderer, EndReprintsTheRowsInUseWithTheirColouredBlanks) {
  Start("xterm");
  WriteAt(1, 1, "Kopf"_cp);
  WriteAt(1, 3, "          "_cp, 0x70);
  platform::posix::term::Finish(nullptr);
  EXPECT_EQ(AfterAlternateScreen(), "Kopf\n\n          \n");
}

TEST_F(Renderer, EndAfterClearingLeavesNothing) {
  Start("xterm");
  WriteAt(1, 1, "Zeile eins"_cp);
  platform::posix::term::Flush();
  ts::Clear();
  platform::posix::term::Finish(nullptr);
  EXPECT_EQ(AfterAlternateScreen(), "");
}

TEST_F(Renderer, TerminalWithoutAlternateScreenKeepsItsScreenAndGetsTheReportBelow) {
  Start("vt100", "24");
  WriteAt(1, 1, "Zeile eins"_cp);
  platform::posix::term::Flush();
  platform::posix::term::Finish("Runtime error 5 at append /x.");
  const std::string sent = Output();
  EXPECT_EQ(sent.find("Zeile eins", sent.find("Zeile eins") + 1), std::string::npos) << "printed twice";
  const std::string tail = "\nRuntime error 5 at append /x.\n";
  ASSERT_GE(sent.size(), tail.size());
  EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail);
}

// As on DOS, what follows the screen starts below its rows in use, not on
// the terminal's last row: on a tall terminal below row 5, on one of 24
// rows that are all in use on a new row at the bottom.
TEST_F(Renderer, TerminalWithoutAlternateScreenGoesOnBelowTheRowsInUse) {
  struct Case {
    const char* lines;
    int16_t lowestRow;
    const char* reportLine;
    const char* expectedTail;
  };
  const Case cases[] = {
      {"40", 5, "Runtime error 5 at append /x.", "\x1b[5;1H\nRuntime error 5 at append /x.\n"},
      {"40", 5, nullptr, "\x1b[5;1H\n"},
      {"24", 24, nullptr, "\x1b[24;1H\n"},
      {"24", 25, nullptr, "\x1b[24;1H\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " rows, lowest " << c.lowestRow);
    Start("linux", c.lines);
    WriteAt(1, 1, "Zeile eins"_cp);
    WriteAt(1, c.lowestRow, "          "_cp, 0x70);
    platform::posix::term::Flush();
    platform::posix::term::Finish(c.reportLine);
    const std::string sent = Output();
    const std::string tail = c.expectedTail;
    ASSERT_GE(sent.size(), tail.size());
    EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail);
    std::fclose(out_);
    out_ = nullptr;
  }
}

// Where no alternate screen takes the program's screen away, the end of a
// program that cleared its screen clears the terminal too, cursor home, so
// the prompt lands on a clean screen and not on the last frame's bottom.
TEST_F(Renderer, TerminalWithoutAlternateScreenIsClearedAfterAClearedScreen) {
  for (const char* type : {"vt100", "vt220", "linux"}) {
    SCOPED_TRACE(type);
    Start(type, "24");
    WriteAt(1, 1, "Zeile eins"_cp);
    platform::posix::term::Flush();
    const long before = Sent();
    ts::Clear();
    platform::posix::term::Finish(nullptr);
    const std::string after = Output().substr(static_cast<size_t>(before));
    EXPECT_NE(after.find("\x1b[H\x1b[J"), std::string::npos) << "no clear at the end";
    EXPECT_EQ(after.substr(after.size() - 6), "\x1b[H\x1b[J") << "something after the clear";
    std::fclose(out_);
    out_ = nullptr;
  }
}

// A Latin-1 locale: umlauts in its own encoding, both ways, lines and
// blocks, which it lacks, in the terminal's line-drawing set; the reprint
// at the end in plain ASCII. The locale is made for the test where localedef can.
TEST_F(Renderer, LocaleWithoutBoxLinesDrawsThemInTheLineDrawingSet) {
  const std::string notMade = posixtest::UseLatin1Locale();
  if (!notMade.empty()) GTEST_SKIP() << notMade;
  Start("xterm", "25", posixtest::kLatin1);
  WriteAt(1, 1, "╔═╗ für ▐▌"_cp);
  platform::posix::term::Flush();
  const std::string sent = Output();
  EXPECT_NE(sent.find("f\xfcr"), std::string::npos) << "no Latin-1 umlaut";
  // In the set (ESC ( 0) from before "lqk" on; xterm has no solid block,
  // the checkerboard stands in.
  const size_t frame = sent.find("lqk");
  ASSERT_NE(frame, std::string::npos) << testing::PrintToString(sent);
  EXPECT_EQ(sent.substr(sent.rfind("\x1b(", frame), 3), "\x1b(0") << testing::PrintToString(sent);
  const size_t blocks = sent.find("aa", frame);
  ASSERT_NE(blocks, std::string::npos) << testing::PrintToString(sent);
  EXPECT_EQ(sent.substr(sent.rfind("\x1b(", blocks), 3), "\x1b(0") << testing::PrintToString(sent);
  EXPECT_EQ(sent.find("\xe2\x95"), std::string::npos) << "UTF-8 in a Latin-1 locale";
  // Typed in the same locale: the umlaut comes as one Latin-1 byte.
  int keysIn[2];
  ASSERT_EQ(pipe(keysIn), 0);
  platform::posix::keys::SetInputFd(keysIn[0]);
  ASSERT_EQ(write(keysIn[1], "\xfc", 1), 1);
  EXPECT_EQ(platform::ReadKey(), 0x81);  // the code page's ü
  platform::posix::keys::SetInputFd(fileno(in_));
  close(keysIn[0]);
  close(keysIn[1]);
  // The line after the screen (a runtime stop's) comes as UTF-8 and goes
  // out in Latin-1 too.
  platform::posix::term::Finish("Ende f\u00fcr \u2557");
  EXPECT_EQ(AfterAlternateScreen(), "+-+ f\xfcr ##\nEnde f\xfcr +\n");
  posixtest::LeaveLatin1Locale();
}

TEST_F(Renderer, SmallTerminalGetsANoticeInsteadOfTheScreen) {
  Start("xterm", "20");
  WriteAt(1, 1, "Zeile eins"_cp);
  platform::posix::term::Flush();
  const std::string sent = Output();
  EXPECT_NE(sent.find("too small"), std::string::npos);
  EXPECT_EQ(sent.find("Zeile eins"), std::string::npos);
}

// Keys must not act unseen behind the notice: each one rings the bell.
TEST_F(Renderer, SmallTerminalRefusesEachKeyWithTheBell) {
  Start("xterm", "20");
  platform::posix::term::Flush();
  int keysIn[2];
  ASSERT_EQ(pipe(keysIn), 0);
  platform::posix::keys::SetInputFd(keysIn[0]);
  const std::string typed = "s\x1bs\x1b[21~";  // S, Alt-S, F10
  ASSERT_EQ(write(keysIn[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  const long before = Sent();
  EXPECT_FALSE(platform::KeyPressedWithin(50));
  const std::string sent = Output().substr(static_cast<size_t>(before));
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\a'), 3);
  platform::posix::keys::SetInputFd(fileno(in_));
  close(keysIn[0]);
  close(keysIn[1]);
}

TEST_F(Renderer, HiddenCursorIsSwitchedOffOnceAndNotFollowed) {
  Start("xterm");
  DrawPanel();
  platform::posix::term::Flush();
  platform::posix::term::SetCursorVisible(false);
  platform::posix::term::Flush();
  const long hidden = Sent();
  EXPECT_NE(Output().find("\x1b[?25l"), std::string::npos);
  for (int16_t column = 1; column < 60; ++column) {
    ts::Goto(column, 22);  // the cursor wanders while hidden
    platform::posix::term::Flush();
  }
  EXPECT_EQ(Sent(), hidden);
}

TEST_F(Renderer, DelayBringsTheScreenUpToDateFirst) {
  Start("xterm");
  WriteAt(1, 1, "vor der Pause"_cp);
  platform::DelayMs(1);
  EXPECT_NE(Output().find("vor der Pause"), std::string::npos);
}

TEST_F(Renderer, ToneWithoutSpeakerIsOneBell) {
  if (std::filesystem::exists("/dev/input")) GTEST_SKIP() << "a real speaker may answer here";
  Start("xterm");
  platform::posix::term::Flush();
  const long before = Sent();
  platform::SpeakerOn(2000);
  platform::SpeakerOn(1000);  // still the same tone: no second bell
  platform::SpeakerOff();
  platform::SpeakerOn(2000);
  platform::SpeakerOff();
  const std::string sent = Output().substr(static_cast<size_t>(before));
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\a'), 2);
}

TEST_F(Renderer, Row25IsShownWhereTheTerminalHasIt) {
  Start("xterm", "25");
  WriteAt(1, 25, "Zeile 25"_cp);
  platform::posix::term::Flush();
  EXPECT_NE(Output().find("Zeile 25"), std::string::npos);
}

TEST_F(Renderer, CursorIsShownAgainAtTheEnd) {
  Start("xterm");
  platform::posix::term::SetCursorVisible(false);
  platform::posix::term::Flush();
  platform::posix::term::Finish(nullptr);
  const std::string sent = Output();
  EXPECT_GT(sent.rfind("\x1b[?25h"), sent.rfind("\x1b[?25l"));
}

struct ShapeCase {
  uint8_t start;
  uint8_t end;
  bool visible;
};

TEST_F(Renderer, CursorShapeShowsOrHidesTheCursor) {
  Start("xterm");
  uint8_t start = 0;
  uint8_t end = 0;
  platform::ReadCursorShape(start, end);
  EXPECT_EQ(start, 6);  // a VGA's underline at start
  EXPECT_EQ(end, 7);
  const ShapeCase cases[] = {{0x20, 0x00, false}, {0x06, 0x07, true}, {0x0F, 0x00, false},
                             {0x00, 0x0F, true},  {0x26, 0x07, false}, {0x07, 0x07, true}};
  for (const ShapeCase& c : cases) {
    platform::SetCursorShape(c.start, c.end);
    platform::posix::term::Flush();
    const std::string sent = Output();
    const bool shown = sent.rfind("\x1b[?25h") != std::string::npos &&
                       (sent.rfind("\x1b[?25l") == std::string::npos || sent.rfind("\x1b[?25h") > sent.rfind("\x1b[?25l"));
    EXPECT_EQ(shown, c.visible) << int(c.start) << "," << int(c.end);
    platform::ReadCursorShape(start, end);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
  platform::SetCursorShape(6, 7);
}

// A terminal that keeps each write apart (a packet socket): how many writes
// a frame takes, and what a terminal that stops reading gets.
class PacketTerminal : public testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends_), 0);
    const int small = 4096;
    setsockopt(ends_[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    out_ = fdopen(ends_[0], "w");
    in_ = std::fopen("/dev/null", "r");
    ASSERT_NE(out_, nullptr);
    ts::Reset();
    platform::posix::term::SetCursorVisible(false);
    char message[200] = "";
    ASSERT_TRUE(platform::posix::term::StartOn(out_, in_, "xterm", message, sizeof message)) << message;
  }
  void TearDown() override {
    platform::posix::term::Finish(nullptr);
    std::fclose(out_);
    std::fclose(in_);
    close(ends_[1]);
    unsetenv("LINES");
    unsetenv("COLUMNS");
  }
  // The writes that came, each as sent.
  std::vector<std::string> Writes() {
    std::vector<std::string> writes;
    char packet[65536];
    for (ssize_t n; (n = recv(ends_[1], packet, sizeof packet, MSG_DONTWAIT)) > 0;) writes.emplace_back(packet, n);
    return writes;
  }
  int ends_[2] = {-1, -1};
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
};

TEST_F(PacketTerminal, EachFrameIsOneWrite) {
  DrawPanel();
  platform::posix::term::Flush();
  EXPECT_EQ(Writes().size(), 1u) << "the first frame";
  WriteAt(13, 12, "HI"_cp);
  WriteAt(1, 25, "Zeile 25"_cp, 0x70);
  platform::posix::term::SetCursorVisible(true);  // cells, attributes and the cursor at once
  platform::posix::term::Flush();
  const std::vector<std::string> writes = Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_NE(writes[0].find("HI"), std::string::npos);
  EXPECT_NE(writes[0].find("\x1b[?25h"), std::string::npos);
}

// The program goes on drawing while nothing is read: no flush blocks, the
// frames in between are left out, and once the terminal reads again the
// next frame brings it the screen as it is then.
TEST_F(PacketTerminal, TerminalThatStopsReadingMissesFramesNotTheLastScreen) {
  DrawPanel();
  platform::posix::term::Flush();
  char count[8];
  for (int frame = 0; frame < 2000; ++frame) {
    std::snprintf(count, sizeof count, "%05d", frame);
    for (int16_t row = 1; row <= 24; ++row) WriteAt(30, row, lpt::TextView(count, 5));
    platform::posix::term::Flush();  // must not block with the socket full
  }
  for (int16_t row = 1; row <= 24; ++row) WriteAt(30, row, "ENDE!"_cp);
  platform::posix::term::Flush();
  std::vector<std::string> writes = Writes();  // the terminal reads again
  EXPECT_LT(writes.size(), 200u) << "frames were not skipped";
  platform::posix::term::Flush();  // what waited, or the screen as it is now
  platform::posix::term::Flush();
  for (const std::string& write : Writes()) writes.push_back(write);
  std::string all;
  for (const std::string& write : writes) all += write;
  EXPECT_NE(all.find("ENDE!"), std::string::npos) << "the last screen never came";
}

}  // namespace
