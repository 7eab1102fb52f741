// The line parser against lines of every kind: what the logger writes
// (including its clock-step stamps past 999 ms), and the ways a file goes
// bad.
#include "stormstat/lib/dayline.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture.h"

namespace {

using stormstat::Date;
using stormstat::EventLine;
using stormstat::LineKind;
using stormstat::ParseLine;

// Each row gives a line and the fields it must yield. 15:32:07:450 is 15 * 3600 + 32 * 60 + 7 =
// 55,927 s, so millis is 55,927,450, and dividing by 3,600,000 gives the 15.535403 of the hours
// column. In the two rows showing 999, millis comes from the clock field and stays 55,927,999
// although the hours column runs on: 990 + 11 ms makes 55,928,001 ms, which is 15.535556 h, while
// 15.544380 h lies about 32.77 s past 15:32:07.
TEST(DayLineTest, ReadsTheEventsTheLoggerWrites) {
  const struct {
    const char* line;
    Date date;
    uint32_t millis;
    int strength;
  } cases[] = {
      {"1999/07/14 @ 15:32:07:450   15.535403  =  42", {1999, 7, 14}, 55'927'450, 42},
      {"1999/07/14 @ 09:30:00:000    9.500000  =  0", {1999, 7, 14}, 34'200'000, 0},
      {"1999/07/14 @ 00:00:00:000    0.000000  =  127", {1999, 7, 14}, 0, 127},
      {"2000/02/29 @ 23:59:59:999   24.000000  =  5", {2000, 2, 29}, 86'399'999, 5},
      // Stamps that ran past the end of their second: the field shows 999,
      // the hours count the whole stamp (990 + 11 ms and the most there is).
      {"1999/07/14 @ 15:32:07:999   15.535556  =  9", {1999, 7, 14}, 55'927'999, 9},
      {"1999/07/14 @ 15:32:07:999   15.544380  =  9", {1999, 7, 14}, 55'927'999, 9},
  };
  for (const auto& c : cases) {
    EventLine event;
    std::string why;
    // An assertion, not an expectation: the fields of `event` mean something only after an Event
    // result. `why` goes into the failure text, so a refused line shows the parser's own reason.
    ASSERT_EQ(ParseLine(c.line, event, &why), LineKind::Event) << c.line << ": " << why;
    EXPECT_EQ(event.date, c.date) << c.line;
    EXPECT_EQ(event.millis, c.millis) << c.line;
    EXPECT_EQ(event.strength, c.strength) << c.line;
  }
  // The header is a kind of its own, neither an event nor bad. The call also shows that the reason
  // argument may be left out.
  EventLine event;
  EXPECT_EQ(ParseLine(stormstattest::kHeader, event), LineKind::Header);
}

// Most rows spoil one thing in a good line, so the message names that fault alone. Columns count
// from 1. The hours column must fit the clock: 15.535402 is one millionth below the rounded
// 15.535403 and is refused, and for a 999 stamp 15.544381 is one millionth past the highest value
// accepted. `line` is a std::string because one row holds a NUL, which would end a C string early;
// its length of 44 is given for the same reason.
TEST(DayLineTest, SaysWhatIsWrongWithABadLine) {
  const struct {
    std::string line;
    const char* why;
  } cases[] = {
      {"", "empty line"},
      {"1999/07/14 @ 15:32", "line cut short after 18 characters"},
      {"1999/07/14 @ 15:32:07:450   15.535403  =  ", "line cut short after 42 characters"},
      {"1999/07", "line cut short after 7 characters"},
      {"hello", "not an event line: no date YYYY/MM/DD at column 1"},
      {stormstattest::kHeader + "   x", "not an event line: no date YYYY/MM/DD at column 1"},
      {"1999/02/29 @ 15:32:07:450   15.535403  =  42", "no such date 1999/02/29"},
      {"1999/13/01 @ 15:32:07:450   15.535403  =  42", "no such date 1999/13/01"},
      {"1999/07/14 @ 24:00:00:000   24.000000  =  42", "time 24:00:00:000 out of range"},
      {"1999/07/14 @ 15:61:07:450   15.535403  =  42", "time 15:61:07:450 out of range"},
      {"1999/07/14 @ 15.32.07.450   15.535403  =  42", "no time hh:mm:ss:mmm at column 14: \"15.32.07.450\""},
      {"1999/07/14 - 15:32:07:450   15.535403  =  42", "no \" @ \" after the date"},
      {"1999/07/14 @ 15:32:07:450   15.5354x3  =  42", "hours column \" 15.5354x3\" is not a number with 6 decimals"},
      {"1999/07/14 @ 15:32:07:450   16.535403  =  42", "hours column 16.535403 does not match the time 15:32:07:450"},
      {"1999/07/14 @ 15:32:07:450   15.535402  =  42", "hours column 15.535402 does not match the time 15:32:07:450"},
      {"1999/07/14 @ 15:32:07:999   15.544381  =  42", "hours column 15.544381 does not match the time 15:32:07:999"},
      {"1999/07/14 @ 15:32:07:450   15.535403  -  42", "no \"  =  \" before the strength"},
      {"1999/07/14 @ 15:32:07:450   15.535403  =  128", "strength 128 over 127"},
      {"1999/07/14 @ 15:32:07:450   15.535403  =  1270", "strength 1270 over 127"},
      {"1999/07/14 @ 15:32:07:450   15.535403  =  42 ", "text after the strength: \" \""},
      {"1999/07/14 @ 15:32:07:450   15.535403  =  4x", "text after the strength: \"x\""},
      {"1999/07/14 @ 15:32:07:450   15.535403  =  x", "no strength at column 43: \"x\""},
      {"1999/07/14 @ 15:32:07:450   15.535403  =  042", "strength \"042\" with a leading zero"},
      {std::string("1999/07/14 @ 15:32:07:450   15.535403  =  4\0", 44), "binary junk: byte 0x00 in column 44"},
      {"1999/07/14 @ 15:32:07:450 \xE4 15.535403  =  42", "binary junk: byte 0xE4 in column 27"},
      {"1999/07/14 @ 15:32:07:450   15.535403  =  42\r", "binary junk: byte 0x0D in column 45"},
  };
  for (const auto& c : cases) {
    EventLine event;
    std::string why;
    // Expectations here, so that one wrong row does not hide the rows after it. The exact text is
    // compared, which makes any rewording in the parser a change to this table too.
    EXPECT_EQ(ParseLine(c.line, event, &why), LineKind::Bad) << c.line;
    EXPECT_EQ(why, c.why) << c.line;
  }
}

// A file name counts whatever folder stands before it, and its extension in either case. The
// refused names each break one rule: 1900 was no leap year, the extension is GEX, a digit is
// missing, the dot is missing, the month is 13.
TEST(DayLineTest, DatesOfFileNamesAndArguments) {
  Date date;
  EXPECT_TRUE(stormstat::DateOfFileName("/x/Zorodavi/20000229.GEW", date));
  EXPECT_EQ(date, (Date{2000, 2, 29}));
  EXPECT_TRUE(stormstat::DateOfFileName("19990714.gew", date));
  EXPECT_EQ(date, (Date{1999, 7, 14}));
  for (const char* name : {"19000229.GEW", "19990714.GEX", "1999071.GEW", "19990714GEW", "x/19991314.GEW"}) {
    EXPECT_FALSE(stormstat::DateOfFileName(name, date)) << name;
  }
  // Only the form with dashes and two-digit months and days is read, and IsoDate writes that same
  // form back. 2023-02-29 has the right form but is refused as a day that does not exist.
  EXPECT_TRUE(stormstat::ParseIsoDate("2024-02-29", date));
  EXPECT_EQ(stormstat::IsoDate(date), "2024-02-29");
  for (const char* text : {"2023-02-29", "2024/02/29", "2024-2-29", "20240229", ""}) {
    EXPECT_FALSE(stormstat::ParseIsoDate(text, date)) << text;
  }
}

// Day 0 is 1970-01-01. From 28 February to 1 March is 2 days in 2000, a leap year since 400
// divides it, and 1 day in 1900, which 100 divides but 400 does not.
TEST(DayLineTest, DayNumbersRunThroughLeapDaysAndCenturies) {
  EXPECT_EQ(stormstat::DayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(stormstat::DayNumber({2000, 3, 1}) - stormstat::DayNumber({2000, 2, 28}), 2);
  EXPECT_EQ(stormstat::DayNumber({1900, 3, 1}) - stormstat::DayNumber({1900, 2, 28}), 1);
  // Walks 73,475 days one by one, from before 1970, where the numbers are negative (the first is
  // -25,598), past the missing leap days of 1900 and 2100. The round trip must return each n, so
  // no two numbers may share a date. The assertions stop at the first wrong day instead of
  // reporting thousands after it.
  for (int32_t n = stormstat::DayNumber({1899, 12, 1}); n < stormstat::DayNumber({2101, 1, 31}); ++n) {
    const Date date = stormstat::DateOfDayNumber(n);
    ASSERT_TRUE(stormstat::IsValidDate(date)) << n;
    ASSERT_EQ(stormstat::DayNumber(date), n);
  }
}

}  // namespace

namespace {

// The faster path for the logger's own lines must read every line as the
// field-by-field parse does: each column of good lines changed to bytes
// that are and are not what belongs there, and lines cut or lengthened.
TEST(DayLineTest, TheFastPathAgreesWithTheFullParseOnEveryChangedColumn) {
  const std::string goods[] = {
      "1999/07/14 @ 15:32:07:450   15.535403  =  42",
      "2000/02/29 @ 23:59:59:999   24.000000  =  127",
      "1999/07/14 @ 00:00:00:000    0.000000  =  0",
      "2026/10/25 @ 02:05:00:999    2.083611  =  9",
  };
  const char replacements[] = {'0', '1', '2', '4', '5', '6', '9', ' ', '/', ':', '.', '=', '@', 'x', '\0', '\r', '\x7f', '\x80', '\xff'};
  size_t agreed = 0;
  const auto check = [&agreed](const std::string& line) {
    EventLine fast, full;
    const LineKind fastKind = ParseLine(line, fast);
    const LineKind fullKind = stormstat::ParseLineByFields(line, full);
    ASSERT_EQ(fastKind, fullKind) << '"' << line << '"';
    if (fastKind == LineKind::Event) {
      EXPECT_EQ(fast.date, full.date) << line;
      EXPECT_EQ(fast.millis, full.millis) << line;
      EXPECT_EQ(fast.strength, full.strength) << line;
    }
    // Of a known date: only what the full parse reads as an event of it.
    uint32_t millis = 0;
    int strength = 0;
    for (const char* date : {"1999/07/14", "2000/02/29", "2026/10/25"}) {
      const bool taken = stormstat::ParseEventOfDate(line, date, millis, strength);
      // The same in a run of lines, with either line end, ahead of a line
      // it must not take: each line as the splitter hands it on (one CR
      // before the LF taken off). The line it must not take short or long:
      // a line near the end of the bytes is read another way than one
      // with a line's length after it.
      for (const char* end : {"\n", "\r\n"}) {
        for (const std::string& last : {std::string("x\n"), std::string(60, 'x') + "\n"}) {
          if (line.find('\n') != std::string::npos) continue;
          const std::string run = line + end + line + end + last;
          const std::string handed = std::string(end) == "\n" && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
          uint32_t handedMillis = 0;
          int handedStrength = 0;
          const bool handedTaken = stormstat::ParseEventOfDate(handed, date, handedMillis, handedStrength);
          EventLine events[3];
          size_t bytes = 0;
          const size_t count = stormstat::ParseEventsOfDate(run.data(), run.size(), date, Date{}, events, 3, bytes);
          ASSERT_EQ(count, handedTaken ? 2u : 0u) << line;
          EXPECT_EQ(bytes, handedTaken ? run.size() - last.size() : 0u) << line;
          if (handedTaken) {
            EXPECT_EQ(events[0].millis, handedMillis) << line;
            EXPECT_EQ(events[1].millis, handedMillis) << line;
            EXPECT_EQ(events[1].strength, handedStrength) << line;
          }
        }
      }
      if (taken) {
        ASSERT_EQ(fullKind, LineKind::Event) << line;
        EXPECT_EQ(stormstat::SlashDate(full.date), date) << line;
        EXPECT_EQ(millis, full.millis) << line;
        EXPECT_EQ(strength, full.strength) << line;
      } else {
        EXPECT_FALSE(fullKind == LineKind::Event && stormstat::SlashDate(full.date) == date) << line;
      }
    }
    ++agreed;
  };
  for (const std::string& good : goods) {
    for (size_t at = 0; at < good.size(); ++at) {
      for (const char c : replacements) {
        std::string line = good;
        line[at] = c;
        check(line);
      }
      check(good.substr(0, at));
    }
    for (const char* tail : {"0", "7", " ", "00"}) check(good + tail);
  }
  // Times out of range whose hours agree with them: only the range tells.
  for (const char* line : {"1999/07/14 @ 00:60:00:000    1.000000  =  42", "1999/07/14 @ 23:59:60:000   24.000000  =  1",
                           "1999/07/14 @ 24:00:00:000   24.000000  =  7",
                           "1999/07/14 @ 09:59:60:000   10.000000  =  7"}) {
    check(line);
  }
  EXPECT_GT(agreed, 4u * 44 * 16);
}

}  // namespace
