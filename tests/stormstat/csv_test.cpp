// CSV out and back in: every event of the files comes back with its
// timestamp to the millisecond and its strength, in order of time.
#include "stormstat/lib/csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "fixture.h"
#include "stormstat/front/options.h"
#include "stormstat/front/run.h"

namespace {

using stormstattest::Line;
using stormstattest::TempFolder;

// One event as the test compares it. The defaulted equality covers every field, so a wrong date,
// millisecond or strength in a single row makes the two vectors differ.
struct Row {
  int year, month, day;
  // Milliseconds since midnight, 0 to 86'399'999, not the part of a second.
  long millis;
  int strength;
  friend bool operator==(const Row&, const Row&) = default;
};

// A reader such as a spreadsheet's: the header, then
// YYYY-MM-DDThh:mm:ss.mmm+00:00,S per row (the tests run in UTC); anything
// else fails the test.
std::vector<Row> ReadCsv(const std::string& csv) {
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "timestamp,strength");
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    Row row{};
    int hour, minute, second, milli, used = 0;
    // The literal +00:00 has to match before the strength is read, so a row with another offset
    // gives 7 fields. %n stores the characters consumed and isn't counted among the 8.
    const int fields = std::sscanf(line.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d+00:00,%d%n", &row.year, &row.month, &row.day,
                                   &hour, &minute, &second, &milli, &row.strength, &used);
    EXPECT_EQ(fields, 8) << line;
    // sscanf stops quietly after the last number; comparing the count with the length catches text
    // after the strength.
    EXPECT_EQ(static_cast<size_t>(used), line.size()) << line;
    // %2d and %3d also accept fewer digits, so only the length shows a lost leading zero: 30
    // characters up to the comma, plus the strength's digits.
    EXPECT_EQ(line.size(), std::string("1999-07-14T15:32:07.450+00:00,").size() + std::to_string(row.strength).size());
    // 15:32:07.450 becomes 932 minutes, 55'927 seconds, then 55'927'450.
    row.millis = ((hour * 60L + minute) * 60 + second) * 1000 + milli;
    rows.push_back(row);
  }
  return rows;
}

TEST(CsvTest, RoundTripOfThreeDaysInOrderOfTime) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  // The fixed seed gives the same events on every run.
  std::mt19937 random(7);
  std::vector<Row> written;
  // 2000 is a leap year, so the three files run over 29 February into March.
  for (const int day : {28, 29}) {
    std::string file = std::string(stormstattest::kHeader) + "\r\n";
    std::vector<Row> lines;
    for (int i = 0; i < 500; ++i) {
      lines.push_back({2000, 2, day, static_cast<long>(random() % 86'400'000), static_cast<int>(random() % 128)});
    }
    // A few lines out of order, as after a clock set back.
    std::sort(lines.begin(), lines.begin() + 450, [](const Row& a, const Row& b) { return a.millis < b.millis; });
    for (const Row& r : lines) {
      file += Line(r.year, r.month, r.day, static_cast<int>(r.millis / 3'600'000), static_cast<int>(r.millis / 60'000 % 60),
                   static_cast<int>(r.millis / 1000 % 60), static_cast<int>(r.millis % 1000), r.strength) +
              "\r\n";
    }
    folder.Write("200002" + std::to_string(day) + ".GEW", file);
    // Stable, so that events of the same millisecond are expected in the order they have in the
    // file.
    std::stable_sort(lines.begin(), lines.end(), [](const Row& a, const Row& b) { return a.millis < b.millis; });
    written.insert(written.end(), lines.begin(), lines.end());
  }
  // The ends of the ranges, which random values may miss: the first and last millisecond of a day,
  // strengths 0 and 127.
  folder.Write("20000301.GEW", std::string(stormstattest::kHeader) + "\r\n" + Line(2000, 3, 1, 0, 0, 0, 0, 0) + "\r\n" +
                                   Line(2000, 3, 1, 23, 59, 59, 999, 127) + "\r\n");
  written.push_back({2000, 3, 1, 0, 0});
  written.push_back({2000, 3, 1, 86'399'999, 127});

  stormstat::Options options;
  std::string error;
  ASSERT_TRUE(stormstat::ParseOptions({"--csv", folder.Path()}, options, error)) << error;
  std::ostringstream out, err;
  // Lines out of order are no error; the exit code stays 0.
  EXPECT_EQ(stormstat::RunReport(options, out, err), 0) << err.str();
  EXPECT_EQ(ReadCsv(out.str()), written);
}

