// The whole batch run on a fixture folder: a storm day with bad lines and
// lines out of order, its next day across midnight without a header and
// with LF line ends, a leap day, an empty file. Every figure below is
// worked out by hand from the lines written here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <tuple>
#include <sstream>
#include <string>

#include "fixture.h"
#include "stormstat/lib/daystats.h"
#include "stormstat/front/options.h"
#include "stormstat/lib/report.h"
#include "stormstat/front/run.h"
#include "stormstat/lib/runlog.h"

namespace {

using stormstattest::kHeader;
using stormstattest::Line;
using stormstattest::TempFolder;

using stormstattest::CrLf;

// Lines 1..12 of 19990714.GEW; six events, five bad lines.
void WriteFixture(const TempFolder& folder) {
  folder.Write("19990714.GEW",
               CrLf(kHeader) +                                          // 1
                   CrLf(Line(1999, 7, 14, 15, 32, 7, 450, 42)) +        // 2
                   CrLf(Line(1999, 7, 14, 15, 32, 7, 461, 7)) +         // 3
                   CrLf(Line(1999, 7, 14, 15, 40, 0, 0, 0)) +           // 4
                   CrLf("1999/07/14 @ 15:45:00:000   15.750000  =  128") +  // 5
                   CrLf(kHeader) +                                      // 6
                   CrLf(Line(1999, 7, 14, 16, 20, 0, 0, 127)) +         // 7
                   CrLf(Line(1999, 7, 15, 0, 0, 1, 0, 3)) +             // 8
                   CrLf("1999/07/14 @ 16:00:0") +                       // 9
                   CrLf(Line(1999, 7, 14, 15, 35, 0, 0, 10)) +          // 10: out of order
                   CrLf(std::string("\x00\x01\x7f junk", 8)) +          // 11
                   CrLf(Line(1999, 7, 14, 23, 59, 59, 990, 100)));      // 12
  // Across midnight, as a Unix tool leaves it: LF alone, no header, and
  // a last line cut off before its line end.
  folder.Write("19990715.GEW", Line(1999, 7, 15, 0, 0, 0, 0, 1) + "\n" + Line(1999, 7, 15, 0, 0, 0, 11, 2) + "\n" +
                                   Line(1999, 7, 15, 0, 5, 0, 0, 12));
  folder.Write("20000229.GEW", CrLf(kHeader) + CrLf(Line(2000, 2, 29, 12, 0, 0, 0, 127)) +
                                   CrLf(Line(2000, 2, 29, 12, 0, 30, 0, 0)));
  folder.Write("20000301.GEW", "");
  folder.Write("notes.txt", "not a day file\n");
}

struct RunResult {
  int code;
  std::string out, err;
};

RunResult RunWith(std::vector<std::string> arguments) {
  stormstat::Options options;
  std::string error;
  EXPECT_TRUE(stormstat::ParseOptions(arguments, options, error)) << error;
  std::ostringstream out, err;
  const int code = stormstat::RunReport(options, out, err);
  return {code, out.str(), err.str()};
}

std::string BadLines(const TempFolder& folder) {
  const std::string day = "stormstat: " + folder / "19990714.GEW";
  const std::string headless = "stormstat: " + folder / "19990715.GEW";
  return day + ":5: strength 128 over 127\n" + day + ":6: header line in the middle of the file\n" + day +
         ":8: date 1999/07/15 is not the file's date 1999/07/14\n" + day +
         ":9: line cut short after 20 characters\n" + day + ":11: binary junk: byte 0x00 in column 1\n" +
         headless + ": no header line: read as events only\n" + headless +
         ":3: last line has no line end (cut off?)\n" + "stormstat: " + folder / "20000301.GEW" +
         ": empty file (0 bytes): no header, no events\n";
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Spaces(size_t n) { return std::string(n, ' '); }

std::string Repeated(const char* glyph, size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += glyph;
  return text;
}

// The fixture's four files span 232 days: a row each, the days between
// without a file said as such, never as quiet days of zeros.
TEST(ReportTest, TableOfTheFixtureDays) {
  TempFolder folder;
  WriteFixture(folder);
  const RunResult run = RunWith({folder.Path()});
  const std::vector<std::string> lines = LinesOf(run.out);
  // Three heading lines, 1999-07-14..31 is 18 days, August to December
  // 153, then 31 + 29 + 1; the total and its count of days.
  ASSERT_EQ(lines.size(), 3u + 232 + 2) << run.out;
  // 07-14: strengths 42 7 0 127 10 100, mean 286/6; 15:32-15:41 holds
  // 15:32 (2), 15:35 and 15:40: the busiest hour of all, 4 events, sets
  // the scale, so the two events of 07-15 and 02-29 are half a block.
  // Total: 416/10.
  EXPECT_EQ(lines[0], "events per hour: the day rows on one scale, █ = 4; the total on its own");
  EXPECT_EQ(lines[1], "                                  strength busiest 10 min events per hour");
  EXPECT_EQ(lines[2], "date         events first  last  max  mean start count 0     6     12    18");
  EXPECT_EQ(lines[3], "1999-07-14        6 15:32 23:59  127  47.7 15:32     4                █▂      ▂");
  EXPECT_EQ(lines[4], "1999-07-15        2 00:00 00:00    2   1.5 00:00     2 ▄" + Spaces(23));
  EXPECT_EQ(lines[5], "1999-07-16 no file");
  EXPECT_EQ(lines[3 + 230], "2000-02-29        2 12:00 12:00  127  63.5 12:00     2 " + Spaces(12) + "▄" + Spaces(11));
  EXPECT_EQ(lines[3 + 231], "2000-03-01        0     -     -    -     -     -     - " + Spaces(24));
  EXPECT_EQ(lines[3 + 232], "232 days         10              127  41.6             ▄           ▄  █▂      ▂");
  EXPECT_EQ(lines[3 + 233], "4 days with a file, 228 with no file");
  // Every day once, in order, the 29th of February 2000 among them.
  int32_t day = stormstat::DayNumber({1999, 7, 14});
  size_t withoutFile = 0;
  for (size_t i = 3; i < 3 + 232; ++i, ++day) {
    EXPECT_EQ(lines[i].substr(0, 10), stormstat::IsoDate(stormstat::DateOfDayNumber(day))) << i;
    withoutFile += lines[i].substr(10) == " no file";
  }
  EXPECT_EQ(withoutFile, 228u);
  EXPECT_EQ(run.err, BadLines(folder) + "stormstat: 232 days from 1999-07-14 to 2000-03-01: --by month gives a row a month\n");
  EXPECT_EQ(run.code, 1);
}

TEST(ReportTest, FromAndToLimitTheDays) {
  TempFolder folder;
  WriteFixture(folder);
  const RunResult run = RunWith({"--from", "1999-07-16", "--to=2000-02-29", folder.Path()});
  const std::vector<std::string> lines = LinesOf(run.out);
  ASSERT_EQ(lines.size(), 3u + 229 + 2) << run.out;
  // Only 02-29's two events are left: they are the scale.
  EXPECT_EQ(lines[0], "events per hour: the day rows on one scale, █ = 2; the total on its own");
  EXPECT_EQ(lines[3], "1999-07-16 no file");
  EXPECT_EQ(lines[3 + 228], "2000-02-29        2 12:00 12:00  127  63.5 12:00     2 " + Spaces(12) + "█" + Spaces(11));
  EXPECT_EQ(lines[3 + 229], "229 days          2              127  63.5 " + Spaces(12) + Spaces(12) + "█" + Spaces(11));
  EXPECT_EQ(lines[3 + 230], "1 day with a file, 228 with no file");
  EXPECT_EQ(run.err, "stormstat: 229 days from 1999-07-16 to 2000-02-29: --by month gives a row a month\n");
  EXPECT_EQ(run.code, 0);
}

// A week of July with the logger's run log, every row counted by hand (in
// UTC): the run from the 12th crashed after its line of 08:00 on the 16th,
// a run 12:30-18:00 on the 17th, none on the 18th, the 19th all day.
TEST(ReportTest, AWeekWithTheRunLogSaysWhatEachDayWas) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  const auto day = [](std::initializer_list<std::string> lines) {
    std::string text = CrLf(kHeader);
    for (const std::string& line : lines) text += CrLf(line);
    return text;
  };
  folder.Write("20260713.GEW", day({Line(2026, 7, 13, 10, 0, 0, 0, 30), Line(2026, 7, 13, 10, 5, 0, 0, 90)}));
  folder.Write("20260714.GEW",
               day({Line(2026, 7, 14, 14, 0, 0, 0, 10), Line(2026, 7, 14, 14, 1, 0, 0, 20),
                        Line(2026, 7, 14, 14, 2, 0, 0, 30), Line(2026, 7, 14, 14, 3, 0, 0, 40),
                        Line(2026, 7, 14, 14, 20, 0, 0, 50), Line(2026, 7, 14, 14, 30, 0, 0, 60),
                        Line(2026, 7, 14, 14, 40, 0, 0, 70), Line(2026, 7, 14, 14, 50, 0, 0, 80)}));
  // 09:15 is outside the run (a logger without a run log, or lost lines):
  // the file says that hour was recorded.
  folder.Write("20260717.GEW", day({Line(2026, 7, 17, 9, 15, 0, 0, 5), Line(2026, 7, 17, 13, 0, 0, 0, 100),
                                        Line(2026, 7, 17, 13, 1, 0, 0, 110), Line(2026, 7, 17, 13, 30, 0, 0, 121)}));
  folder.Write("20260719.GEW", day({}));
  folder.Write("stormlog.runs",
               "2026-07-12T23:00:00+00:00 start LPT1 378h ppdev\n"
               "2026-07-16T07:00:00+00:00 running LPT1 378h\n"
               "2026-07-16T08:00:00+00:00 running LPT1 378h\n"
               "2026-07-17T12:30:00+00:00 start LPT1 378h ppdev\n"
               "2026-07-17T18:00:00+00:00 end LPT1 378h F10\n"
               "2026-07-19T00:00:00+00:00 start LPT1 378h ppdev\n"
               "2026-07-20T00:00:00+00:00 end LPT1 378h signal TERM\n");
  const RunResult run = RunWith({folder.Path()});
  const std::string missed = "░";
  EXPECT_EQ(run.out,
            "events per hour: the day rows on one scale, █ = 8; the total on its own\n"
            "░ not recorded                    strength busiest 10 min events per hour\n"
            "date         events first  last  max  mean start count 0     6     12    18\n"
            // Rows with a file inside a run all day: as without a run log.
            "2026-07-13        2 10:00 10:05   90  60.0 10:00     2 " + Spaces(10) + "▂" + Spaces(13) + "\n" +
            "2026-07-14        8 14:00 14:50   80  45.0 14:00     4 " + Spaces(14) + "█" + Spaces(9) + "\n" +
            "2026-07-15 quiet\n"
            // Up to the crash's last line, 08:00.
            "2026-07-16 partly recorded, hours 00-08" + Spaces(55 - 39) + Spaces(8) + Repeated("░", 16) + "\n" +
            // In the run 12:30-18:00 and at 09:15 with its event.
            "2026-07-17        4 09:15 13:30  121  84.0 13:00     2 " + Repeated("░", 9) + "▁" + Repeated("░", 2) +
            " ▃" + Spaces(4) + Repeated("░", 6) + "\n" +
            "2026-07-18 not recorded" + Spaces(55 - 23) + Repeated("░", 24) + "\n" +
            "2026-07-19        0     -     -    -     -     -     - " + Spaces(24) + "\n" +
            // 120 + 360 + 336 = 816 over 14 events.
            "7 days           14              121  58.3 " + Spaces(12) + Spaces(9) + "▁▂  ▃█" + Spaces(9) + "\n" +
            "6 days recorded (2 partly), 3 quiet, 1 not recorded\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.code, 0);

  // --from and --to past the files: days outside every run at either end.
  const RunResult wider = RunWith({"--from", "2026-07-12", "--to", "2026-07-20", folder.Path()});
  const std::vector<std::string> lines = LinesOf(wider.out);
  ASSERT_EQ(lines.size(), 3u + 9 + 2) << wider.out;
  EXPECT_EQ(lines[3], "2026-07-12 partly recorded, hours 23-24" + Spaces(16) + Repeated("░", 23) + " ");
  EXPECT_EQ(lines[11], "2026-07-20 not recorded" + Spaces(55 - 23) + Repeated("░", 24));
  EXPECT_EQ(lines[13], "7 days recorded (3 partly), 4 quiet, 2 not recorded");
}

// Today's hours still to come are neither recorded nor missed; a run whose
// last line is within the hour is still running. A day wholly to come (a
// file dated later would stretch the span) is no quiet day.
TEST(ReportTest, TodaysHoursToComeAreNotMissed) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  folder.Write("stormlog.runs",
               "2026-07-18T20:00:00+00:00 start LPT1 378h ppdev\n"
               "2026-07-19T13:50:00+00:00 running LPT1 378h\n");
  const stormstat::DayRange span{{2026, 7, 18}, {2026, 7, 20}};
  const stormstat::TrueMillis at1430 = (int64_t{stormstat::DayNumber({2026, 7, 19})} * 24 + 14) * 3'600'000 + 1'800'000;
  const struct {
    stormstat::TrueMillis now;
    std::string today, count;
  } cases[] = {
      {at1430, "2026-07-19 quiet", "2 days recorded (1 partly), 2 quiet, 1 not recorded"},
      // 16:00, over two hours after its last line: it ended at 13:50.
      {at1430 + 5'400'000, "2026-07-19 partly recorded, hours 00-14" + Spaces(16) + Spaces(14) + "░░" + Spaces(8),
       "2 days recorded (2 partly), 2 quiet, 1 not recorded"},
  };
  for (const auto& c : cases) {
    std::ostringstream messages;
    stormstat::Diagnostics diagnostics(messages);
    stormstat::RunLog log;
    log.ReadFolder(folder.Path(), diagnostics);
    log.TakeOpenRunTo(c.now);
    std::ostringstream out;
    stormstat::DayTable table(out, &log, c.now);
    table.Write(&span);
    const std::vector<std::string> lines = LinesOf(out.str());
    ASSERT_EQ(lines.size(), 2u + 3 + 2) << out.str();
    EXPECT_EQ(lines[2], "2026-07-18 partly recorded, hours 20-24" + Spaces(16) + Repeated("░", 20) + "    ");
    EXPECT_EQ(lines[3], c.today);
    EXPECT_EQ(lines[4], "2026-07-20 not recorded");
    EXPECT_EQ(lines[6], c.count);
  }
}

// Files named one by one are the days asked for: no rows for the days
// between, which no folder was given for; with both ends given, the span.
TEST(ReportTest, FilesNamedOneByOneGiveTheirOwnDays) {
  TempFolder folder;
  WriteFixture(folder);
  RunResult run = RunWith({folder / "20000229.GEW", folder / "19990715.GEW"});
  std::vector<std::string> lines = LinesOf(run.out);
  ASSERT_EQ(lines.size(), 3u + 2 + 2) << run.out;
  EXPECT_EQ(lines[3].substr(0, 19), "1999-07-15        2");
  EXPECT_EQ(lines[4].substr(0, 19), "2000-02-29        2");
  EXPECT_EQ(lines[5].substr(0, 19), "2 days            4");
  EXPECT_EQ(lines[6], "2 days with a file, 0 with no file");
  EXPECT_NE(run.err.find("230 days from 1999-07-15 to 2000-02-29: --by month"), std::string::npos) << run.err;

  run = RunWith({"--from", "2000-02-28", "--to", "2000-03-01", folder / "20000229.GEW"});
  lines = LinesOf(run.out);
  ASSERT_EQ(lines.size(), 3u + 3 + 2) << run.out;
  EXPECT_EQ(lines[3], "2000-02-28 no file");
  EXPECT_EQ(lines[5], "2000-03-01 no file");
  EXPECT_EQ(lines[7], "1 day with a file, 2 with no file");
}

TEST(ReportTest, NoDaysInTheRangeSaysWhichDaysWereAskedFor) {
  TempFolder folder;
  WriteFixture(folder);
  const RunResult run = RunWith({"--from", "2030-01-01", folder.Path()});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "stormstat: no day files from 2030-01-01 in " + folder.Path() + "\n");
  EXPECT_EQ(run.code, 0);
}

