// The chart's content as numbers: one bar per ten minutes with events, its
// height against the axis, a point per distinct strength, the title; over
// long spans a bar per day and the day's strongest strike as a line; what
// was not recorded greyed out; the time axis's ticks. How it looks is
// checked by rendering it (stormstat_cli).
#include "stormstat/lib/svg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fixture.h"
#include "stormstat/lib/svgaxis.h"

namespace {

using stormstat::Date;

std::string Chart(const std::vector<std::pair<uint32_t, int>>& events, const stormstat::Date& date) {
  stormstat::SvgChart chart;
  chart.BeginDay(date);
  for (const auto& [millis, strength] : events) chart.Event({date, millis, strength});
  chart.EndDay();
  std::ostringstream out;
  chart.Write(out);
  return out.str();
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(SvgTest, BarsPerTenMinutesAndPointsPerStrength) {
  const uint32_t minute = 60'000;
  // 15:30-15:39 holds 4 events, 15:40-15:49 holds 2; strengths 0 and 127
  // twice each in one minute make one point each, 64 in two minutes two.
  const std::string svg = Chart({{930 * minute, 0},
                                 {930 * minute + 1, 0},
                                 {931 * minute, 127},
                                 {931 * minute + 5, 127},
                                 {940 * minute, 64},
                                 {945 * minute, 64}},
                                {2000, 2, 29});
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<title>Lightning 2000-02-29: 6 events</title>"), std::string::npos);
  const std::string bars = svg.substr(svg.find("<g fill=\"#3b6fb6\""));
  const std::string barGroup = bars.substr(0, bars.find("</g>"));
  EXPECT_EQ(Count(barGroup, "<rect"), 2u) << barGroup;
  // The axis tops out at 4 (ticks of 1): the bars are 352 px and half that.
  EXPECT_NE(barGroup.find("height=\"352\""), std::string::npos) << barGroup;
  EXPECT_NE(barGroup.find("height=\"176\""), std::string::npos) << barGroup;
  EXPECT_EQ(Count(svg, "<circle"), 4u + 1) << "four points and the legend's";
  for (const char* label : {">00:00<", ">12:00<", ">24:00<", ">2000-02-29<", ">strength (0..127)<"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  // Without a run log a short chart greys out nothing.
  EXPECT_EQ(svg.find("fill-opacity=\"0.3\""), std::string::npos);
  EXPECT_EQ(svg.find("not recorded"), std::string::npos);
}

TEST(SvgTest, AYearStaysSmall) {
  stormstat::SvgChart chart;
  for (int32_t day = stormstat::DayNumber({1999, 1, 1}); day <= stormstat::DayNumber({1999, 12, 31}); ++day) {
    const stormstat::Date date = stormstat::DateOfDayNumber(day);
    chart.BeginDay(date);
    for (uint32_t i = 0; i < 2000; ++i) chart.Event({date, i * 43'200 % stormstat::kMillisPerDay, static_cast<int>(i % 128)});
    chart.EndDay();
  }
  std::ostringstream out;
  chart.Write(out);
  const std::string svg = out.str();
  EXPECT_LT(svg.size(), 100'000u);
  EXPECT_NE(svg.find("<title>Lightning 1999-01-01 to 1999-12-31: 730000 events</title>"), std::string::npos);
  EXPECT_EQ(Count(svg, "<polyline"), 1u) << "the days' strongest strikes as one line";
  EXPECT_EQ(Count(svg, "<circle"), 0u) << "no point per strike";
  // Every second month named, so that the names do not run into each other.
  for (const char* month : {">1999-01<", ">1999-03<", ">1999-11<"}) EXPECT_NE(svg.find(month), std::string::npos) << month;
  for (const char* month : {">1999-02<", ">1999-12<", ">1999-01-01<"}) EXPECT_EQ(svg.find(month), std::string::npos) << month;
}

// What a chart is given: the days read, each with its events (millis,
// strength); a day with none is a file without events.
struct ChartDay {
  Date date;
  std::vector<std::pair<uint32_t, int>> events;
};

std::string Chart(const std::vector<ChartDay>& days, const stormstat::DayRange& span,
                  const stormstat::RunLog* log = nullptr) {
  stormstat::SvgChart chart(span);
  chart.SetRunLog(log);
  for (const ChartDay& day : days) {
    chart.BeginDay(day.date);
    for (const auto& [millis, strength] : day.events) chart.Event({day.date, millis, strength});
    chart.EndDay();
  }
  std::ostringstream out;
  chart.Write(out);
  return out.str();
}

// The group of elements that starts with `start`.
std::string Group(const std::string& svg, const std::string& start) {
  const size_t at = svg.find(start);
  if (at == std::string::npos) return "";
  return svg.substr(at, svg.find("</g>", at) - at);
}

constexpr const char* kBars = "<g fill=\"#3b6fb6\"";
constexpr const char* kGrey = "<g fill=\"#808080\"";
constexpr const char* kStrongest = "<g fill=\"none\" stroke=\"#e07b00\"";

TEST(SvgTest, OverThreeWeeksABarPerDayTheStrongestAsALineAndTheDaysWithoutAFileGrey) {
  constexpr uint32_t kHour = 3'600'000;
  // 20 days from 2000-02-20 (41 px each): events on days 0 (3, strongest
  // 90), 1 (2, 30), 9 (7, 127) and 19 (1, 0); day 5 a file without events.
  const std::string svg = Chart({{{2000, 2, 20}, {{10 * kHour, 10}, {11 * kHour, 90}, {12 * kHour, 40}}},
                                 {{2000, 2, 21}, {{1 * kHour, 30}, {23 * kHour, 30}}},
                                 {{2000, 2, 25}, {}},
                                 {{2000, 2, 29}, std::vector<std::pair<uint32_t, int>>(7, {15 * kHour, 127})},
                                 {{2000, 3, 10}, {{0, 0}}}},
                                {{2000, 2, 20}, {2000, 3, 10}});
  EXPECT_NE(svg.find("<title>Lightning 2000-02-20 to 2000-03-10: 13 events</title>"), std::string::npos);
  // A bar per day with events; the axis tops out at 8 (ticks of 2).
  const std::string bars = Group(svg, kBars);
  EXPECT_EQ(Count(bars, "<rect"), 4u) << bars;
  for (const char* bar : {"<rect x=\"74.1\" y=\"276\" width=\"32.8\" height=\"132\"/>",
                          "<rect x=\"115.1\" y=\"320\" width=\"32.8\" height=\"88\"/>",
                          "<rect x=\"443.1\" y=\"100\" width=\"32.8\" height=\"308\"/>",
                          "<rect x=\"853.1\" y=\"364\" width=\"32.8\" height=\"44\"/>"}) {
    EXPECT_NE(bars.find(bar), std::string::npos) << bar << "\n" << bars;
  }
  // The strongest of each day through the bars' middles, on an axis up to
  // 140: days 0 and 1 as a line, days 9 and 19 alone as dots; no point per
  // strike.
  const std::string strongest = Group(svg, kStrongest);
  EXPECT_EQ(Count(strongest, "<polyline"), 1u) << strongest;
  EXPECT_NE(strongest.find("<polyline points=\"90.5,181.7 131.5,332.6\"/>"), std::string::npos) << strongest;
  EXPECT_EQ(Count(strongest, "<circle"), 2u) << strongest;
  EXPECT_NE(strongest.find("<circle cx=\"459.5\" cy=\"88.7\""), std::string::npos) << strongest;
  EXPECT_NE(strongest.find("<circle cx=\"869.5\" cy=\"408\""), std::string::npos) << strongest;
  EXPECT_EQ(Count(svg, "<circle"), 2u);
  // Without a run log the days without a file are grey: 2-4, 6-8, 10-18.
  const std::string grey = Group(svg, kGrey);
  EXPECT_EQ(Count(grey, "<rect"), 3u) << grey;
  for (const char* days : {"<rect x=\"152\" y=\"56\" width=\"123\" height=\"352\"/>",
                           "<rect x=\"316\" y=\"56\" width=\"123\" height=\"352\"/>",
                           "<rect x=\"480\" y=\"56\" width=\"369\" height=\"352\"/>"}) {
    EXPECT_NE(grey.find(days), std::string::npos) << days << "\n" << grey;
  }
  for (const char* text : {">events per day<", ">strongest of the day<", ">no file<"}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(svg.find("per 10 min"), std::string::npos);
}

// A run log in a folder of its own, read as the program reads it.
class RunLogChartTest : public ::testing::Test {
 protected:
  void Log(const std::string& lines) {
    std::ofstream(folder_.Path() + "/" + stormstat::kRunLogName) << lines;
    std::ostringstream messages;
    stormstat::Diagnostics diagnostics(messages);
    log_.ReadFolder(folder_.Path(), diagnostics);
    EXPECT_EQ(messages.str(), "");
  }

  stormstattest::ZoneForTest zone_{"UTC0"};
  stormstattest::TempFolder folder_;
  stormstat::RunLog log_;
};

TEST_F(RunLogChartTest, AShortChartGreysTheHoursOutsideTheRunsButNotThoseWithEvents) {
  Log("2000-02-20T06:00:00+00:00 start LPT1 378h ppdev\n"
      "2000-02-21T18:30:00+00:00 end LPT1 378h F10\n");
  constexpr uint32_t kMinute = 60'000;
  // 3 days, 11.39 px an hour. Not recorded: the 20th before 06:00, the
  // 21st from 19:00 but for its strike at 20:10; the 22nd has a file no run
  // touches (a logger without a run log wrote it): recorded.
  const std::string svg = Chart({{{2000, 2, 20}, {{7 * 60 * kMinute, 50}}},
                                 {{2000, 2, 21}, {{12 * 60 * kMinute, 50}, {(20 * 60 + 10) * kMinute, 80}}},
                                 {{2000, 2, 22}, {{10 * 60 * kMinute, 20}}}},
                                {{2000, 2, 20}, {2000, 2, 22}}, &log_);
  const std::string grey = Group(svg, kGrey);
  EXPECT_EQ(Count(grey, "<rect"), 3u) << grey;
  for (const char* hours : {"<rect x=\"70\" y=\"56\" width=\"68.3\" height=\"352\"/>",
                            "<rect x=\"559.7\" y=\"56\" width=\"11.4\" height=\"352\"/>",
                            "<rect x=\"582.5\" y=\"56\" width=\"34.2\" height=\"352\"/>"}) {
    EXPECT_NE(grey.find(hours), std::string::npos) << hours << "\n" << grey;
  }
  EXPECT_NE(svg.find(">not recorded<"), std::string::npos);
  // Still the short chart: bars per ten minutes, a point per strike.
  EXPECT_EQ(Count(Group(svg, kBars), "<rect"), 4u);
  EXPECT_NE(svg.find(">events per 10 min<"), std::string::npos);
}

TEST_F(RunLogChartTest, AYearWithTheLoggerOffForThreeWeeksShowsThemGreyButTheDayWithAFile) {
  // Not recorded 2001-05-31 to 06-20 (days 150-170 of the year, 2.25 px
  // each), but the 10th of June has a file: two grey spans around it.
  Log("2001-01-01T00:00:00+00:00 start LPT1 378h ppdev\n"
      "2001-05-31T00:00:00+00:00 end LPT1 378h F10\n"
      "2001-06-21T00:00:00+00:00 start LPT1 378h ppdev\n"
      "2002-01-01T00:00:00+00:00 end LPT1 378h signal TERM\n");
  const std::string svg =
      Chart({{{2001, 3, 1}, {{1000, 60}, {2000, 10}}},
             {{2001, 3, 2}, {{1000, 100}}},
             {{2001, 6, 10}, {{1000, 127}, {2000, 1}, {3000, 2}, {4000, 3}, {5000, 4}}},
             {{2001, 8, 1}, {}},
             {{2001, 12, 31}, {{1000, 0}}}},
            {{2001, 1, 1}, {2001, 12, 31}}, &log_);
  const std::string grey = Group(svg, kGrey);
  EXPECT_EQ(Count(grey, "<rect"), 2u) << grey;
  EXPECT_NE(grey.find("<rect x=\"407\" y=\"56\" width=\"22.5\" height=\"352\"/>"), std::string::npos) << grey;
  EXPECT_NE(grey.find("<rect x=\"431.7\" y=\"56\" width=\"22.5\" height=\"352\"/>"), std::string::npos) << grey;
  // Bars of 5, 2, 1 and 1 events against an axis of 5, no gaps between.
  const std::string bars = Group(svg, kBars);
  EXPECT_EQ(Count(bars, "<rect"), 4u) << bars;
  EXPECT_NE(bars.find("<rect x=\"429.5\" y=\"56\" width=\"2.2\" height=\"352\"/>"), std::string::npos) << bars;
  EXPECT_NE(bars.find("<rect x=\"202.5\" y=\"267.2\" width=\"2.2\" height=\"140.8\"/>"), std::string::npos) << bars;
  // March's two days as a line, the others as dots.
  const std::string strongest = Group(svg, kStrongest);
  EXPECT_NE(strongest.find("<polyline points=\"203.7,257.1 205.9,156.6\"/>"), std::string::npos) << strongest;
  EXPECT_EQ(Count(strongest, "<circle"), 2u) << strongest;
  EXPECT_NE(svg.find(">not recorded<"), std::string::npos);
  EXPECT_EQ(svg.find(">no file<"), std::string::npos);
}

TEST_F(RunLogChartTest, FullyRecordedDaysDrawNoGreyAndNoLegendForIt) {
  Log("1999-12-31T22:00:00+00:00 start LPT1 378h ppdev\n"
      "2000-01-02T01:00:00+00:00 end LPT1 378h F10\n");
  stormstat::SvgChart withLog({{{2000, 1, 1}, {2000, 1, 1}}});
  withLog.SetRunLog(&log_);
  stormstat::SvgChart without({{{2000, 1, 1}, {2000, 1, 1}}});
  std::ostringstream a, b;
  for (stormstat::SvgChart* chart : {&withLog, &without}) {
    chart->BeginDay({2000, 1, 1});
    chart->Event({{2000, 1, 1}, 1000, 5});
    chart->EndDay();
  }
  withLog.Write(a);
  without.Write(b);
  EXPECT_EQ(a.str(), b.str());
}

// The labels of the time axis over more than two weeks, and that no two of
// them run into each other (12 px type: about 7.6 px a character).
TEST(SvgAxisTest, DatesMonthsAndYearsLabelledApart) {
  struct Case {
    Date first;
    int32_t days;
    std::vector<std::string> labels;
    size_t ticks;
  };
  const std::vector<Case> cases = {
      {{2026, 6, 1}, 60, {"2026-06-01", "2026-06-09", "2026-06-17", "2026-06-25", "2026-07-03", "2026-07-11",
                          "2026-07-19", "2026-07-27"}, 60},
      {{2026, 3, 15}, 200, {"2026-04", "2026-05", "2026-06", "2026-07", "2026-08", "2026-09"}, 6},
      {{1999, 1, 1}, 365, {"1999-01", "1999-03", "1999-05", "1999-07", "1999-09", "1999-11"}, 12},
      {{2024, 1, 1}, 731, {"2024-01", "2024-04", "2024-07", "2024-10", "2025-01", "2025-04", "2025-07", "2025-10"}, 24},
      // Years, each month a short tick.
      {{2023, 1, 1}, 1096, {"2023", "2024", "2025"}, 36},
      // Every second year named, the others a tick, no months.
      {{1990, 1, 1}, 10957, {"1990", "1992", "1994", "1996", "1998", "2000", "2002", "2004", "2006", "2008", "2010",
                             "2012", "2014", "2016", "2018"}, 30},
      // Everything a date can be: the millennia.
      {{1, 1, 1}, 3'652'059, {"1000", "2000", "3000", "4000", "5000", "6000", "7000", "8000", "9000"}, 9},
  };
  constexpr double kWidth = 820;
  for (const Case& c : cases) {
    const std::vector<stormstat::DateTick> ticks = stormstat::DateTicks(stormstat::DayNumber(c.first), c.days, kWidth);
    std::vector<std::string> labels;
    double lastEnd = -1e9;
    for (const stormstat::DateTick& tick : ticks) {
      EXPECT_GE(tick.day, 0);
      EXPECT_LT(tick.day, c.days);
      if (tick.label.empty()) continue;
      labels.push_back(tick.label);
      const double x = kWidth * tick.day / c.days;
      const double half = static_cast<double>(tick.label.size()) * 7.6 / 2;
      EXPECT_GT(x - half, lastEnd + 8) << IsoDate(c.first) << " + " << c.days << ": " << tick.label;
      lastEnd = x + half;
      EXPECT_TRUE(tick.grid) << tick.label;
    }
    EXPECT_EQ(labels, c.labels) << IsoDate(c.first) << " + " << c.days;
    EXPECT_EQ(ticks.size(), c.ticks) << IsoDate(c.first) << " + " << c.days;
  }
}

}  // namespace

namespace {

// The autumn day on true time: 25 hours wide, the repeated hour's two
// passes in bars of their own (02:00-02:10 once each), the hours after it
// an hour further on; a day without the change as ever.
TEST(SvgTest, TheAutumnDayIsTwentyFiveHoursWide) {
  stormstattest::ZoneForTest zone(stormstattest::kCentralEurope);
  constexpr uint32_t kMinute = 60'000;
  using Events = std::vector<std::pair<uint32_t, int>>;
  const std::string svg = Chart(Events{{125 * kMinute, 50},
                                       {126 * kMinute, 90},
                                       {170 * kMinute, 10},
                                       {125 * kMinute + 30'000, 90},
                                       {126 * kMinute + 30'000, 20}},
                                Date{2026, 10, 25});
  const std::string bars = svg.substr(svg.find("<g fill=\"#3b6fb6\""));
  const std::string barGroup = bars.substr(0, bars.find("</g>"));
  // 150 slots of 5.47 px: the first pass's 02:00 (slot 12), 02:50 (17),
  // the second pass's 02:00 (18), two events each but 02:50.
  EXPECT_EQ(Count(barGroup, "<rect"), 3u) << barGroup;
  for (const char* bar : {"<rect x=\"136.1\" y=\"56\" width=\"4.4\" height=\"352\"/>",
                          "<rect x=\"163.5\" y=\"232\" width=\"4.4\" height=\"176\"/>",
                          "<rect x=\"168.9\" y=\"56\" width=\"4.4\" height=\"352\"/>"}) {
    EXPECT_NE(barGroup.find(bar), std::string::npos) << bar << "\n" << barGroup;
  }
  // 04:00 is 300 true minutes after midnight; 24:00 at the right end.
  EXPECT_NE(svg.find("<text x=\"234\" y=\"426\" text-anchor=\"middle\">04:00</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<text x=\"890\" y=\"426\" text-anchor=\"middle\">24:00</text>"), std::string::npos) << svg;
  // Both 02:00s: the second, 180 true minutes in, with the reports' mark a
  // row lower, and the caption saying what the mark means.
  EXPECT_NE(svg.find("<text x=\"135.6\" y=\"426\" text-anchor=\"middle\">02:00</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<line x1=\"168.4\" y1=\"408\" x2=\"168.4\" y2=\"431\" stroke=\"#333\"/>\n"
                     "<text x=\"168.4\" y=\"444\" text-anchor=\"middle\">02:00*</text>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find(">local time (hours), date; * 02:00-03:00 of 2026-10-25 the second time, after summer time "
                     "ended (+01:00)</text>"),
            std::string::npos)
      << svg;
  EXPECT_EQ(Count(svg, "*"), 2u);

  // Days without the repeated hour, and spans whose axis does not name it,
  // have no mark.
  const std::string plain = Chart(Events{{125 * kMinute, 50}}, Date{2026, 10, 24});
  EXPECT_NE(plain.find("<text x=\"138.3\" y=\"426\" text-anchor=\"middle\">02:00</text>"), std::string::npos) << plain;
  EXPECT_EQ(Count(plain, "*"), 0u);
  EXPECT_EQ(Count(Chart(Events{{125 * kMinute, 50}}, Date{2026, 3, 29}), "*"), 0u);
  stormstat::SvgChart twoDays;
  for (const Date& day : {Date{2026, 10, 24}, Date{2026, 10, 25}}) {
    twoDays.BeginDay(day);
    twoDays.Event({day, 125 * kMinute, 50});
    twoDays.EndDay();
  }
  std::ostringstream out;
  twoDays.Write(out);
  EXPECT_EQ(Count(out.str(), "*"), 0u) << "six-hourly labels: no 02:00 to mark";

  // Where the clock goes back to 01:00, an hour the axis does not label
  // otherwise: its second start is labelled all the same.
  stormstattest::ZoneForTest america("EST5EDT,M3.2.0,M11.1.0");
  const std::string november = Chart(Events{{65 * kMinute, 50}}, Date{2026, 11, 1});
  EXPECT_NE(november.find("<text x=\"135.6\" y=\"444\" text-anchor=\"middle\">01:00*</text>"), std::string::npos)
      << november;
  EXPECT_NE(november.find("; * 01:00-02:00 of 2026-11-01 the second time, after summer time ended (-05:00)</text>"),
            std::string::npos)
      << november;
}

}  // namespace