TEST(CsvTest, TimestampsAreIsoLocalTimeWithMilliseconds) {
  EXPECT_EQ(stormstat::IsoTimestamp({1999, 7, 14}, 55'927'450), "1999-07-14T15:32:07.450");
  EXPECT_EQ(stormstat::IsoTimestamp({2000, 2, 29}, 0), "2000-02-29T00:00:00.000");
  EXPECT_EQ(stormstat::IsoTimestamp({2000, 2, 29}, 86'399'999), "2000-02-29T23:59:59.999");
}

TEST(CsvTest, DayPicksOneDayOfTheCsv) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  // Neither file has a header line, and the report still has to return 0.
  folder.Write("20000229.GEW", Line(2000, 2, 29, 1, 0, 0, 0, 5) + "\r\n");
  folder.Write("20000301.GEW", Line(2000, 3, 1, 1, 0, 0, 0, 6) + "\r\n");
  stormstat::Options options;
  std::string error;
  ASSERT_TRUE(stormstat::ParseOptions({folder.Path(), "--csv", "--day", "2000-03-01"}, options, error)) << error;
  std::ostringstream out, err;
  EXPECT_EQ(stormstat::RunReport(options, out, err), 0);
  EXPECT_EQ(out.str(), "timestamp,strength\n2000-03-01T01:00:00.000+00:00,6\n");
}

// The night summer time ends: 02:50 before the change and 02:10 after it
// carry their offsets and come in order of time; --utc gives UTC.
TEST(CsvTest, TheRepeatedHourCarriesItsOffsets) {
  stormstattest::ZoneForTest zone(stormstattest::kCentralEurope);
  TempFolder folder;
  // 02:10 following 02:50 is the sign that the clock went back. The 02:40 after it exists twice
  // that night and has to stay on the later side, at +01:00.
  folder.Write("20261025.GEW", std::string(stormstattest::kHeader) + "\r\n" + Line(2026, 10, 25, 1, 30, 0, 0, 1) +
                                   "\r\n" + Line(2026, 10, 25, 2, 50, 0, 0, 2) + "\r\n" +
                                   Line(2026, 10, 25, 2, 10, 0, 0, 3) + "\r\n" + Line(2026, 10, 25, 2, 40, 0, 0, 4) +
                                   "\r\n" + Line(2026, 10, 25, 3, 0, 0, 0, 5) + "\r\n");
  // Written second though its date is earlier; its row must still come first.
  folder.Write("20260714.GEW", Line(2026, 7, 14, 12, 0, 0, 5, 6) + "\r\n");
  for (const bool utc : {false, true}) {
    stormstat::Options options;
    std::string error;
    std::vector<std::string> arguments = {"--csv", folder.Path()};
    if (utc) arguments.push_back("--utc");
    ASSERT_TRUE(stormstat::ParseOptions(arguments, options, error)) << error;
    std::ostringstream out, err;
    EXPECT_EQ(stormstat::RunReport(options, out, err), 0) << err.str();
    // The offset decides the UTC value: 02:50+02:00 is 00:50Z and 02:10+01:00 is 01:10Z, twenty
    // minutes later. 01:30+02:00 falls on the day before, so the date has to change as well.
    EXPECT_EQ(out.str(), utc ? "timestamp,strength\n"
                               "2026-07-14T10:00:00.005Z,6\n"
                               "2026-10-24T23:30:00.000Z,1\n"
                               "2026-10-25T00:50:00.000Z,2\n"
                               "2026-10-25T01:10:00.000Z,3\n"
                               "2026-10-25T01:40:00.000Z,4\n"
                               "2026-10-25T02:00:00.000Z,5\n"
                             : "timestamp,strength\n"
                               "2026-07-14T12:00:00.005+02:00,6\n"
                               "2026-10-25T01:30:00.000+02:00,1\n"
                               "2026-10-25T02:50:00.000+02:00,2\n"
                               "2026-10-25T02:10:00.000+01:00,3\n"
                               "2026-10-25T02:40:00.000+01:00,4\n"
                               "2026-10-25T03:00:00.000+01:00,5\n");
  }
}

}  // namespace