TEST(ReportTest, OneDayHasNoTotalRowAndCleanFilesExitZero) {
  TempFolder folder;
  WriteFixture(folder);
  const RunResult run = RunWith({folder / "20000229.GEW"});
  EXPECT_EQ(run.out.find("days"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("2000-02-29        2 "), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.code, 0);
}

TEST(ReportTest, DayViewHourByHourWithEpisodes) {
  TempFolder folder;
  WriteFixture(folder);
  const RunResult run = RunWith({"--day", "1999-07-14", folder.Path()});
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "1999-07-14: 6 events, strength max 127, mean 47.7");
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  ASSERT_EQ(rows.size(), 1u + 1 + 24 + 1 + 1 + 1 + 3) << run.out;
  // Headings right-aligned over their columns.
  EXPECT_EQ(rows[1], "hour  events" + std::string(56, ' ') + "max");
  // The busiest hour has the whole bar, a quarter of it a quarter.
  EXPECT_EQ(rows[2 + 15], "15         4  " + [] {
    std::string bar;
    for (int i = 0; i < 52; ++i) bar += "█";
    return bar;
  }() + "   42");
  EXPECT_EQ(rows[2 + 16], "16         1  █████████████" + std::string(39, ' ') + "  127");
  EXPECT_EQ(rows[2 + 14], "14         0") << "no blanks after the count of a quiet hour";
  // 15:40:00 to 16:20:00 is a gap of 40 minutes: a new episode.
  EXPECT_EQ(rows[27], "storm episodes (no gap over 30 minutes):");
  EXPECT_EQ(rows[29], "15:32:07  15:40:00         4         2");
  EXPECT_EQ(rows[30], "16:20:00  16:20:00         1         1");
  EXPECT_EQ(rows[31], "23:59:59  23:59:59         1         1");
  EXPECT_EQ(run.code, 1);
}

