// Bytes into lines and lines into events: the same lines wherever a read
// (or the live view's next look at a growing file) cuts the bytes, and what
// is reported for lines that are too long.
#include "stormstat/lib/dayfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using stormstat::kMaxLineLength;
using stormstat::LineSplitter;

// The lines of `bytes` fed in pieces of `piece` bytes; an open line last,
// marked.
std::vector<std::string> Split(const std::string& bytes, size_t piece) {
  LineSplitter splitter;
  std::vector<std::string> lines;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    splitter.Feed(bytes.data() + at, std::min(piece, bytes.size() - at), [&](std::string_view line, bool tooLong) {
      lines.push_back(std::string(line.substr(0, 8)) + "|" + std::to_string(line.size()) + (tooLong ? " long" : ""));
      return true;
    });
  }
  if (splitter.HasOpenLine()) lines.push_back("open " + std::string(splitter.OpenLine()));
  return lines;
}

TEST(LineSplitterTest, TheSameLinesWhereverTheBytesAreCut) {
  const std::string longest(kMaxLineLength, 'x');
  const std::string bytes = "Datum\r\nLF only\n\r\n" + longest + "\r\n" + longest + "y\r\n" +
                            std::string(3 * kMaxLineLength, 'z') + "\nafter\r\nhalf";
  const std::vector<std::string> expected = {"Datum|5",          "LF only|7",     "|0",      "xxxxxxxx|1024",
                                             "xxxxxxxx|1024 long", "zzzzzzzz|1024 long", "after|5", "open half"};
  for (const size_t piece : {bytes.size(), size_t{1}, size_t{2}, size_t{7}, kMaxLineLength, kMaxLineLength + 1}) {
    EXPECT_EQ(Split(bytes, piece), expected) << "pieces of " << piece;
  }
}

TEST(DayFileCheckerTest, ALongLineOfJunkIsJunk) {
  std::ostringstream messages;
  stormstat::Diagnostics diagnostics(messages);
  const stormstat::Date date{2000, 2, 29};
  uint64_t events = 0;
  stormstat::DayFileChecker checker("f.GEW", &date, diagnostics, [&](const stormstat::EventLine&) { ++events; });
  // A crash leaves a block of NULs where the last lines were.
  checker.Line(std::string(kMaxLineLength, '\0'), true);
  checker.Line(std::string(kMaxLineLength, '7'), true);
  checker.Line(stormstattest::Line(2000, 2, 29, 12, 0, 0, 0, 5), false);
  EXPECT_EQ(messages.str(),
            "stormstat: f.GEW:1: binary junk: byte 0x00 in column 1\n"
            "stormstat: f.GEW:2: line too long (over 1024 characters)\n");
  EXPECT_EQ(events, 1u);
  EXPECT_EQ(diagnostics.ExitCode(), 1);
}

// What a station's files go through: converted to CR LF twice, a byte
// order mark from an editor, a crash's NULs (short and over a line long)
// with the logger writing on after them. Every event is read, the file
// gets one note, and a NUL run with no line after it is still junk.
TEST(DayFileCheckerTest, ToleratesDoubleCrsAByteOrderMarkAndACrashsNuls) {
  stormstattest::TempFolder folder;
  using stormstattest::Line;
  const std::string path = folder.Write(
      "20000229.GEW", "\xEF\xBB\xBF" + std::string(stormstattest::kHeader) + "\r\r\n" +  // 1
                          Line(2000, 2, 29, 1, 0, 0, 0, 1) + "\r\r\n" +                  // 2
                          Line(2000, 2, 29, 2, 0, 0, 0, 2) + "\r\n" +                    // 3
                          std::string(17, '\0') + Line(2000, 2, 29, 3, 0, 0, 0, 3) + "\r\n" +      // 4
                          std::string(5000, '\0') + Line(2000, 2, 29, 4, 0, 0, 0, 4) + "\r\r\n" +  // 5
                          std::string(40, '\0') + "\r\n" +                                         // 6
                          "15:3" + std::string(9, '\0') + "x" + "\r\n" +                           // 7
                          Line(2000, 2, 29, 5, 0, 0, 0, 5) + "\r\r\n");                  // 8
  for (const size_t piece : {size_t{1} << 20, size_t{3}, kMaxLineLength}) {
    std::ostringstream messages;
    stormstat::Diagnostics diagnostics(messages);
    const stormstat::Date date{2000, 2, 29};
    std::vector<int> strengths;
    stormstat::DayFileChecker checker(path, &date, diagnostics,
                                      [&](const stormstat::EventLine& e) { strengths.push_back(e.strength); });
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LineSplitter splitter;
    for (size_t at = 0; at < bytes.size(); at += piece) {
      splitter.Feed(bytes.data() + at, std::min(piece, bytes.size() - at), [&](std::string_view line, bool tooLong) {
        checker.Line(line, tooLong, &splitter);
        return true;
      });
    }
    checker.End(splitter);
    EXPECT_EQ(strengths, (std::vector<int>{1, 2, 3, 4, 5})) << "pieces of " << piece;
    EXPECT_EQ(messages.str(), "stormstat: " + path + ":6: binary junk: byte 0x00 in column 1\nstormstat: " + path +
                                  ":7: binary junk: byte 0x00 in column 5\n"
                                  "stormstat: " +
                                  path +
                                  ": read in spite of a UTF-8 byte order mark before the header; 4 lines ending "
                                  "in CR CR LF; 2 runs of NULs (a crash?) before line 4 and later ones\n")
        << "pieces of " << piece;
  }
}

