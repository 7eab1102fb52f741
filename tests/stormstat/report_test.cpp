// The whole batch run on a fixture folder: a storm day with bad lines and
// lines out of order, its next day across midnight without a header and
// with LF line ends, a leap day, an empty file. Every figure below is
// worked out by hand from the lines written here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <sstream>
#include <string>

#include "fixture.h"
#include "stormstat/daystats.h"
#include "stormstat/options.h"
#include "stormstat/report.h"
#include "stormstat/run.h"

namespace {

using stormstattest::kHeader;
using stormstattest::Line;
using stormstattest::TempFolder;

std::string CrLf(const std::string& line) { return line + "\r\n"; }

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

TEST(ReportTest, TableOfTheFixtureDays) {
  TempFolder folder;
  WriteFixture(folder);
  const RunResult run = RunWith({folder.Path()});
  // 07-14: strengths 42 7 0 127 10 100, mean 286/6; 15:32-15:41 holds
  // 15:32 (2), 15:35 and 15:40. Total: 416/10.
  EXPECT_EQ(run.out,
            "                                  strength busiest 10 min events per hour\n"
            "date         events first  last  max  mean start count 0     6     12    18\n"
            "1999-07-14        6 15:32 23:59  127  47.7 15:32     4                █▂      ▂\n"
            "1999-07-15        2 00:00 00:00    2   1.5 00:00     2 █                       \n"
            "2000-02-29        2 12:00 12:00  127  63.5 12:00     2             █           \n"
            "2000-03-01        0     -     -    -     -     -     -                         \n"
            "4 days           10              127  41.6             ▄           ▄  █▂      ▂\n");
  // 1999-07-14..31 is 18 days, August to December 153, then 31 + 29 + 1.
  EXPECT_EQ(run.err, BadLines(folder) + "stormstat: 232 days from 1999-07-14 to 2000-03-01: --by month gives a row a month\n");
  EXPECT_EQ(run.code, 1);
}

TEST(ReportTest, FromAndToLimitTheDays) {
  TempFolder folder;
  WriteFixture(folder);
  const RunResult run = RunWith({"--from", "1999-07-15", "--to=2000-02-29", folder.Path()});
  EXPECT_EQ(run.out.substr(run.out.find("1999-07-15")),
            "1999-07-15        2 00:00 00:00    2   1.5 00:00     2 █                       \n"
            "2000-02-29        2 12:00 12:00  127  63.5 12:00     2             █           \n"
            "2 days            4              127  32.5             █           █           \n");
  const std::string headless = "stormstat: " + folder / "19990715.GEW";
  EXPECT_EQ(run.err, headless + ": no header line: read as events only\n" + headless +
                         ":3: last line has no line end (cut off?)\n" +
                         "stormstat: 230 days from 1999-07-15 to 2000-02-29: --by month gives a row a month\n");
  EXPECT_EQ(run.code, 1);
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
// fails on opening) are reported and left out, not shown as quiet days.
TEST(ReportTest, AnUnreadableDayIsNoQuietDay) {
  TempFolder folder;
  WriteFixture(folder);
  std::filesystem::create_directory(folder / "20000302.GEW");
  std::filesystem::create_symlink(folder / "gone", folder / "20000303.GEW");
  const std::string unreadable = "stormstat: " + folder / "20000302.GEW" + ": Is a directory\n";
  RunResult run = RunWith({"--from", "2000-02-29", folder.Path()});
  EXPECT_EQ(run.out.find("2000-03-02"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("2000-03-03"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("2 days            2 "), std::string::npos) << run.out;
  const std::string empty = "stormstat: " + folder / "20000301.GEW" + ": empty file (0 bytes): no header, no events\n";
  EXPECT_EQ(run.err, empty + unreadable + "stormstat: " + folder / "20000303.GEW" + ": No such file or directory\n");
  EXPECT_EQ(run.code, 2);

  run = RunWith({"--day", "2000-03-02", folder.Path()});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, unreadable);
  EXPECT_EQ(run.code, 2);
}

// Years of busy days run past ten million events: the total row still fits
// in 79 columns, under the same headings as the rows.
TEST(ReportTest, TheTableFitsUnder80ColumnsWithATotalOfEightDigits) {
  stormstat::DayStats busy;
  for (uint32_t i = 0; i < 5'000'001; ++i) busy.Add(i * 17 % stormstat::kMillisPerDay, 127);
  std::ostringstream out;
  stormstat::DayTable table(out);
  table.Row({2024, 7, 14}, busy);
  table.Row({2024, 7, 15}, busy);
  table.End();
  std::istringstream lines(out.str());
  std::string line;
  size_t rows = 0;
  while (std::getline(lines, line)) {
    size_t columns = 0;
    for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LE(columns, 79u) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 5u);
  EXPECT_NE(out.str().find("\n2 days     10000002 "), std::string::npos) << out.str();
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

// A named pipe named like a day file would hang a read for ever: in a
// folder it is skipped with a note, named on its own it is refused.
TEST(ReportTest, ANamedPipeIsNotReadAndDoesNotHang) {
  TempFolder folder;
  WriteFixture(folder);
  ASSERT_EQ(mkfifo((folder / "20000304.GEW").c_str(), 0600), 0);
  const std::string note = folder / "20000304.GEW" + ": not a regular file (a named pipe or a device?): not read\n";
  RunResult run = RunWith({"--from", "2000-02-29", folder.Path()});
  EXPECT_NE(run.out.find("2 days            2 "), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "stormstat: " + note + "stormstat: " + folder / "20000301.GEW" +
                         ": empty file (0 bytes): no header, no events\n");
  EXPECT_EQ(run.code, 0);
  run = RunWith({folder / "20000304.GEW"});
  EXPECT_EQ(run.err, "stormstat: " + note);
  EXPECT_EQ(run.code, 2);
  run = RunWith({folder / "20000304.GEW", "--storms"});
  EXPECT_EQ(run.code, 2);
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