TEST(ReportTest, DayViewOfADayWithoutFile) {
  TempFolder folder;
  WriteFixture(folder);
  const std::vector<std::vector<std::string>> outputsOfTheDay = {{}, {"--csv"}, {"--svg=-"}, {"--storms"}};
  for (const std::vector<std::string>& outputs : outputsOfTheDay) {
    std::vector<std::string> arguments = outputs;
    arguments.insert(arguments.end(), {"--day", "2001-01-01", folder.Path()});
    const RunResult run = RunWith(arguments);
    const std::string output = outputs.empty() ? "--day" : outputs.front();
    EXPECT_EQ(run.out, "") << output;
    EXPECT_EQ(run.err, "stormstat: no day file for 2001-01-01 in " + folder.Path() + "\n") << output;
    EXPECT_EQ(run.code, 1) << output;
  }
}

TEST(ReportTest, UnreadableFilesAndFoldersAreExitCodeTwo) {
  TempFolder folder;
  WriteFixture(folder);
  const RunResult run = RunWith({folder / "missing", folder / "20000229.GEW"});
  EXPECT_EQ(run.err, "stormstat: " + folder / "missing" + ": No such file or directory\n");
  EXPECT_NE(run.out.find("2000-02-29        2 "), std::string::npos) << "the other file is still read";
  EXPECT_EQ(run.code, 2);
}