// What the file reader gives (runs of the logger's lines taken straight
// from its read blocks) against the same bytes fed a byte at a time through
// the splitter and the checker line by line: the same events in the same
// order and the same messages, for a file over a read block long with
// lines the fast way must leave alone, some of them where a block ends.
TEST(DayFileCheckerTest, TheFileReaderAgreesWithTheLineByLineChecks) {
  using stormstattest::Line;
  const stormstat::Date date{2000, 2, 29};
  std::string bytes = std::string(stormstattest::kHeader) + "\r\n";
  const std::vector<std::string> odd = {
      Line(2000, 2, 28, 1, 0, 0, 0, 9),         // another date
      Line(2000, 2, 29, 1, 0, 0, 0, 128),       // strength over 127
      Line(2000, 2, 29, 1, 0, 0, 0, 7) + "\r",  // CR CR LF
      Line(2000, 2, 29, 1, 0, 0, 0, 7) + " ",   // text after the strength
      std::string(10, '\0') + Line(2000, 2, 29, 1, 0, 0, 0, 3),  // a crash's NULs
      "",
      std::string(2000, 'x'),
      Line(2000, 2, 29, 1, 0, 0, 0, 1).substr(0, 30),
      stormstattest::kHeader};
  for (int i = 0; bytes.size() < (size_t{5} << 20) / 2; ++i) {
    // Now and then an odd line, and LF alone as a Unix tool leaves it.
    if (i % 997 == 0) bytes += odd[static_cast<size_t>(i / 997) % odd.size()] + "\r\n";
    bytes += Line(date, static_cast<uint32_t>(i) * 1'361u % stormstat::kMillisPerDay, i % 128) + (i % 5 == 0 ? "\n" : "\r\n");
  }
  bytes += Line(2000, 2, 29, 23, 0, 0, 0, 1).substr(0, 20);  // cut off
  stormstattest::TempFolder folder;
  const std::string path = folder.Write("20000229.GEW", bytes);

  const auto read = [&](bool byFile) {
    std::ostringstream messages;
    stormstat::Diagnostics diagnostics(messages);
    std::vector<std::pair<uint32_t, int>> events;
    stormstat::DayFileChecker checker(path, &date, diagnostics, [&](const stormstat::EventLine& e) {
      events.emplace_back(e.millis, e.strength);
    });
    if (byFile) {
      int error = 0;
      EXPECT_TRUE(stormstat::ReadDayFile(path, checker, error));
    } else {
      LineSplitter splitter;
      for (const char& byte : bytes) {
        splitter.Feed(&byte, 1, [&](std::string_view line, bool tooLong) {
          checker.Line(line, tooLong, &splitter);
          return true;
        });
      }
      checker.End(splitter);
    }
    return std::make_pair(events, messages.str());
  };
  const auto byFile = read(true), byLine = read(false);
  EXPECT_GT(byFile.first.size(), 50'000u);
  EXPECT_EQ(byFile.first, byLine.first);
  EXPECT_EQ(byFile.second, byLine.second);
  EXPECT_NE(byFile.second.find("runs of NULs"), std::string::npos) << byFile.second;
}

}  // namespace
