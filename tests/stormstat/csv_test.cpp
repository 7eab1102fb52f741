// CSV out and back in: every event of the files comes back with its
// timestamp to the millisecond and its strength, in order of time.
#include "stormstat/csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "fixture.h"
#include "stormstat/options.h"
#include "stormstat/run.h"

namespace {

using stormstattest::Line;
using stormstattest::TempFolder;

struct Row {
  int year, month, day;
  long millis;
  int strength;
  friend bool operator==(const Row&, const Row&) = default;
};

// A reader such as a spreadsheet's: the header, then
// YYYY-MM-DDThh:mm:ss.mmm,S per row; anything else fails the test.
std::vector<Row> ReadCsv(const std::string& csv) {
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "timestamp,strength");
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    Row row{};
    int hour, minute, second, milli, used = 0;
    const int fields = std::sscanf(line.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d,%d%n", &row.year, &row.month, &row.day,
                                   &hour, &minute, &second, &milli, &row.strength, &used);
    EXPECT_EQ(fields, 8) << line;
    EXPECT_EQ(static_cast<size_t>(used), line.size()) << line;
    EXPECT_EQ(line.size(), std::string("1999-07-14T15:32:07.450,").size() + std::to_string(row.strength).size());
    row.millis = ((hour * 60L + minute) * 60 + second) * 1000 + milli;
    rows.push_back(row);
  }
  return rows;
}

TEST(CsvTest, RoundTripOfThreeDaysInOrderOfTime) {
  TempFolder folder;
  std::mt19937 random(7);
  std::vector<Row> written;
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
    std::stable_sort(lines.begin(), lines.end(), [](const Row& a, const Row& b) { return a.millis < b.millis; });
    written.insert(written.end(), lines.begin(), lines.end());
  }
  folder.Write("20000301.GEW", std::string(stormstattest::kHeader) + "\r\n" + Line(2000, 3, 1, 0, 0, 0, 0, 0) + "\r\n" +
                                   Line(2000, 3, 1, 23, 59, 59, 999, 127) + "\r\n");
  written.push_back({2000, 3, 1, 0, 0});
  written.push_back({2000, 3, 1, 86'399'999, 127});

  stormstat::Options options;
  std::string error;
  ASSERT_TRUE(stormstat::ParseOptions({"--csv", folder.Path()}, options, error)) << error;
  std::ostringstream out, err;
  EXPECT_EQ(stormstat::RunReport(options, out, err), 0) << err.str();
  EXPECT_EQ(ReadCsv(out.str()), written);
}

TEST(CsvTest, TimestampsAreIsoLocalTimeWithMilliseconds) {
  EXPECT_EQ(stormstat::IsoTimestamp({1999, 7, 14}, 55'927'450), "1999-07-14T15:32:07.450");
  EXPECT_EQ(stormstat::IsoTimestamp({2000, 2, 29}, 0), "2000-02-29T00:00:00.000");
  EXPECT_EQ(stormstat::IsoTimestamp({2000, 2, 29}, 86'399'999), "2000-02-29T23:59:59.999");
}

TEST(CsvTest, DayPicksOneDayOfTheCsv) {
  TempFolder folder;
  folder.Write("20000229.GEW", Line(2000, 2, 29, 1, 0, 0, 0, 5) + "\r\n");
  folder.Write("20000301.GEW", Line(2000, 3, 1, 1, 0, 0, 0, 6) + "\r\n");
  stormstat::Options options;
  std::string error;
  ASSERT_TRUE(stormstat::ParseOptions({folder.Path(), "--csv", "--day", "2000-03-01"}, options, error)) << error;
  std::ostringstream out, err;
  EXPECT_EQ(stormstat::RunReport(options, out, err), 0);
  EXPECT_EQ(out.str(), "timestamp,strength\n2000-03-01T01:00:00.000,6\n");
}

}  // namespace