// A file named on the command line that has no date in its name and no
// event to date it by is a bad argument, not a success with nothing read.
TEST(ReportTest, AFileThatIsNoDayFileIsExitCodeTwo) {
  TempFolder folder;
  WriteFixture(folder);
  const RunResult run = RunWith({folder / "notes.txt"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "stormstat: " + folder / "notes.txt" + ": not a day file: no date in its name and no event line\n");
  EXPECT_EQ(run.code, 2);
}

// Day files that cannot be read (ones that root cannot read either: a
// folder of the name, which fails on reading, and a link to nowhere, which
// fails on opening) are reported and said as not read, not shown as quiet
// days or as days without a file.
TEST(ReportTest, AnUnreadableDayIsNoQuietDay) {
  TempFolder folder;
  WriteFixture(folder);
  std::filesystem::create_directory(folder / "20000302.GEW");
  std::filesystem::create_symlink(folder / "gone", folder / "20000303.GEW");
  const std::string unreadable = "stormstat: " + folder / "20000302.GEW" + ": Is a directory\n";
  RunResult run = RunWith({"--from", "2000-02-29", folder.Path()});
  EXPECT_NE(run.out.find("\n2000-03-02 file not read\n2000-03-03 file not read\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n4 days            2 "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n2 days with a file, 0 with no file, 2 not read\n"), std::string::npos) << run.out;
  const std::string empty = "stormstat: " + folder / "20000301.GEW" + ": empty file (0 bytes): no header, no events\n";
  EXPECT_EQ(run.err, empty + unreadable + "stormstat: " + folder / "20000303.GEW" + ": a link to " + folder / "gone" +
                         ", which is missing: not read\n");
  EXPECT_EQ(run.code, 2);

  run = RunWith({"--day", "2000-03-02", folder.Path()});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, unreadable);
  EXPECT_EQ(run.code, 2);
}

// Years of busy days run past ten million events: the total row still fits
// in 79 columns, under the same headings as the rows, and so does a day
// recorded in too many pieces to list.
TEST(ReportTest, TheTableFitsUnder80ColumnsWithATotalOfEightDigits) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  std::string runs;
  for (int hour = 0; hour < 24; hour += 2) {
    runs += "2024-07-16T" + std::string(hour < 10 ? "0" : "") + std::to_string(hour) + ":10:00Z start LPT1 378h ppdev\n";
    runs += "2024-07-16T" + std::string(hour < 10 ? "0" : "") + std::to_string(hour) + ":20:00Z end LPT1 378h F10\n";
  }
  folder.Write("stormlog.runs", runs);
  std::ostringstream messages;
  stormstat::Diagnostics diagnostics(messages);
  stormstat::RunLog log;
  log.ReadFolder(folder.Path(), diagnostics);
  stormstat::DayStats busy;
  for (uint32_t i = 0; i < 5'000'001; ++i) busy.Add(i * 17 % stormstat::kMillisPerDay, 127);
  std::ostringstream out;
  stormstat::DayTable table(out, &log);
  table.Add({2024, 7, 14}, busy);
  table.Add({2024, 7, 15}, busy);
  const stormstat::DayRange span{{2024, 7, 14}, {2024, 7, 16}};
  table.Write(&span);
  const std::vector<std::string> lines = LinesOf(out.str());
  for (const std::string& line : lines) {
    size_t columns = 0;
    for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LE(columns, 79u) << line;
  }
  ASSERT_EQ(lines.size(), 3u + 3 + 2);
  EXPECT_NE(out.str().find("\n3 days     10000002 "), std::string::npos) << out.str();
  EXPECT_EQ(lines[5], "2024-07-16 partly recorded" + Spaces(29) + Repeated(" ░", 12));
}

TEST(DayStatsTest, EpisodesSplitOnlyOnGapsOverThirtyMinutes) {
  stormstat::DayStats day;
  const uint32_t minute = stormstat::kMillisPerMinute;
  day.Add(10 * minute, 1);
  day.Add(40 * minute, 1);          // exactly 30 minutes: same episode
  day.Add(70 * minute + 1, 1);      // 30 minutes and 1 ms: a new one
  day.Add(70 * minute + 59'999, 1);  // same clock minute
  day.Add(71 * minute, 1);
  const std::vector<stormstat::Episode> episodes = day.Episodes();
  ASSERT_EQ(episodes.size(), 2u);
  EXPECT_EQ(episodes[0].start, 10 * minute);
  EXPECT_EQ(episodes[0].end, 40 * minute);
  EXPECT_EQ(episodes[0].events, 2u);
  EXPECT_EQ(episodes[1].start, 70 * minute + 1);
  EXPECT_EQ(episodes[1].end, 71 * minute);
  EXPECT_EQ(episodes[1].events, 3u);
  EXPECT_EQ(episodes[1].peakPerMinute, 2u);
}

TEST(DayStatsTest, BusiestTenMinutesAtTheDaysEdges) {
  stormstat::DayStats day;
  const uint32_t minute = stormstat::kMillisPerMinute;
  for (int i = 0; i < 3; ++i) day.Add(0, 5);
  for (int i = 0; i < 4; ++i) day.Add(1439 * minute + 59'999, 5);
  const stormstat::Busiest busiest = day.BusiestTenMinutes();
  EXPECT_EQ(busiest.startMinute, 1439);
  EXPECT_EQ(busiest.events, 4u);
  EXPECT_EQ(day.FirstMillis(), 0u);
  EXPECT_EQ(day.LastMillis(), stormstat::kMillisPerDay - 1);
}

TEST(SparklineTest, ScaledToTheLargestWithBlanksForNothing) {
  const uint64_t counts[] = {0, 1, 8, 4, 7, 100};
  EXPECT_EQ(stormstat::Sparkline(counts, 4), " ▁█▄");
  EXPECT_EQ(stormstat::Sparkline(counts + 1, 5), "▁▁▁▁█");
}

// Whatever stands under a day file's name that cannot be read (a named
// pipe, which would hang a read for ever, a device, a folder, a dangling
// link, a file without read access) is said for what it is, its row says
// "file not read", and the run ends with exit code 2; named on its own too.
TEST(ReportTest, AnOddFileUnderADaysNameIsNotReadAndSaidSo) {
  const struct {
    const char* what;
    std::function<bool(const std::string&)> make;
    std::string message;
  } cases[] = {
      {"a named pipe", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; },
       "not a regular file (a named pipe): not read"},
      {"a folder", [](const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }, "Is a directory"},
      {"a device", [](const std::string& path) { return symlink("/dev/null", path.c_str()) == 0; },
       "not a regular file (a device): not read"},
      {"a dangling link", [](const std::string& path) { return symlink("gone.GEW", path.c_str()) == 0; },
       "a link to gone.GEW, which is missing: not read"},
      {"an unreadable file",
       [](const std::string& path) {
         std::ofstream(path) << kHeader << "\r\n";
         return chmod(path.c_str(), 0) == 0;
       },
       "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "an unreadable file" && geteuid() == 0) continue;  // root reads it all the same
    TempFolder folder;
    WriteFixture(folder);
    const std::string odd = folder / "20000304.GEW";
    ASSERT_TRUE(c.make(odd));
    RunResult run = RunWith({"--from", "2000-02-29", folder.Path()});
    EXPECT_NE(run.out.find("\n2000-03-04 file not read\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 days with a file, 2 with no file, 1 not read\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("stormstat: " + odd + ": " + c.message + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.code, 2);
    // A folder named on its own is a folder of day files.
    if (std::string(c.what) == "a folder") continue;
    for (const char* output : {"--storms", "--csv"}) {
      run = RunWith({odd, output});
      EXPECT_EQ(run.err, "stormstat: " + odd + ": " + c.message + "\n") << output;
      EXPECT_EQ(run.code, 2) << output;
    }
  }
}

// The run log as a named pipe is not waited on either, and a link to one
// that is missing not taken as no run log: said, exit code 2.
TEST(ReportTest, AnOddRunLogIsNotReadAndSaidSo) {
  const struct {
    const char* what;
    std::function<bool(const std::string&)> make;
    std::string message;
  } cases[] = {
      {"a named pipe", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; },
       "not a regular file (a named pipe): not read"},
      {"a dangling link", [](const std::string& path) { return symlink("/nowhere/stormlog.runs", path.c_str()) == 0; },
       "a link to /nowhere/stormlog.runs, which is missing: not read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    folder.Write("20000229.GEW", CrLf(kHeader) + CrLf(Line(2000, 2, 29, 12, 0, 0, 0, 127)));
    ASSERT_TRUE(c.make(folder / "stormlog.runs"));
    const RunResult run = RunWith({folder.Path()});
    EXPECT_EQ(run.err, "stormstat: " + folder / "stormlog.runs" + ": " + c.message + "\n");
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.out.find("2000-02-29        1 12:00"), std::string::npos) << run.out;
  }
}

// A file on a day no run touches: the hours with its strikes were
// recorded, the others are outside every run: ░, and the day partly
// recorded.
TEST(ReportTest, AFileOnADayNoRunTouchesHasItsOtherHoursMarked) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  folder.Write("20260713.GEW", CrLf(kHeader) + CrLf(Line(2026, 7, 13, 10, 0, 0, 0, 30)));
  folder.Write("20260715.GEW", CrLf(kHeader) + CrLf(Line(2026, 7, 15, 10, 0, 0, 0, 30)));
  folder.Write("stormlog.runs",
               "2026-07-12T00:00:00+00:00 start LPT1 378h ppdev\n"
               "2026-07-14T00:00:00+00:00 end LPT1 378h F10\n");
  const RunResult run = RunWith({folder.Path()});
  EXPECT_NE(run.out.find("2026-07-13        1 10:00 10:00   30  30.0 10:00     1 " + Spaces(10) + "█" + Spaces(13) +
                         "\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("2026-07-15        1 10:00 10:00   30  30.0 10:00     1 " + Repeated("░", 10) + "█" +
                         Repeated("░", 13) + "\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\n2 days recorded (1 partly), 0 quiet, 1 not recorded\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.code, 0);
}

// The autumn night, summer time then standard time: 02:05, 02:06, 02:50
// (+02:00), then 02:05:30 and 02:06:30 again (+01:00). On true time the
// last strike is the second 02:06:30, the busiest ten minutes hold 2, the
// second pass has its own hour row, episodes and storms split where true
// time has a gap, ties among the strongest go in true order; a time of the
// second pass is marked and the mark said under the report.
TEST(ReportTest, TheAutumnNightCountsOnTrueTime) {
  stormstattest::ZoneForTest zone(stormstattest::kCentralEurope);
  TempFolder folder;
  folder.Write("20261025.GEW", CrLf(kHeader) + CrLf(Line(2026, 10, 25, 2, 5, 0, 0, 50)) +
                                   CrLf(Line(2026, 10, 25, 2, 6, 0, 0, 90)) +
                                   CrLf(Line(2026, 10, 25, 2, 50, 0, 0, 10)) +
                                   CrLf(Line(2026, 10, 25, 2, 5, 30, 0, 90)) +
                                   CrLf(Line(2026, 10, 25, 2, 6, 30, 0, 20)));
  const std::string note = "* 02:00-03:00 of 2026-10-25 the second time, after summer time ended (+01:00)\n";
  RunResult run = RunWith({folder.Path()});
  EXPECT_NE(run.out.find("2026-10-25        5 02:05 02:06*  90  52.0 02:05     2   █" + Spaces(21) + "\n" + note),
            std::string::npos)
      << run.out;

  run = RunWith({"--day", "2026-10-25", folder.Path()});
  EXPECT_NE(run.out.find("\n02         3  " + Repeated("█", 52) + "   90\n02*        2  " + Repeated("█", 34) +
                         "▋" + Spaces(17) + "   90\n03         0\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("23         0\n" + note), std::string::npos) << run.out;
  // 02:50 (+02:00) to 02:05:30 (+01:00) is 15:30 minutes: one episode.
  EXPECT_NE(run.out.find("02:05:00  02:06:00         2         1\n"
                         "02:50:00  02:06:30*        3         1\n"),
            std::string::npos)
      << run.out;

  run = RunWith({"--storms", "--gap", "10", folder.Path()});
  EXPECT_NE(run.out.find("2026-10-25 02:50:00  02:50:00      0:00:00        1  02:50     1   10 02:50:00\n"
                         "2026-10-25 02:05:30* 02:06:30*     0:01:00        2  02:05*    1   90 02:05:30*\n"
                         "3 storms, 5 events\n" + note),
            std::string::npos)
      << run.out;

  run = RunWith({"--strengths", folder.Path()});
  EXPECT_NE(run.out.find("  2026-10-25 02:06:00.000  90\n  2026-10-25 02:05:30.000* 90\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - note.size()), note);

  // A day without the change is marked nowhere.
  folder.Write("20261024.GEW", CrLf(kHeader) + CrLf(Line(2026, 10, 24, 2, 5, 0, 0, 50)));
  run = RunWith({"--storms", folder / "20261024.GEW"});
  EXPECT_EQ(run.out.find('*'), std::string::npos) << run.out;
}

// Days read several at once are joined as if read one after the other:
// the same days and events in order, the same messages in the same order
// (bad lines, a day not read, copies of a day), the same exit code.
TEST(ReportTest, DaysReadInPartsJoinAsReadOneByOne) {
  TempFolder folder;
  // February and March: enough days for batches of several days.
  const int32_t first = stormstat::DayNumber({2026, 2, 1});
  for (int n = 0; n < 59; ++n) {
    const stormstat::Date date = stormstat::DateOfDayNumber(first + n);
    const int lines = n + 1;
    std::string text = CrLf(kHeader);
    for (int i = 0; i < lines; ++i) {
      text += CrLf(Line(date.year, date.month, date.day, i % 24, i % 60, 0, 0, (lines * 7 + i) % 128));
    }
    if (lines % 5 == 0) text += CrLf(stormstat::SlashDate(date) + " @ junk");
    folder.Write(stormstat::DayFileName(date), text);
  }
  folder.Write("20260210.gew", "");
  ASSERT_EQ(mkfifo((folder / "20260415.GEW").c_str(), 0600), 0);
  const std::vector<stormstat::DayFile> files = [&] {
    std::ostringstream ignored;
    stormstat::Diagnostics diagnostics(ignored);
    return stormstat::FindDayFiles({folder.Path()}, {}, diagnostics);
  }();

  struct Recorder : stormstat::DayParts {
    struct Part : stormstat::DaySink {
      void BeginDay(const stormstat::Date& date) override { text = stormstat::IsoDate(date) + ":"; }
      void Strike(const stormstat::EventLine& event, stormstat::TrueMillis at) override {
        text += " " + std::to_string(event.millis) + "/" + std::to_string(event.strength) + "@" + std::to_string(at);
      }
      void EndDay() override { text += "\n"; }
      std::string text = "(not read)\n";
    };
    std::unique_ptr<stormstat::DaySink> NewPart() override { return std::make_unique<Part>(); }
    void Join(stormstat::DaySink& part) override { joined += static_cast<Part&>(part).text; }
    std::string joined;
  };
  const auto read = [&](unsigned threads) {
    std::ostringstream messages;
    stormstat::Diagnostics diagnostics(messages);
    Recorder recorder;
    stormstat::ReadDaysInParts(files, diagnostics, recorder, threads);
    return std::make_tuple(recorder.joined, messages.str(), diagnostics.ExitCode());
  };
  const auto one = read(1);
  EXPECT_NE(std::get<0>(one).find("2026-03-31:"), std::string::npos);
  EXPECT_NE(std::get<0>(one).find("(not read)"), std::string::npos);
  EXPECT_NE(std::get<1>(one).find("20260225.GEW:27: "), std::string::npos) << std::get<1>(one);
  EXPECT_EQ(std::get<2>(one), 2);
  // Two threads take three days at a time, three two, eight one.
  for (const unsigned threads : {2u, 3u, 8u}) {
    EXPECT_EQ(read(threads), one) << threads << " threads";
  }
}

// A copy of a day's file beside it (another case of the name, or a backup
// folder named too) is the same day once; files of a date that differ are
// added up. Both are said.
TEST(ReportTest, CopiesOfADayCountOnceAndFilesThatDifferAreAddedUp) {
  // The files of a date are taken in order of their paths.
  TempFolder root;
  std::filesystem::create_directory(root / "a");
  std::filesystem::create_directory(root / "b");
  const std::string folder = root / "a", backup = root / "b";
  const auto write = [](const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  };
  const std::string day = CrLf(kHeader) + CrLf(Line(2025, 7, 1, 14, 0, 0, 0, 30)) + CrLf(Line(2025, 7, 1, 14, 1, 0, 0, 90));
  write(folder + "/20250701.GEW", day);
  write(folder + "/20250701.gew", day);
  write(backup + "/20250701.GEW", day);
  RunResult run = RunWith({folder, backup});
  EXPECT_NE(run.out.find("2025-07-01        2 14:00 14:01   90  60.0 14:00     2"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "stormstat: " + folder + "/20250701.GEW" + ", " + folder + "/20250701.gew" + " and " +
                         backup + "/20250701.GEW" + " hold the same events of 2025-07-01: counted once\n");
  EXPECT_EQ(run.code, 0);

  std::ofstream(backup + "/20250701.GEW", std::ios::binary | std::ios::app) << CrLf(Line(2025, 7, 1, 15, 0, 0, 0, 10));
  run = RunWith({folder, backup});
  EXPECT_NE(run.out.find("2025-07-01        5 14:00 15:00   90  50.0 14:00     4"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "stormstat: " + folder + "/20250701.GEW" + " and " + folder + "/20250701.gew" +
                         " hold the same events of 2025-07-01: counted once\n"
                         "stormstat: " + folder + "/20250701.GEW" + " and " + backup + "/20250701.GEW" +
                         " are files of 2025-07-01 with different events: added up\n");
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The chart's file as what it is: a regular file replaced whole with its
// permissions kept, a link's target written (the link stays), a named
// pipe's reader and a device given the chart, a folder refused.
TEST(WriteOutputFileTest, WritesEachKindOfFileAsWhatItIs) {
  TempFolder folder;
  std::string why;
  EXPECT_TRUE(stormstat::WriteOutputFile(folder / "new.svg", "one", why)) << why;
  EXPECT_EQ(Contents(folder / "new.svg"), "one");

  folder.Write("old.svg", "old chart");
  chmod((folder / "old.svg").c_str(), 0640);
  EXPECT_TRUE(stormstat::WriteOutputFile(folder / "old.svg", "two", why)) << why;
  EXPECT_EQ(Contents(folder / "old.svg"), "two");
  struct stat info {};
  ASSERT_EQ(stat((folder / "old.svg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  std::filesystem::create_directory(folder / "charts");
  std::filesystem::create_symlink("charts/target.svg", folder / "link.svg");
  EXPECT_TRUE(stormstat::WriteOutputFile(folder / "link.svg", "three", why)) << why;
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.svg"));
  EXPECT_EQ(Contents(folder / "charts/target.svg"), "three");

  ASSERT_EQ(mkfifo((folder / "pipe.svg").c_str(), 0600), 0);
  std::string piped;
  std::thread reader([&] { piped = Contents(folder / "pipe.svg"); });
  EXPECT_TRUE(stormstat::WriteOutputFile(folder / "pipe.svg", "four", why)) << why;
  reader.join();
  EXPECT_EQ(piped, "four");
  ASSERT_EQ(lstat((folder / "pipe.svg").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  EXPECT_TRUE(stormstat::WriteOutputFile("/dev/null", "five", why)) << why;
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_FALSE(stormstat::WriteOutputFile("/dev/full", "six", why));
    EXPECT_EQ(why, "No space left on device");
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
  }

  EXPECT_FALSE(stormstat::WriteOutputFile(folder / "charts", "seven", why));
  EXPECT_EQ(why, "a folder: give the chart a file name");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "charts"));
}

}  // namespace

// Two months (62 days) are still a table of days; a day more is said to
// read better a row a month.
TEST(ReportTest, OverSixtyTwoDaysTheTableSuggestsMonths) {
  const struct {
    int lastDay;  // of March 2001, the first day being 2001-01-01
    std::string err;
  } cases[] = {
      {3, ""},
      {4, "stormstat: 63 days from 2001-01-01 to 2001-03-04: --by month gives a row a month\n"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    folder.Write("20010101.GEW", kHeader + "\n" + Line(2001, 1, 1, 12, 0, 0, 0, 5) + "\n");
    folder.Write("200103" + std::string(c.lastDay < 10 ? "0" : "") + std::to_string(c.lastDay) + ".GEW",
                 kHeader + "\n" + Line(2001, 3, c.lastDay, 12, 0, 0, 0, 5) + "\n");
    const RunResult run = RunWith({folder.Path()});
    EXPECT_EQ(run.err, c.err) << c.lastDay;
    EXPECT_EQ(run.code, 0);
  }
}
