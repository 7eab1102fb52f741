// The chart's content as numbers: one bar per ten minutes with events, its
// height against the axis, a point per distinct strength, the title. How it
// looks is checked by rendering it (stormstat_svg_render).
#include "stormstat/svg.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

namespace {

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
  EXPECT_LT(svg.size(), 400'000u);
  EXPECT_NE(svg.find("<title>Lightning 1999-01-01 to 1999-12-31: 730000 events</title>"), std::string::npos);
  EXPECT_EQ(Count(svg, "<circle"), 1u) << "dense points become one line per column";
  // Every second month named, so that the names do not run into each other.
  for (const char* month : {">1999-01<", ">1999-03<", ">1999-11<"}) EXPECT_NE(svg.find(month), std::string::npos) << month;
  for (const char* month : {">1999-02<", ">1999-12<", ">1999-01-01<"}) EXPECT_EQ(svg.find(month), std::string::npos) << month;
}

}  // namespace
