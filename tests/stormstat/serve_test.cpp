// The web page: its routes on hand-counted day files at a time the test
// sets (the API, the pages, the same CSV and SVG bytes as the command line,
// refusals), the live feed as the file grows, shrinks and is replaced, and
// the server on the loopback address: the headers on every answer, the
// size limits, encoded paths, a slow client, a thousand connections and
// the caps on streams.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "fixture.h"
#include "http_client.h"
#include "stormstat/front/options.h"
#include "stormstat/front/run.h"
#include "stormstat/engine/engine.h"
#include "stormstat/front/serve/feed.h"
#include "stormstat/front/serve/listen.h"
#include "stormstat/front/serve/metrics.h"
#include "stormstat/front/serve/routes.h"
#include "stormstat/lib/runlog.h"
#include "stormstat/front/serve/runlog.h"
#include "stormstat/front/serve/serve.h"
#include "stormstat/front/serve/server.h"
#include "stormstat/lib/truetime.h"

namespace {

using nlohmann::json;
using stormstat::Date;
using stormstat::TrueMillis;
using stormstat::TrueTimeOfWall;
using stormstat::WallMillis;
using stormstat::WallTime;
using stormstat::serve::LiveFeed;
using stormstat::serve::Request;
using stormstat::serve::Response;
using stormstat::serve::Site;
using stormstattest::Fetch;
using stormstattest::HttpAnswer;
using stormstattest::kHeader;
using stormstattest::Line;
using stormstattest::TempFolder;

// Times of day are milliseconds since midnight. A whole day is 86,400,000 of them, so sums and
// products of these constants stay far below the 32-bit limit of about 4.29 thousand million.
constexpr uint32_t kSecond = 1000;
constexpr uint32_t kMinute = 60 * kSecond;
constexpr uint32_t kHour = 60 * kMinute;
// The day files end their lines in CR LF, so text appended by hand in the tests below must bring
// its own.
const std::string kCrLf = "\r\n";
// The fixture's clock stands at noon of this day and its counts follow from that. The file names,
// such as 20000229.GEW, are written out by hand and must be changed together with it.
const Date kToday{2000, 2, 29};
const Date kYesterday{2000, 2, 28};
const Date kEarlier{2000, 2, 20};

// The whole text of a day file: the header, then each line with its CR LF. File({}) is the header
// alone, a file without strikes, which the pages treat otherwise than no file at all.
std::string File(std::initializer_list<std::string> lines) {
  std::string text = std::string(kHeader) + kCrLf;
  for (const std::string& line : lines) text += line + kCrLf;
  return text;
}

// Central European time: winter, +01:00; set before the times below are
// worked out.
struct CentralEurope {
  CentralEurope() {
    // A full POSIX rule rather than a zone's name, so the tests do not need the machine's zone
    // database. CET is one hour ahead of UTC (POSIX counts the sign westward), summer time starts
    // on the last Sunday of March and ends on the last Sunday of October at 03:00 by the summer
    // clock.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    // Makes the C library take up the new TZ at once. The setting then stays for the rest of the
    // process.
    tzset();
  }
};

// The routes without a network: requests go straight to Site::Handle. The engine is built before
// SetUp has written the day files, so a test of the live state first calls Turn to have the folder
// read. The reports, such as /days and the CSV, are asked for without a turn.
class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Hand-counted: today three strikes in the last hour (one in the last
    // minute, two in the last ten), one in the morning; yesterday one late
    // strike; a day a week before with two storms.
    folder.Write("20000229.GEW", File({Line(2000, 2, 29, 8, 15, 0, 0, 20), Line(2000, 2, 29, 11, 5, 0, 0, 30),
                                       Line(2000, 2, 29, 11, 52, 0, 0, 40), Line(2000, 2, 29, 11, 59, 30, 250, 127)}));
    folder.Write("20000228.GEW", File({Line(2000, 2, 28, 23, 50, 0, 0, 11)}));
    folder.Write("20000220.GEW", File({Line(2000, 2, 20, 14, 0, 0, 0, 10), Line(2000, 2, 20, 14, 10, 0, 0, 90),
                                       Line(2000, 2, 20, 20, 0, 0, 0, 50)}));
  }

  // Hands the path and query over as a server would after decoding them. The query is a list of
  // pairs, not a map, so a test can give the same key twice and see it refused.
  Response Get(const std::string& path, std::vector<std::pair<std::string, std::string>> query = {},
               const std::string& method = "GET") {
    return site.Handle(Request{method, path, std::move(query)});
  }
  // The live state as the page gets it. After a change to the files a test must call Turn before
  // this. After a change of `now` alone, what depends on the clock, such as second_pass, follows
  // without a turn.
  json Now() { return json::parse(Get("/api/now").body); }

  // The order of these members matters, since C++ builds them from top to bottom: the zone before
  // `now` is worked out from wall time, the folder before the engine takes its path, then the feed
  // over the engine and the site over the feed. They are destroyed in reverse.
  CentralEurope zone;
  TempFolder folder;
  // Noon in winter time, 11:00 UTC.
  TrueMillis now = TrueTimeOfWall(WallTime(kToday, 12 * kHour));
  stormstat::LiveEngine engine{folder.Path()};
  LiveFeed feed{engine};
  // The clock captures the fixture, not the value, so a test that assigns `now` moves the site's
  // time for the requests after it.
  Site site{folder.Path(), feed, [this] { return now; }};

  // One turn of the engine at `at`: whether the page's state changed.
  bool Turn(TrueMillis at) {
    // The engine's turn comes first, as the feed's answer is about the latest turn.
    engine.Turn(at);
    return feed.LastTurnChanged();
  }
};

TEST_F(ServeTest, ApiNowCountsTheLiveFolderAndTakesAnAppendedStrike) {
  // The first turn reads what SetUp wrote. These strikes count in the state but are not announced
  // as new, which the end of this test checks.
  Turn(now);
  json state = Now();
  EXPECT_EQ(state["today"], 4);
  EXPECT_EQ(state["last_minute"], 1);
  EXPECT_EQ(state["last_10_minutes"], 2);
  EXPECT_EQ(state["last_hour"], 3);
  EXPECT_EQ(state["last_strike"], "2000-02-29T11:59:30+01:00");
  // The last strike was at 11:59:30.250, so 29.75 seconds have passed. The age is rounded down to
  // 29, while the time to the all-clear, 1800 - 29.75 = 1770.25, is rounded up to 1771.
  EXPECT_EQ(state["seconds_since_last"], 29);
  EXPECT_EQ(state["state"], "storm");
  EXPECT_EQ(state["all_clear_in"], 1800 - 29);
  EXPECT_EQ(state["file"], "20000229.GEW");
  EXPECT_EQ(state["bad_lines"], 0);
  EXPECT_EQ(state["logger"], nullptr) << "no run log";
  EXPECT_EQ(state["logger_silent"], false);
  EXPECT_EQ(state["hours"][8], 1);
  EXPECT_EQ(state["hours"][11], 3);
  EXPECT_EQ(state["recent"].size(), 5u) << "today's four and yesterday's";
  // The newest strike comes first: 127 is the strength of the one at 11:59:30.
  EXPECT_EQ(state["recent"][0]["strength"], 127);
  EXPECT_EQ(state["per_minute"][59], 1);

  // Both are taken before the append: the version must rise with the change, and the sequence
  // number marks where news begins, so that StrikesFrom gives the appended strike and none of the
  // first four.
  const uint64_t before = feed.Version();
  const uint64_t seq = feed.NextSeq();
  // One good line and one bad in the same append: the strike must be counted although junk follows
  // it, and the junk must raise bad_lines to 1 without touching the strikes.
  folder.Append("20000229.GEW", Line(2000, 2, 29, 11, 59, 59, 0, 66) + kCrLf + "junk" + kCrLf);
  EXPECT_TRUE(Turn(now));
  EXPECT_GT(feed.Version(), before);
  state = Now();
  EXPECT_EQ(state["today"], 5);
  // 11:59:30.250 and 11:59:59 both lie within the minute before noon. The newer one is one second
  // old, hence 1799 seconds to the all-clear below.
  EXPECT_EQ(state["last_minute"], 2);
  EXPECT_EQ(state["last_strike"], "2000-02-29T11:59:59+01:00");
  EXPECT_EQ(state["all_clear_in"], 1799);
  EXPECT_EQ(state["bad_lines"], 1);
  std::vector<stormstat::serve::Strike> strikes;
  ASSERT_TRUE(feed.StrikesFrom(seq, 100, strikes));
  ASSERT_EQ(strikes.size(), 1u) << "what was there at the start is no news";
  EXPECT_EQ(strikes[0].strength, 66);
  // A turn without change must say so, because the server tests pass this answer on to
  // Server::Tick.
  EXPECT_FALSE(Turn(now)) << "nothing new";
}

TEST_F(ServeTest, StateIsQuietStormOrAllClear) {
  // One row of the table. An all-clear time of nullptr becomes JSON null, meaning that no
  // countdown runs, which is not the same as 0 seconds left.
  struct Case {
    bool yesterday;     // a strike at 23:50 the day before
    std::string today;  // the file's content; empty: no file
    uint32_t at;        // ms of today
    const char* state;
    json allClearIn;
  };
  const uint32_t noon = 12 * kHour;
  // A storm ends 30 minutes after its last strike. A strike at 23:50 seen at 00:10 is 20 minutes
  // old, which leaves 600 seconds. At noon a strike at 11:29 is 31 minutes old and the storm is
  // over, while one at 11:30:00.001 still has a millisecond to go, which is rounded up to 1
  // second.
  const Case cases[] = {
      {false, "", noon, "quiet", nullptr},
      {false, File({}), noon, "quiet", nullptr},
      {true, "", 10 * kMinute, "storm", 10 * 60},
      // Its all-clear came today: all clear until midnight.
      {true, "", noon, "all_clear", nullptr},
      {false, File({Line(kToday, 11 * kHour + 29 * kMinute, 5)}), noon, "all_clear", nullptr},
      {false, File({Line(kToday, 11 * kHour + 30 * kMinute + 1, 5)}), noon, "storm", 1},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder, engine, feed and site, since the fixture's folder already
    // holds strikes that would decide the state.
    TempFolder other;
    if (c.yesterday) other.Write("20000228.GEW", File({Line(2000, 2, 28, 23, 50, 0, 0, 11)}));
    // An empty text stands for a missing file, so nothing is written. The header-only file of the
    // second case is not empty and is written.
    if (!c.today.empty()) other.Write("20000229.GEW", c.today);
    const TrueMillis at = TrueTimeOfWall(WallTime(kToday, c.at));
    stormstat::LiveEngine otherEngine(other.Path());
    LiveFeed otherFeed(otherEngine);
    // The turn and the site's clock must use the same moment, or the countdown would be reckoned
    // from a different time than the strikes were read at.
    otherEngine.Turn(at);
    Site otherSite(other.Path(), otherFeed, [&] { return at; });
    const json state = json::parse(otherSite.Handle({"GET", "/api/now", {}}).body);
    EXPECT_EQ(state["state"], c.state) << c.today << " at " << c.at;
    EXPECT_EQ(state["all_clear_in"], c.allClearIn) << c.today << " at " << c.at;
  }
}

TEST_F(ServeTest, AFileCutBackOrReplacedIsCountedAnewAndNotSentAsNewStrikes) {
  Turn(now);
  // The place where news would begin. None of the rewrites below may put a strike at or after it,
  // although each of them changes the counts.
  const uint64_t seq = feed.NextSeq();
  folder.Write("20000229.GEW", File({Line(2000, 2, 29, 9, 0, 0, 0, 1)}));  // shorter: cut back
  Turn(now);
  // Each of these answers would be too high if the old counts were kept and the shorter file
  // merely read on from where the last turn stopped.
  EXPECT_EQ(Now()["today"], 1);
  EXPECT_EQ(Now()["hours"][11], 0);
  EXPECT_EQ(Now()["last_hour"], 0);
  EXPECT_EQ(Now()["last_strike"], "2000-02-29T09:00:00+01:00") << "the strikes cut off are gone";

  // Replaced by a new file (another inode) of the same length and more.
  const std::string replacement = File({Line(2000, 2, 29, 9, 0, 0, 0, 1), Line(2000, 2, 29, 11, 58, 0, 0, 2)});
  // The replacement is written in full under another name and then renamed over the day file, so a
  // turn cannot see it half written. It begins with the very bytes already read, so as far as
  // content goes it looks like growth by one strike.
  folder.Write("20000229.GEW.new", replacement);
  std::filesystem::rename(folder / "20000229.GEW.new", folder / "20000229.GEW");
  Turn(now);
  EXPECT_EQ(Now()["today"], 2);
  EXPECT_EQ(Now()["last_10_minutes"], 1);
  std::vector<stormstat::serve::Strike> strikes;
  ASSERT_TRUE(feed.StrikesFrom(seq, 100, strikes));
  // Taken for growth, the strike at 11:58 would stand here as news. A file replaced is counted
  // again from its start, and its strikes are not announced.
  EXPECT_TRUE(strikes.empty());

  // Written anew in place (the same inode) to more than was read: only the
  // bytes tell it from growth.
  folder.Write("20000229.GEW", File({Line(2000, 2, 29, 10, 0, 0, 0, 3), Line(2000, 2, 29, 10, 30, 0, 0, 4),
                                     Line(2000, 2, 29, 11, 59, 30, 0, 5)}));
  Turn(now);
  // Three strikes and not five: the two read before are dropped, as the new text differs from the
  // first strike on.
  EXPECT_EQ(Now()["today"], 3);
  EXPECT_EQ(Now()["hours"][10], 2);
  EXPECT_EQ(Now()["last_minute"], 1);

  // With today's file gone the last strike falls back to yesterday's file, while the counts of
  // today go to zero.
  std::filesystem::remove(folder / "20000229.GEW");
  Turn(now);
  EXPECT_EQ(Now()["file_seen"], false);
  EXPECT_EQ(Now()["today"], 0) << "a file gone holds no strikes";
  EXPECT_EQ(Now()["last_minute"], 0);
  EXPECT_EQ(Now()["last_strike"], "2000-02-28T23:50:00+01:00") << "yesterday's last";
}

// Every day of the span, a day without a file as the run log says it,
// times in ISO 8601 with their offset, bad lines per day.
TEST_F(ServeTest, ApiDaysIsEveryDayOfTheSpanAsked) {
  // This bad line must show in the day's own bad_lines and in the total, and leave the three
  // strikes of that day as they are.
  folder.Append("20000220.GEW", "not an event\r\n");
  const json all = json::parse(Get("/api/days").body);
  // Counted with both ends: three days with a file and the seven from the 21st to the 27th without
  // one.
  ASSERT_EQ(all["days"].size(), 10u) << "the 20th to today, the 29th";
  const json& day = all["days"][0];
  EXPECT_EQ(day["date"], "2000-02-20");
  EXPECT_EQ(day["file"], true);
  EXPECT_EQ(day["events"], 3);
  EXPECT_EQ(day["first"], "2000-02-20T14:00:00+01:00");
  EXPECT_EQ(day["last"], "2000-02-20T20:00:00+01:00");
  EXPECT_EQ(day["max_strength"], 90);
  // (10 + 90 + 50) / 3 = 50.
  EXPECT_DOUBLE_EQ(day["mean_strength"].get<double>(), 50.0);
  // Ten minutes from 14:00 end before 14:10, so the second strike does not fall into them. Each of
  // the three strikes is then alone in its ten minutes, and of equal counts the earliest is given.
  EXPECT_EQ(day["busiest_10_minutes"]["start"], "2000-02-20T14:00:00+01:00");
  EXPECT_EQ(day["busiest_10_minutes"]["events"], 1);
  EXPECT_EQ(day["hours"][14], 2);
  EXPECT_EQ(day["bad_lines"], 1);
  EXPECT_EQ(all["bad_lines"], 1);
  const json& gap = all["days"][1];
  EXPECT_EQ(gap["date"], "2000-02-21");
  EXPECT_EQ(gap["file"], false);
  EXPECT_EQ(gap["says"], "no file");
  EXPECT_TRUE(gap["events"].is_null()) << "no run log: nobody knows";

  // The run covers the 20th and the 21st and ends at the first moment of the 22nd. The 21st is
  // therefore known to have had no strikes and gets a count of 0, while the 23rd lies after the
  // run and stays null.
  folder.Write("stormlog.runs", "2000-02-20T00:00:00+01:00 start LPT1 378h ppdev\n"
                                "2000-02-22T00:00:00+01:00 end LPT1 378h F10\n");
  const json two = json::parse(Get("/api/days", {{"from", "2000-02-21"}, {"to", "2000-02-23"}}).body);
  ASSERT_EQ(two["days"].size(), 3u);
  EXPECT_EQ(two["days"][0]["says"], "quiet");
  EXPECT_EQ(two["days"][0]["events"], 0);
  EXPECT_EQ(two["days"][2]["says"], "not recorded");
  EXPECT_TRUE(two["days"][2]["events"].is_null());
  // The 29th lies after the run's end, yet its file holds four strikes: what is in a file counts,
  // whatever the run log says.
  EXPECT_EQ(json::parse(Get("/api/days", {{"from", "2000-02-28"}, {"to", "2000-02-29"}}).body)["days"][1]["events"], 4);
}

// In the hour the autumn change repeats, a time carries the offset of the
// pass the file's order puts it in, not a guess from which end of the day
// it is.
TEST_F(ServeTest, ApiDaysGivesTheRepeatedHoursTimesTheirPass) {
  // The clock times run 01:30, 02:10, 02:05. The step back from 02:10 to 02:05 shows that the
  // clock was changed between them, so the last strike belongs to the second pass, at +01:00.
  folder.Write("20001029.GEW", File({Line(2000, 10, 29, 1, 30, 0, 0, 10), Line(2000, 10, 29, 2, 10, 0, 0, 20),
                                     Line(2000, 10, 29, 2, 5, 0, 0, 30)}));
  // Here the times only rise, from 02:00 to 02:55, so nothing shows a change of the clock between
  // them and both stay in the first pass, at +02:00.
  folder.Write("20011028.GEW", File({Line(2001, 10, 28, 2, 0, 0, 0, 10), Line(2001, 10, 28, 2, 55, 0, 0, 99)}));
  const json late = json::parse(Get("/api/days", {{"from", "2000-10-29"}, {"to", "2000-10-29"}}).body)["days"][0];
  EXPECT_EQ(late["first"], "2000-10-29T01:30:00+02:00");
  EXPECT_EQ(late["last"], "2000-10-29T02:05:00+01:00") << "after the clock went back";
  const json early = json::parse(Get("/api/days", {{"from", "2001-10-28"}, {"to", "2001-10-28"}}).body)["days"][0];
  EXPECT_EQ(early["first"], "2001-10-28T02:00:00+02:00");
  EXPECT_EQ(early["last"], "2001-10-28T02:55:00+02:00") << "both before the clock went back";
}

// The bytes of `stormstat ARGS... FOLDER`.
std::string CommandLine(std::vector<std::string> arguments, const std::string& folder) {
  arguments.push_back(folder);
  stormstat::Options options;
  std::string error;
  EXPECT_TRUE(stormstat::ParseOptions(arguments, options, error)) << error;
  std::ostringstream out, err;
  stormstat::RunReport(options, out, err);
  return out.str();
}

TEST_F(ServeTest, CsvAndSvgAreTheCommandLinesBytes) {
  // Comparing whole bodies ties the web page to the command line: a change of format in one of
  // them alone fails here.
  EXPECT_EQ(Get("/events.csv").body, CommandLine({"--csv"}, folder.Path()));
  const Response csv = Get("/events.csv", {{"from", "2000-02-21"}, {"to", "2000-02-29"}});
  EXPECT_EQ(csv.body, CommandLine({"--csv", "--from", "2000-02-21", "--to", "2000-02-29"}, folder.Path()));
  EXPECT_EQ(csv.type, "text/csv; charset=utf-8");

  const Response svg = Get("/chart.svg", {{"from", "2000-02-20"}, {"to", "2000-02-20"}});
  EXPECT_EQ(svg.status, 200);
  EXPECT_EQ(svg.type, "image/svg+xml");
  // The argument \"-\" after --svg sends the chart to standard output, where CommandLine picks it
  // up.
  EXPECT_EQ(svg.body, CommandLine({"--svg", "-", "--from", "2000-02-20", "--to", "2000-02-20"}, folder.Path()));
  EXPECT_EQ(Get("/chart.svg").body, CommandLine({"--svg", "-"}, folder.Path()));
  // A span without day files still has an axis to draw, as on the command line.
  EXPECT_EQ(Get("/chart.svg", {{"from", "1999-01-01"}, {"to", "1999-01-02"}}).body,
            CommandLine({"--svg", "-", "--from", "1999-01-01", "--to", "1999-01-02"}, folder.Path()));
  // With both ends given there is an axis to draw even without files, as just checked. With a
  // start alone and no file after it there is no end for the axis.
  EXPECT_EQ(Get("/chart.svg", {{"from", "2001-01-01"}}).status, 404) << "no days and no span: no chart";
}

TEST_F(ServeTest, PagesLinkToEachOtherAndShowTheDays) {
  const Response days = Get("/days");
  EXPECT_EQ(days.status, 200);
  EXPECT_NE(days.body.find("<a href=\"/day/2000-02-20\">"), std::string::npos);
  // Three strikes on the 20th, one on the 28th and four on the 29th.
  EXPECT_NE(days.body.find("3 days, 8 strikes, strongest 127"), std::string::npos);
  EXPECT_LT(days.body.find("2000-02-29"), days.body.find("2000-02-20")) << "newest first";

  const Response day = Get("/day/2000-02-28");
  EXPECT_EQ(day.status, 200);
  // The links go to the nearest day that has a file: from the 28th back to the 20th, over the
  // seven days between that have none.
  EXPECT_NE(day.body.find("href=\"/day/2000-02-20\" rel=\"prev\""), std::string::npos);
  EXPECT_NE(day.body.find("href=\"/day/2000-02-29\" rel=\"next\""), std::string::npos);
  // Inside an HTML attribute the & of the query must be written as an entity, so the page's source
  // is compared in that form.
  EXPECT_NE(day.body.find("src=\"/chart.svg?from=2000-02-28&amp;to=2000-02-28\""), std::string::npos);
  const Response missing = Get("/day/2000-02-25");
  EXPECT_EQ(missing.status, 404);
  EXPECT_NE(missing.body.find("rel=\"next\""), std::string::npos) << "still a way on";

  const Response storms = Get("/storms");
  // 2000-02-20 holds two storms (14:00-14:10 and 20:00).
  EXPECT_NE(storms.body.find("<td class=\"wrap\"><a href=\"/day/2000-02-20\">2000-02-20</a> 14:00:00</td><td>14:10:00</td>"),
            std::string::npos);
  EXPECT_NE(storms.body.find("2000-02-20</a> 20:00:00</td><td>20:00:00</td>"), std::string::npos);
  const Response months = Get("/months");
  EXPECT_NE(months.body.find("February 2000"), std::string::npos);
  EXPECT_NE(months.body.find("<a href=\"/day/2000-02-29\">2000-02-29</a> (4)"), std::string::npos);
  // --by month's own row: 8 strikes on 3 storm days in 6 storms (two on the
  // 20th, the 28th's late one, three on the 29th), 3 of the 10 days from the
  // first file to the last with a file.
  EXPECT_NE(months.body.find("<td class=\"wrap\">February 2000</td><td class=\"n\">8</td><td class=\"n opt\">3</td><td "
                             "class=\"n\">6</td><td class=\"wrap\">127 on <a href=\"/day/2000-02-29\">"),
            std::string::npos)
      << months.body;
  // The last two cells are the three days with a file and the seven without one.
  EXPECT_NE(months.body.find("(4)</td><td class=\"n opt\">3</td><td class=\"n opt\">7</td></tr>"), std::string::npos)
      << months.body;

  for (const char* path : {"/", "/days", "/day/2000-02-28", "/storms", "/months"}) {
    const Response page = Get(path);
    EXPECT_EQ(page.type, "text/html; charset=utf-8") << path;
    EXPECT_EQ(page.policy, stormstat::serve::kPagePolicy) << path;
    // A broad search on purpose: a link, script or picture with an absolute address would contain
    // this text, and so would an XML namespace, so an inline SVG in a page must do without one.
    EXPECT_EQ(page.body.find("http"), std::string::npos) << path << ": nothing from elsewhere";
    EXPECT_EQ(page.body.find("style="), std::string::npos) << path << ": nothing the policy blocks";
  }
}

// The rows of a page's table body, each as its cells' texts.
std::vector<std::string> BodyRows(const std::string& html) {
  std::vector<std::string> rows;
  const size_t body = html.find("<tbody>");
  for (size_t at = html.find("<tr", body); body != std::string::npos && at != std::string::npos;
       at = html.find("<tr", at + 1)) {
    // If the closing tag is missing, find gives npos, the count becomes huge and substr stops at
    // the end of the page.
    const std::string row = html.substr(at, html.find("</tr>", at) - at);
    std::string text;
    bool inTag = false;
    for (size_t i = 0; i < row.size(); ++i) {
      if (row[i] == '<') {
        // A new cell adds a space once the row has some text, so an empty cell shows as a doubled
        // space. The cells \"03\", \"0\" and two empty ones give \"03 0  \".
        if (row.compare(i, 3, "<td") == 0 && !text.empty()) text += ' ';
        inTag = true;
      } else if (row[i] == '>') {
        inTag = false;
      } else if (!inTag) {
        text += row[i];
      }
    }
    rows.push_back(text);
  }
  return rows;
}

// The pages' clock times carry no offset: one of the second pass of the
// hour the autumn change repeats is marked as the reports mark it, the note
// under the table, and /api/now gives the live page the second pass to
// mark its own by, with today's strikes in it for its hours. Away from the
// change every answer is as it was.
TEST_F(ServeTest, TheRepeatedHoursSecondPassIsMarkedOnThePages) {
  Turn(now);
  // The fixture's days in February have no repeated hour, so neither the live state nor the pages
  // may carry a mark or the field.
  EXPECT_FALSE(Now().contains("second_pass"));
  for (const char* path : {"/days", "/storms", "/day/2000-02-20"}) EXPECT_EQ(Get(path).body.find('*'), std::string::npos);

  // Three storms: 01:30 and 02:10 of summer time, 02:05 after the clock went
  // back; the page looked at, at 02:06 winter time.
  folder.Write("20001029.GEW", File({Line(2000, 10, 29, 1, 30, 0, 0, 10), Line(2000, 10, 29, 2, 10, 0, 0, 20),
                                     Line(2000, 10, 29, 2, 5, 0, 0, 30)}));
  // The day number is widened to 64 bits before the multiplication: 11,259 days of 86,400,000 ms
  // are about 973 thousand million, far more than 32 bits hold.
  const TrueMillis midnightUtc = TrueMillis{stormstat::DayNumber({2000, 10, 29})} * stormstat::kMillisPerDay;
  // 01:06 UTC. The clock went back at 01:00 UTC, so this is 02:06 winter time, one minute after
  // the last strike.
  now = midnightUtc + 66 * kMinute;
  Turn(now);
  const std::string note = "* 02:00-03:00 of 2000-10-29 the second time, after summer time ended (+01:00)";
  const json state = Now();
  EXPECT_EQ(state["last_strike"], "2000-10-29T02:05:00+01:00");
  // Today's hours by the clock, and how many of them in the second pass.
  EXPECT_EQ(state["hours"][2], 2);
  EXPECT_EQ(state["second_pass"],
            json::parse(R"([{"from": "2000-10-29T02:00:00+01:00", "to": "2000-10-29T03:00:00+01:00", "note": ")" + note +
                        R"(", "strikes": 1}])"));

  const std::string days = Get("/days").body;
  const std::vector<std::string> rows = BodyRows(days);
  ASSERT_FALSE(rows.empty());
  // Date, strikes, first and last time, strongest, mean (10 + 20 + 30) / 3 = 20.0, and the start
  // of the busiest ten minutes. With one strike in each, the earliest is taken. The text compared
  // is exactly 40 characters long and ends with the space before the next cell.
  EXPECT_EQ(rows[0].substr(0, 40), "2000-10-29 3 01:30 02:05* 30 20.0 01:30 ") << rows[0];
  EXPECT_NE(days.find("</table></div>\n<p class=\"say\">" + note + "</p>\n</main>"), std::string::npos) << days;
  const std::string storms = Get("/storms").body, day = Get("/day/2000-10-29").body;
  // The second strike comes 40 minutes after the first, and the third 55 minutes after the second
  // in true time, so each is a storm of its own. By the clock the third would seem to come five
  // minutes before the second. The star must stand on it and not on 02:10.
  for (const std::string& page : {storms, day}) {
    EXPECT_NE(page.find("02:05:00*</td><td>02:05:00*</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("02:10:00</td><td>02:10:00</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td class=\"n opt\">02:05* (1)</td>"), std::string::npos) << page;
  }
  EXPECT_NE(storms.find("<p class=\"say\">" + note + "</p>\n</main>"), std::string::npos) << storms;
  // The day's hours as the day view has them, the second pass a row of its
  // own; the note once, under the hours.
  const std::vector<std::string> hours = BodyRows(day);
  // The rows are picked by index below, so the table must be long enough first.
  ASSERT_GT(hours.size(), 4u);
  EXPECT_EQ(hours[2], "02 1  20");
  EXPECT_EQ(hours[3], "02* 1  30");
  EXPECT_EQ(hours[4], "03 0  ");
  EXPECT_NE(day.find("</tbody></table></div>\n<p class=\"say\">" + note + "</p>\n<h2>Storms</h2>"), std::string::npos)
      << day;
  // The first and the last place found are the same, so the note stands on the page exactly once
  // although two of its tables have marked times.
  EXPECT_EQ(day.find(note), day.rfind(note));

  // Before the change nothing is marked yet; eight days on the live page no
  // longer shows that day's times.
  now = midnightUtc + 30 * kMinute;
  // 00:30 UTC is 02:30 of summer time, still the first pass. There is no Turn here: the field goes
  // by the site's clock, although the file already holds the strike at 02:05 of the second pass.
  EXPECT_FALSE(Now().contains("second_pass"));
  // The product is 777,600,000 and still fits in 32 bits.
  now = midnightUtc + 9 * 24 * 60 * kMinute;
  EXPECT_FALSE(Now().contains("second_pass"));
}

// Every day from the first file to today, the days without one as the
// terminal's table says them: by the run log where there is one (run A
// from the 20th to the 23rd 10:00, run B from the 27th, still running at
// noon on the 29th), else only "no file". Over 62 days, alike days without
// a file are one row.
TEST_F(ServeTest, TheDaysAreEveryDayToTodaySaidAsTheTableSaysThem) {
  const std::string runLog =
      "2000-02-20T00:00:00+01:00 start LPT1 378h ppdev\n"
      "2000-02-23T10:00:00+01:00 end LPT1 378h F10\n"
      "2000-02-27T00:00:00+01:00 start LPT1 378h ppdev\n"
      "2000-02-29T11:30:00+01:00 running LPT1 378h\n";
  // From 1 March to 1 May are 31 + 30 + 1 = 62 days without a file. With the ten from 20 to 29
  // February the span is 72 days, which is over the 62 from which alike days are joined into one
  // row.
  const TrueMillis mayDay = TrueTimeOfWall(WallTime({2000, 5, 1}, 12 * kHour));
  // The cases share the fixture's folder, so those without a run log must stay ahead of those with
  // one. The sums can be checked by hand: with the run log the 20th to 23rd and the 27th to 29th
  // make 7 days recorded, and the 24th to 26th are 3 not recorded. By May Day the 62 later days
  // make that 65.
  const struct {
    const char* name;
    bool withRunLog;
    TrueMillis at;
    std::vector<std::string> rows;  // newest first; a file's row by its date and strikes
    std::string count;
  } cases[] = {  // the run log, once written, stays
      {"no run log", false, now,
       {"2000-02-29 4", "2000-02-28 1", "2000-02-27 no file", "2000-02-26 no file", "2000-02-25 no file",
        "2000-02-24 no file", "2000-02-23 no file", "2000-02-22 no file", "2000-02-21 no file", "2000-02-20 3"},
       "3 days with a file, 7 with no file"},
      // 72 days to May Day.
      {"no run log, long", false, mayDay,
       {"2000-03-01 .. 2000-05-01 no file, 62 days", "2000-02-29 4", "2000-02-28 1",
        "2000-02-21 .. 2000-02-27 no file, 7 days", "2000-02-20 3"},
       "3 days with a file, 69 with no file"},
      {"run log", true, now,
       {"2000-02-29 4", "2000-02-28 1", "2000-02-27 quiet", "2000-02-26 not recorded", "2000-02-25 not recorded",
        "2000-02-24 not recorded", "2000-02-23 partly recorded, hours 00-10", "2000-02-22 quiet",
        "2000-02-21 quiet", "2000-02-20 3"},
       "7 days recorded (1 partly), 4 quiet, 3 not recorded"},
      // Run B ended at its last line, 11:30 on the 29th: that day is partly recorded too.
      {"run log, long", true, mayDay,
       {"2000-03-01 .. 2000-05-01 not recorded, 62 days", "2000-02-29 partly recorded 4", "2000-02-28 1",
        "2000-02-27 quiet",
        "2000-02-24 .. 2000-02-26 not recorded, 3 days", "2000-02-23 partly recorded, hours 00-10",
        "2000-02-21 .. 2000-02-22 quiet, 2 days", "2000-02-20 3"},
       "7 days recorded (2 partly), 4 quiet, 65 not recorded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.withRunLog) folder.Write("stormlog.runs", runLog);
    now = c.at;
    const std::string page = Get("/days").body;
    const std::vector<std::string> rows = BodyRows(page);
    // The number of rows is settled first, because the next loop uses one index for both lists. It
    // also shows that the joined rows really are joined.
    ASSERT_EQ(rows.size(), c.rows.size()) << page;
    // The beginnings alone are compared. A day with strikes goes on with its times and strengths,
    // which other tests look at.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].substr(0, c.rows[i].size()), c.rows[i]) << i;
    EXPECT_NE(page.find("<p>" + c.count + "</p>"), std::string::npos) << page;
    EXPECT_NE(page.find("3 days, 8 strikes, strongest 127"), std::string::npos) << "the files' own summary";
    EXPECT_NE(page.find("<a href=\"/day/2000-02-20\">2000-02-20</a>"), std::string::npos);
    // The 21st has no file in any of the cases, so its date may stand in a row but not in an
    // address.
    EXPECT_EQ(page.find("/day/2000-02-21"), std::string::npos) << "no link to a day without a file";
  }
}

// A storm from the day before is dated where it starts, and the storms of
// a day are in order of start.
TEST_F(ServeTest, TheDayShowsAStormFromTheDayBeforeWholeAndInOrder) {
  // The strikes at 23:50, 00:10 and 00:15 are 20 and 5 minutes apart, so the storm runs on over
  // midnight: 25 minutes with three strikes, spread over two files. 15:25 is a storm of its own.
  folder.Write("20000301.GEW", File({Line(2000, 3, 1, 23, 50, 0, 0, 7)}));
  folder.Write("20000302.GEW", File({Line(2000, 3, 2, 0, 10, 0, 0, 8), Line(2000, 3, 2, 0, 15, 0, 0, 9),
                                     Line(2000, 3, 2, 15, 25, 0, 0, 60)}));
  // On the second day the storm is shown whole, not from midnight on: its start carries the date
  // and a link to the day before, and its count includes the strike in the other file.
  const std::string day = Get("/day/2000-03-02").body;
  const size_t night = day.find("<td class=\"wrap\"><a href=\"/day/2000-03-01\">2000-03-01</a> 23:50:00</td><td>00:15:00</td>"
                                "<td class=\"n opt\">0:25</td><td class=\"n\">3</td>");
  const size_t afternoon = day.find("<td class=\"wrap\">15:25:00</td><td>15:25:00</td>");
  EXPECT_NE(night, std::string::npos) << day;
  EXPECT_NE(afternoon, std::string::npos) << day;
  EXPECT_LT(night, afternoon) << "in order of start";
  // Seen from the first day it is the end that needs a date, as the start is on the page's own
  // day.
  const std::string before = Get("/day/2000-03-01").body;
  EXPECT_NE(before.find("<td class=\"wrap\">23:50:00</td><td>2000-03-02 00:15:00</td>"), std::string::npos) << before;
}

// A day without a file as the run log says it: quiet is a day like any
// other, not recorded is not there; a file without strikes is quiet in a
// word, and a partly recorded day and its bad lines are named.
TEST_F(ServeTest, TheDayPagesSayWhatTheRunLogSays) {
  folder.Write("stormlog.runs",
               "2000-02-20T00:00:00+01:00 start LPT1 378h ppdev\n"
               "2000-02-23T10:00:00+01:00 end LPT1 378h F10\n"
               "2000-02-27T00:00:00+01:00 start LPT1 378h ppdev\n"
               "2000-02-29T11:30:00+01:00 running LPT1 378h\n");
  // A file with the header alone. The 27th then has a file without strikes and the 22nd has no
  // file at all. Both are quiet, but the page says it in different words.
  folder.Write("20000227.GEW", File({}));
  // Laid out like a strike, but there is no hour 25, so the line is counted as bad and left out.
  folder.Append("20000220.GEW", "2000/02/20 @ 25:00:00:000  bad\r\n");
  const struct {
    const char* date;
    int status;
    const char* says;
  } cases[] = {
      {"2000-02-22", 200, "Quiet: the logger ran all day and no strike came."},
      {"2000-02-23", 200, "Quiet, partly recorded, hours 00-10: no strike came while the logger ran."},
      {"2000-02-25", 404, "Not recorded: the logger did not run on this day."},
      {"2000-02-27", 200, "Quiet: no strikes."},
      {"2000-02-20", 200, "1 bad line of the file left out."},
  };
  for (const auto& c : cases) {
    // The status follows the run log: a recorded day without a file is a page with 200, a day that
    // was not recorded is a 404 which still says why.
    const Response page = Get(std::string("/day/") + c.date);
    EXPECT_EQ(page.status, c.status) << c.date;
    EXPECT_NE(page.body.find(c.says), std::string::npos) << c.date << "\n" << page.body;
  }
  const std::string days = Get("/days").body;
  // A quiet day that has a file keeps its link, with the word standing across the remaining
  // columns.
  EXPECT_NE(days.find("2000-02-27</a></td><td colspan=\"6\"><span class=\"say\">quiet</span>"), std::string::npos)
      << days;
  EXPECT_NE(days.find("2000-02-20</a> <span class=\"mark bad\">1 bad line</span>"), std::string::npos) << days;
  EXPECT_NE(days.find("1 bad lines skipped (on the days marked)"), std::string::npos);
}

// The hours of a day as 24 cells that keep their place, an hour not
// recorded hatched.
TEST_F(ServeTest, TheDaysHoursAre24CellsInPlace) {
  // The log begins at 10:00. 9:00 is therefore not recorded and 10:00 is recorded without a
  // strike, while the strike at 8:15 came before the log begins and must be shown all the same.
  folder.Write("stormlog.runs",
               "2000-02-29T10:00:00+01:00 start LPT1 378h ppdev\n"
               "2000-02-29T11:59:00+01:00 running LPT1 378h\n");
  const std::string days = Get("/days").body;
  // The search for the cells starts at the link of the 29th, so that it finds the drawing of that
  // row and not another day's.
  const size_t today = days.find("<a href=\"/day/2000-02-29\">");
  const size_t cells = days.find("<svg class=\"hours24\"", today);
  const std::string row = days.substr(cells, days.find("</svg>", cells) - cells);
  size_t rects = 0;
  for (size_t at = row.find("<rect"); at != std::string::npos; at = row.find("<rect", at + 1)) ++rects;
  // An hour without a strike and an hour not recorded still get a cell each. The cells are ten
  // units wide, so hour 8 begins at x = 80 and hour 10 at x = 100.
  EXPECT_EQ(rects, 24u);
  EXPECT_NE(row.find("class=\"some\" x=\"80\""), std::string::npos) << "a strike is recorded, whatever the log says";
  EXPECT_NE(row.find("<title>11:00 3</title>"), std::string::npos) << row;
  EXPECT_NE(row.find("<title>9:00 not recorded</title>"), std::string::npos);
  EXPECT_NE(row.find("class=\"zero\" x=\"100\""), std::string::npos) << "10:00 recorded, no strike";
}

TEST_F(ServeTest, RefusesWhatIsNotARouteOrADate) {
  struct Case {
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;
    std::string method;
    int status;
  };
  // Under /day/ whatever is not exactly a date is a bad request, while an unknown path elsewhere
  // is a 404. A key given twice is refused, an unknown key is ignored. The ten years from 1990 to
  // 1999, 3,652 days, are still listed, but 1970 to the fixture's today, 11,017 days, is too long.
  const Case cases[] = {
      {"/day/../../etc/passwd", {}, "GET", 400},
      {"/day/2000-02-30", {}, "GET", 400},
      {"/day/2000-2-28", {}, "GET", 400},
      {"/day/2000-02-28/", {}, "GET", 400},
      {"/day/", {}, "GET", 400},
      {"/../etc/passwd", {}, "GET", 404},
      {"/days/", {}, "GET", 404},
      {"/index.html", {}, "GET", 404},
      {"/api/days", {{"from", "yesterday"}}, "GET", 400},
      {"/api/days", {{"from", "2000-02-28"}, {"from", "2000-02-29"}}, "GET", 400},
      {"/events.csv", {{"from", "2000-02-29"}, {"to", "2000-02-28"}}, "GET", 400},
      {"/chart.svg", {{"to", "2000-13-01"}}, "GET", 400},
      {"/api/days", {{"other", "x"}}, "GET", 200},
      // A span is listed day by day: a few bytes may not ask for megabytes.
      {"/api/days", {{"from", "1000-01-01"}, {"to", "9999-12-31"}}, "GET", 400},
      {"/api/days", {{"from", "1970-01-01"}}, "GET", 400},
      {"/api/days", {{"to", "9998-12-31"}}, "GET", 400},
      {"/api/days", {{"from", "1990-01-01"}, {"to", "1999-12-31"}}, "GET", 200},
      {"/", {}, "POST", 405},
      {"/api/now", {}, "PUT", 405},
      {"/api/now", {}, "HEAD", 200},
  };
  for (const Case& c : cases) {
    const Response response = Get(c.path, c.query, c.method);
    EXPECT_EQ(response.status, c.status) << c.method << " " << c.path;
    // The type, the policy and the cache rule are set by the routes for refusals as well, so an
    // error page is held to the same rules as a good one.
    EXPECT_FALSE(response.type.empty()) << c.path;
    EXPECT_FALSE(response.policy.empty()) << c.path;
    EXPECT_FALSE(response.cacheControl.empty()) << c.path;
    // The text a password file would begin with: no answer to the paths above may contain it.
    EXPECT_EQ(response.body.find("root:"), std::string::npos) << c.path;
    if (c.status == 405) {
      EXPECT_EQ(response.allow, "GET, HEAD");
    }
  }
}

// Of a true time: "YYYY-MM-DDTHH:MM:SS+00:00".
std::string UtcStamp(TrueMillis at) {
  const stormstat::Date date = stormstat::DateOfDayNumber(static_cast<int32_t>(at / 86'400'000));
  const int64_t seconds = at % 86'400'000 / 1000;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d+00:00", date.year, date.month, date.day,
                static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

// The state is judged from the last run and from the age of its newest record. At the third case
// that record is 55 minutes old and the logger counts as running. Two hours after a start with
// nothing following it, it counts as down. A word not known, coming after an end, does not start a
// new run.
TEST(RunLogTest, TheLastRunSaysWhetherTheLoggerRuns) {
  using stormstat::serve::LoggerState;
  TrueMillis start = 0;
  ASSERT_TRUE(stormstat::ParseIsoWithOffset("2026-12-25T19:03:47+01:00", start));
  const std::string started = "2026-12-25T19:03:47+01:00 start LPT1 378h ppdev\n";
  const std::string ended = started + "2026-12-25T21:10:02+01:00 end LPT1 378h signal TERM\n";
  struct Case {
    std::string log;   // empty: no run log
    TrueMillis after;  // since the start record
    LoggerState state;
  };
  const Case cases[] = {
      {"", 0, LoggerState::Unknown},
      {started, 10 * kMinute, LoggerState::Running},
      {started + "2026-12-25T20:03:47+01:00 running LPT1 378h\n", 2 * kHour - 5 * kMinute, LoggerState::Running},
      {started, 2 * kHour, LoggerState::Down},  // no end: a crash
      {ended, 3 * kHour, LoggerState::Down},
      {ended + "2026-12-25T21:10:03+01:00 newword LPT1 378h\n", 3 * kHour, LoggerState::Down},
      {ended + "2026-12-25T22:00:00+01:00 start LPT1 378h ppdev\n", 3 * kHour, LoggerState::Running},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    if (!c.log.empty()) folder.Write("stormlog.runs", c.log);
    // A new watch for each log, so that nothing remembered from the case before plays a part.
    stormstat::serve::LoggerWatch watch(folder.Path());
    EXPECT_EQ(watch.Status(start + c.after).state, c.state) << c.log;
  }
}

// A run log that cannot be read, or a bad line in it, goes to the journal
// once: the log is read again at every change, its hourly line among them.
TEST(RunLogTest, WhatIsWrongWithTheRunLogIsSaidOnce) {
  const std::string started = "2026-12-25T19:03:47+01:00 start LPT1 378h ppdev\n";
  const std::string running = "2026-12-25T20:03:47+01:00 running LPT1 378h\n";
  TrueMillis now = 0;
  ASSERT_TRUE(stormstat::ParseIsoWithOffset("2026-12-25T20:10:00+01:00", now));
  // Each case makes its own kind of bad run log. The named pipe matters most: opening one for
  // reading normally waits until somebody writes to it, so the watch must look at the kind of file
  // before it opens it, or this test would hang.
  const struct {
    const char* what;
    std::function<bool(TempFolder&)> make;
    std::string message;  // after "stormstat: FOLDER/stormlog.runs"
  } cases[] = {
      {"a named pipe", [](TempFolder& f) { return mkfifo((f / "stormlog.runs").c_str(), 0600) == 0; },
       ": not a regular file (a named pipe): not read\n"},
      {"a dangling link", [](TempFolder& f) { return symlink("gone.runs", (f / "stormlog.runs").c_str()) == 0; },
       ": a link to gone.runs, which is missing: not read\n"},
      {"a bad line",
       [&](TempFolder& f) {
         f.Write("stormlog.runs", started + "yesterday start\n");
         return true;
       },
       ":2: no time with its UTC offset and a word\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    ASSERT_TRUE(c.make(folder));
    std::ostringstream journal;
    stormstat::serve::LoggerWatch watch(folder.Path(), journal);
    // Three looks at the same fault. In the case of the bad line the log also grows before the
    // third, so it is read again with the bad line still in it, and that must not bring a second
    // message.
    watch.Status(now);
    watch.Status(now + 1000);
    if (std::string(c.what) == "a bad line") folder.Append("stormlog.runs", running);
    watch.Status(now + 2000);
    // The whole journal is compared, so a message repeated would fail. The / binds more tightly
    // than the +, which puts the file's path into the text.
    EXPECT_EQ(journal.str(), "stormstat: " + folder / "stormlog.runs" + c.message);
  }
}

TEST_F(ServeTest, LoggerSilentWhenTheRunLogSaysDownAndTheFileHasNotGrown) {
  // The time a file was last written comes from the machine's clock, so the run log here is
  // stamped by the real time too and not by the fixture's noon in 2000.
  const TrueMillis real = stormstat::TrueNow();
  // Today's file last written before the logger's end.
  const std::string today = folder / "20000229.GEW";
  // SetUp has only just written the file, so its time is set back: last written 60 seconds ago,
  // with the logger's end 30 seconds ago. The file has thus not grown since the end.
  const utimbuf before{static_cast<time_t>(real / 1000 - 60), static_cast<time_t>(real / 1000 - 60)};
  ASSERT_EQ(utime(today.c_str(), &before), 0);
  folder.Write("stormlog.runs", UtcStamp(real - 2 * kHour) + " start LPT1 378h ppdev\n" +
                                    UtcStamp(real - 30'000) + " end LPT1 378h F10\n");
  Turn(now);
  EXPECT_EQ(Now()["logger"], "down");
  EXPECT_EQ(Now()["logger_silent"], true);

  const uint64_t version = feed.Version();
  // The append gives the file the present time, later than the logger's end. Somebody is still
  // writing strikes, so the silence is taken back even though the run log still says down.
  folder.Append("20000229.GEW", Line(2000, 2, 29, 11, 59, 50, 0, 5) + kCrLf);
  EXPECT_TRUE(Turn(now));
  EXPECT_GT(feed.Version(), version);
  EXPECT_EQ(Now()["logger_silent"], false) << "the file grew after the end";

  // A new start after the end makes the logger run again.
  folder.Append("stormlog.runs", UtcStamp(real) + " start LPT1 378h ppdev\n");
  Turn(now);
  EXPECT_EQ(Now()["logger"], "running");
}

TEST(ListenAddressTest, TakesPortsAndNumericAddresses) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    bool ipv6;
    uint16_t port;
  };
  // A port alone means the loopback address. An IPv6 address needs its brackets, as otherwise its
  // last group and a port could not be told apart. Names are not looked up, so localhost is
  // refused. Port 0 is allowed, and 65536 is one more than a port can be.
  const Case cases[] = {
      {"8080", true, "127.0.0.1", false, 8080},        {"0.0.0.0:80", true, "0.0.0.0", false, 80},
      {"[::]:8080", true, "::", true, 8080},           {"[::1]:0", true, "::1", true, 0},
      {"127.0.0.1:65535", true, "127.0.0.1", false, 65535},
      {"65536", false, "", false, 0},                  {"localhost:8080", false, "", false, 0},
      {"::1:8080", false, "", false, 0},               {"127.0.0.1:", false, "", false, 0},
      {"", false, "", false, 0},                       {"/var/log", false, "", false, 0},
  };
  for (const Case& c : cases) {
    stormstat::serve::ListenAddress address;
    std::string error;
    ASSERT_EQ(stormstat::serve::ParseListenAddress(c.text, address, error), c.ok) << c.text;
    if (!c.ok) {
      // Every refusal must come with a text to show.
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.ipv6, c.ipv6);
    EXPECT_EQ(address.port, c.port);
  }
}

// Whether an argument is an address or a folder depends on what lies in the current folder, so the
// test moves into an empty one of its own and makes its folders there.
TEST(ServeOptionsTest, TheAddressIsGivenOrStandsWhereNoFolderCouldAndTheFolderOne) {
  char made[] = "/tmp/stormstat-serve-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(made), 0);
  const std::string both = "8080";  // a folder with the shape of an address
  ASSERT_EQ(mkdir(both.c_str(), 0700), 0);
  ASSERT_EQ(mkdir("d:1", 0700), 0);  // one with the shape of none
  struct Case {
    std::vector<std::string> arguments;
    bool ok;
    const char* listen;
    size_t paths;
  };
  // With --serve 8080, a folder of that name and nothing else, both readings are possible and it
  // is refused. A second path makes it the address, and --listen makes it the folder. ./8080 can
  // be nothing but a path. d:1 is no address but exists, so it is the folder, while e:1 is
  // neither.
  const Case cases[] = {
      {{"--serve"}, true, "127.0.0.1:8080", 0},
      {{"--serve", "9000"}, true, "9000", 0},
      {{"--serve", "0.0.0.0:9000", "/srv/z"}, true, "0.0.0.0:9000", 1},
      {{"--serve", "/srv/z"}, true, "127.0.0.1:8080", 1},
      {{"--serve=[::]:80", "/srv/z"}, true, "[::]:80", 1},
      {{"--serve", "--listen", "[::1]:81", "/srv/z"}, true, "[::1]:81", 1},
      {{"/srv/z", "--listen=82", "--serve"}, true, "82", 1},
      {{"--serve", both, "/srv/z"}, true, both.c_str(), 1},
      {{"--serve", "--listen", "83", both}, true, "83", 1},
      {{"--serve", both}, false, "", 0},
      {{"--serve", "d:1"}, true, "127.0.0.1:8080", 1},
      {{"--serve", "e:1"}, false, "", 0},
      {{"--serve=host:80"}, false, "", 0},
      {{"--serve", "host:80", "/srv/z"}, false, "", 0},
      {{"--serve", "99999"}, false, "", 0},
      {{"--serve", "./8080"}, true, "127.0.0.1:8080", 1},
      {{"--serve", "/a", "/b"}, false, "", 0},
      {{"--serve", "--listen", "80", "/a", "/b"}, false, "", 0},
      {{"--serve", "--day", "2000-01-01"}, false, "", 0},
      {{"--serve", "--csv"}, false, "", 0},
  };
  for (const Case& c : cases) {
    stormstat::Options options;
    std::string error;
    // Two steps that must run in this order: the parser collects the arguments, then
    // TakeServeAddress decides which of them is the address. If the parser fails the second step
    // is left out and its error stays.
    const bool ok = stormstat::ParseOptions(c.arguments, options, error) && stormstat::TakeServeAddress(options, error);
    ASSERT_EQ(ok, c.ok) << c.arguments.back() << " " << error;
    if (!c.ok) continue;
    EXPECT_EQ(options.output, stormstat::Output::Serve);
    EXPECT_EQ(options.listen, c.listen);
    // An argument taken as the address must not be left among the paths, where it would be read as
    // a folder.
    EXPECT_EQ(options.paths.size(), c.paths);
  }
  stormstat::Options options;
  std::string error;
  ASSERT_TRUE(stormstat::ParseOptions({"--serve", both}, options, error));
  EXPECT_FALSE(stormstat::TakeServeAddress(options, error));
  // The message is compared in full, because it tells the user both ways out.
  EXPECT_EQ(error, "--serve " + both + ": both a file or folder and an address; give the address as --listen " + both +
                       ", or the folder as ./" + both);
  // These names are relative, so they are removed before the test leaves the folder. The temporary
  // folder itself goes last, by its absolute path, once it is no longer the current one.
  rmdir(both.c_str());
  rmdir("d:1");
  ASSERT_EQ(chdir(here), 0);
  rmdir(made);
}

// The server on 127.0.0.1 with a free port and small caps.
class ServerTest : public ServeTest {
 protected:
  // The turn comes before the server starts, so that the first request finds the state already
  // counted. The port of the given address is replaced by 0, which lets the system choose a free
  // one, and Port() then tells which it was.
  void Start(stormstat::serve::Limits limits = {}, stormstat::serve::ListenAddress address = {}) {
    Turn(now);
    server = std::make_unique<stormstat::serve::Server>(site, feed, limits);
    address.port = 0;
    std::string error;
    ASSERT_TRUE(server->Start(address, error)) << error;
    port = server->Port();
    ASSERT_NE(port, 0);
  }
  void TearDown() override {
    // A test that is skipped before Start has no server. Otherwise it is stopped here, while the
    // site and the feed it refers to still exist.
    if (server) server->Stop();
  }

  std::unique_ptr<stormstat::serve::Server> server;
  uint16_t port = 0;
};

// For refusals as much as for pages. A status of 0 means that no answer could be read, which is
// ruled out first. The header names are looked up in lower case.
void ExpectSafeHeaders(const HttpAnswer& answer, const std::string& what) {
  EXPECT_NE(answer.status, 0) << what;
  EXPECT_FALSE(answer.headers.count("content-type") == 0) << what;
  EXPECT_EQ(answer.Header("x-content-type-options"), "nosniff") << what;
  EXPECT_NE(answer.headers.count("content-security-policy"), 0u) << what;
  EXPECT_NE(answer.headers.count("cache-control"), 0u) << what;
}

TEST_F(ServerTest, AnswersWithItsHeadersAndLimitsOnTheNetwork) {
  Start();
  struct Case {
    std::string target;
    std::string method;
    std::string headers;
    int status;
  };
  // Over our own limit for a head, but small enough to reach our code, so the refusal carries our
  // headers.
  const std::string bigHeader = "X-Filler: " + std::string(9000, 'a') + "\r\n";
  // Far beyond our limits, yet within the library's buffer: still ours.
  const size_t nearBuffer = stormstat::serve::Limits{}.connectionMemory - 4096;
  const std::string nearBufferHeader = "X-Filler: " + std::string(nearBuffer, 'a') + "\r\n";
  const Case cases[] = {
      {"/", "GET", "", 200},
      {"/api/now", "HEAD", "", 200},
      {"/day/..%2F..%2Fetc%2Fpasswd", "GET", "", 400},
      {"/day/%2e%2e/%2e%2e/etc/passwd", "GET", "", 400},
      {"/%2e%2e/%2e%2e/etc/passwd", "GET", "", 404},
      {"/days%00.html", "GET", "", 404},
      {"/chart.svg?from=2000-02-20&to=2000-02-20", "GET", "", 200},
      {"/chart.svg?from=2000-02-20&to=bad", "GET", "", 400},
      {"/api/now", "DELETE", "", 405},
      {"/api/now", "OPTIONS", "", 405},
      {"/" + std::string(3000, 'a'), "GET", "", 414},
      {"/api/now?x=" + std::string(3000, 'a'), "GET", "", 414},
      {"/" + std::string(nearBuffer, 'a'), "GET", "", 414},
      {"/", "GET", bigHeader, 431},
      {"/", "GET", nearBufferHeader, 431},
      {"/api/now", "GET", "Content-Length: 5000\r\n", 413},
      {"/api/now", "GET", "Transfer-Encoding: chunked\r\n", 413},
  };
  // The targets go out encoded as they stand, so this covers the decoding that the route tests
  // skip: ..%2F must be refused under /day/ just like ../, and %00 must not shorten /days%00.html
  // to /days.
  for (const Case& c : cases) {
    const HttpAnswer answer = Fetch(port, c.target, c.method, c.headers);
    EXPECT_EQ(answer.status, c.status) << c.method << " " << c.target.substr(0, 60);
    ExpectSafeHeaders(answer, c.method + " " + c.target.substr(0, 60));
    // The status and headers are those of a GET, but HEAD may not bring a body.
    if (c.method == "HEAD") {
      EXPECT_TRUE(answer.body.empty());
    }
    EXPECT_EQ(answer.body.find("root:"), std::string::npos);
  }
  // What a C string would cut short, and a head HTTP/1.1 rules out.
  const std::string rawRequests[] = {
      std::string("GET /days\0/../etc/passwd HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 73),
      "GET /days HTTP/1.1\r\nConnection: close\r\n\r\n",
  };
  // Sent over a bare socket, as Fetch builds its own request. The first text holds a zero byte, so
  // its length of 73 is given by hand and must be counted anew if the text changes. The second is
  // HTTP/1.1 without the Host line that version demands.
  for (const std::string& raw : rawRequests) {
    const int fd = stormstattest::ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    stormstattest::SendAll(fd, raw);
    const HttpAnswer answer = stormstattest::ParseAnswer(stormstattest::ReadUntilClosed(fd, std::chrono::seconds(10)));
    close(fd);
    EXPECT_EQ(answer.status, 400) << raw.substr(0, 20);
  }
  const HttpAnswer live = Fetch(port, "/api/now");
  EXPECT_EQ(live.Header("content-type"), "application/json");
  // The live state is out of date within seconds, so it may not be stored.
  EXPECT_EQ(live.Header("cache-control"), "no-store");
  EXPECT_EQ(json::parse(live.body)["today"], 4);
  EXPECT_EQ(Fetch(port, "/api/now", "POST", "Content-Length: 3\r\n").Header("allow"), "GET, HEAD");
}

// [::] is every address, IPv4 ones too.
TEST_F(ServerTest, EveryAddressOfIPv6TakesIPv4ClientsToo) {
  // Asks whether the system knows IPv6 at all by opening a socket and closing it again.
  const int probe = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) GTEST_SKIP() << "no IPv6 on this machine";
  close(probe);
  stormstat::serve::ListenAddress everywhere;
  std::string error;
  ASSERT_TRUE(stormstat::serve::ParseListenAddress("[::]:0", everywhere, error));
  Start({}, everywhere);
  EXPECT_EQ(Fetch(port, "/api/now").status, 200) << "over 127.0.0.1";
  // Connected by hand to ::1, to show that IPv6 clients are answered on the same port.
  const int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 loopback{};
  loopback.sin6_family = AF_INET6;
  loopback.sin6_port = htons(port);
  loopback.sin6_addr = in6addr_loopback;
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback), 0) << "over ::1";
  stormstattest::SendAll(fd, "GET /api/now HTTP/1.1\r\nHost: [::1]\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(stormstattest::ParseAnswer(stormstattest::ReadUntilClosed(fd, std::chrono::seconds(10))).status, 200);
  close(fd);
}

// A head beyond libmicrohttpd's buffer gets the library's own answer, which
// we cannot give our headers (see Limits::connectionMemory): it must at
// least echo nothing of the request, close, and leave the server serving.
TEST_F(ServerTest, AHeadBeyondTheLibrarysBufferIsRefusedWithoutEchoAndTheServerGoesOn) {
  Start();
  // Larger than all the memory one connection gets, so the head cannot fit and our own code does
  // not come to answer it.
  const size_t beyond = stormstat::serve::Limits{}.connectionMemory + 4096;
  // Repeated until the head is too long, so that whatever part of the request an answer might
  // quote, the word looked for would be in it.
  const std::string marker = "<script>alert(1)</script>";
  std::string filler;
  while (filler.size() < beyond) filler += marker;
  struct Case {
    std::string target;
    std::string headers;
    int status;
  };
  const Case cases[] = {
      {"/" + filler, "", 414},
      {"/", "X-Filler: " + filler + "\r\n", 431},
  };
  for (const Case& c : cases) {
    const HttpAnswer answer = Fetch(port, c.target, "GET", c.headers);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.Header("connection"), "close");
    EXPECT_EQ(answer.body.find("script"), std::string::npos) << answer.body;
    // Asked after each refusal, so that a server brought down by one of the two is noticed at that
    // one.
    EXPECT_EQ(Fetch(port, "/api/now").status, 200);
  }
}

TEST_F(ServerTest, ASlowClientIsCutOffWhileOthersAreAnswered) {
  stormstat::serve::Limits limits;
  // Short enough for the test, but much longer than one request of the other clients takes.
  limits.headDeadline = std::chrono::milliseconds(1500);
  Start(limits);
  const int slow = stormstattest::ConnectLoopback(port);
  ASSERT_GE(slow, 0);
  std::atomic<bool> ticking{true};
  // The server is ticked from a thread of its own, as the serving loop would do, so that the
  // deadline is looked at while this thread is busy sending. False tells it that the state has not
  // changed.
  std::thread ticker([&] {
    while (ticking) {
      server->Tick(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // The request has no empty line at its end, so the head is not complete even if all of it were
  // sent.
  const std::string request = "GET /api/now HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(100, 'z');
  const auto start = std::chrono::steady_clock::now();
  bool cut = false;
  // One byte about every 200 ms. The connection is never idle for long, so a limit on silence
  // alone would not end it. The deadline for the whole head must, after some seven or eight bytes.
  for (const char c : request) {
    // MSG_NOSIGNAL turns a send to a closed connection into an error. Without it SIGPIPE would end
    // the whole test program.
    if (send(slow, &c, 1, MSG_NOSIGNAL) != 1) {
      cut = true;
      break;
    }
    EXPECT_EQ(Fetch(port, "/api/now").status, 200) << "others are answered meanwhile";
    pollfd waiting{slow, POLLIN, 0};
    if (poll(&waiting, 1, 200) > 0) {
      char byte;
      // A closed connection becomes readable: recv then gives 0, or an error if it was reset. A
      // byte received is part of an answer, and the loop goes on to see the connection closed.
      cut = recv(slow, &byte, 1, 0) <= 0;
      if (cut) break;
    }
  }
  const auto took = std::chrono::steady_clock::now() - start;
  // The ticker uses the server and a flag on this stack, so it is stopped and joined before either
  // can go away.
  ticking = false;
  ticker.join();
  close(slow);
  EXPECT_TRUE(cut) << "the slow client was never cut off";
  EXPECT_LT(took, std::chrono::seconds(4));
}

TEST_F(ServerTest, AThousandConnectionsAtOnceGetAnswersOrA503) {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  // Server and clients are one process, so a connection the server has accepted costs two
  // descriptors: up to 2,000 for the thousand, and some to spare. The soft limit may be raised as
  // far as the hard one without special rights.
  if (files.rlim_cur < 2300) {
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 2300);
    setrlimit(RLIMIT_NOFILE, &files);
  }
  if (files.rlim_cur < 2300) GTEST_SKIP() << "fewer than 2300 open files allowed";
  stormstat::serve::Limits limits;
  limits.connections = 300;
  Start(limits);
  std::vector<int> sockets;
  // All connections are opened before the first request is sent, so that they really stand at the
  // same time and the cap of 300 is passed.
  for (int i = 0; i < 1000; ++i) {
    const int fd = stormstattest::ConnectLoopback(port);
    if (fd >= 0) sockets.push_back(fd);
  }
  for (const int fd : sockets) {
    stormstattest::SendAll(fd, "GET /api/now HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  }
  int ok = 0, busy = 0, refused = 0, other = 0;
  for (const int fd : sockets) {
    // A connection closed without a word gives an empty text, which is read as status 0 and
    // counted apart from a 503.
    const HttpAnswer answer = stormstattest::ParseAnswer(stormstattest::ReadUntilClosed(fd, std::chrono::seconds(20)));
    close(fd);
    if (answer.status == 200) {
      ++ok;
    } else if (answer.status == 503) {
      ++busy;
      // A client turned away is told to come again in five seconds.
      EXPECT_EQ(answer.Header("retry-after"), "5");
    } else if (answer.status == 0) {
      ++refused;  // beyond the hard cap: closed unanswered
    } else {
      ++other;
    }
  }
  // Which ones come through depends on timing; that the cap holds does not.
  EXPECT_GT(ok, 0);
  EXPECT_GT(busy + refused, 0) << "the cap of 300 was never reached";
  std::cout << ok << " answered, " << busy << " 503, " << refused << " closed unanswered\n";
  EXPECT_EQ(other, 0);
  // With all the sockets closed the places are free again. A connection still counted would show
  // here as a 503.
  EXPECT_EQ(Fetch(port, "/api/now").status, 200) << "answering again afterwards";
}

// Opens an event stream; the socket, with the head and the first events
// read.
int OpenStream(uint16_t port, std::string& got) {
  const int fd = stormstattest::ConnectLoopback(port);
  stormstattest::SendAll(fd, "GET /api/stream HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  got = stormstattest::ReadUntilClosed(fd, std::chrono::milliseconds(500));
  return fd;
}

TEST_F(ServerTest, StreamsGetEveryStrikeAndTheCapIsA503) {
  stormstat::serve::Limits limits;
  limits.streams = 3;
  Start(limits);
  std::vector<int> streams;
  std::vector<std::string> received(3);
  for (int i = 0; i < 3; ++i) {
    streams.push_back(OpenStream(port, received[static_cast<size_t>(i)]));
    const HttpAnswer head = stormstattest::ParseAnswer(received[static_cast<size_t>(i)]);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.Header("content-type"), "text/event-stream");
    // A new stream begins with a snapshot, so a page has something to show before the next strike
    // comes.
    EXPECT_NE(received[static_cast<size_t>(i)].find("event: now\ndata: {"), std::string::npos);
  }
  // The three streams are still open, so this fourth is one too many.
  const HttpAnswer refused = Fetch(port, "/api/stream");
  EXPECT_EQ(refused.status, 503);
  ExpectSafeHeaders(refused, "503");
  EXPECT_EQ(Fetch(port, "/api/now").status, 200) << "other routes are still answered";

  // 100 strikes in 10 batches, 10 a second for the last minute's sake.
  for (int batch = 0; batch < 10; ++batch) {
    // The strikes run from 11:59:40.0 to 11:59:49.9, a tenth of a second apart and later than the
    // last one in the file. Their strengths count from 0 to 99, so each can be told from the
    // others when it arrives.
    std::string lines;
    for (int i = 0; i < 10; ++i) {
      lines += Line(kToday, 11 * kHour + 59 * kMinute + 40 * kSecond + static_cast<uint32_t>(batch * 1000 + i * 100),
                    batch * 10 + i) +
               kCrLf;
    }
    folder.Append("20000229.GEW", lines);
    // The turn reads the new lines, and its answer tells the tick whether there is something to
    // send to the streams.
    server->Tick(Turn(now));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (size_t i = 0; i < streams.size(); ++i) {
    // Added to what OpenStream has already read, so the text of each stream is searched as one
    // piece.
    received[i] += stormstattest::ReadUntilClosed(streams[i], std::chrono::milliseconds(800));
    close(streams[i]);
    std::vector<int> strengths;
    for (size_t at = received[i].find("event: strike\ndata: "); at != std::string::npos;
         at = received[i].find("event: strike\ndata: ", at + 1)) {
      const size_t start = at + std::strlen("event: strike\ndata: ");
      // The data of an event is one line of JSON, so the next line end closes it.
      strengths.push_back(json::parse(received[i].substr(start, received[i].find('\n', start) - start))["strength"]);
    }
    ASSERT_EQ(strengths.size(), 100u) << "stream " << i;
    // Each strength must stand at its own number, which rules out a strike lost, sent twice or out
    // of order.
    for (int k = 0; k < 100; ++k) EXPECT_EQ(strengths[static_cast<size_t>(k)], k);
    // The last snapshot counts them all.
    const size_t last = received[i].rfind("event: now\ndata: ");
    // Searched from the end, as a stream may hold many snapshots. The four strikes of SetUp and
    // the hundred new ones make 104.
    ASSERT_NE(last, std::string::npos);
    const size_t start = last + std::strlen("event: now\ndata: ");
    EXPECT_EQ(json::parse(received[i].substr(start, received[i].find('\n', start) - start))["today"], 104);
  }
}

TEST_F(ServerTest, AFileGrowingShrinkingAndReplacedWhileServedGivesAnswers) {
  Start();
  std::atomic<bool> churning{true};
  std::thread churn([&] {
    const std::string whole = File({Line(2000, 2, 29, 8, 15, 0, 0, 20), Line(2000, 2, 29, 11, 5, 0, 0, 30),
                                    Line(2000, 2, 29, 11, 52, 0, 0, 40), Line(2000, 2, 29, 11, 59, 30, 250, 127)});
    for (int round = 0; churning; ++round) {
      // Four changes in turn: a line added, the file cut to half of its first length, the file
      // replaced as a whole, and an older day written anew. The third brings today's file back to
      // a full one, so each round begins from a known state. The older day is empty in rounds 3,
      // 11 and so on, and has one strike in 7, 15 and so on.
      switch (round % 4) {
        case 0: folder.Append("20000229.GEW", Line(2000, 2, 29, 11, 59, 40, 0, 1) + kCrLf); break;
        case 1: std::filesystem::resize_file(folder / "20000229.GEW", whole.size() / 2); break;  // mid-line
        case 2:
          folder.Write("20000229.GEW.new", whole);
          std::filesystem::rename(folder / "20000229.GEW.new", folder / "20000229.GEW");
          break;
        default: folder.Write("20000220.GEW", round % 8 == 3 ? "" : File({Line(2000, 2, 20, 14, 0, 0, 0, 10)}));
      }
      // The engine is turned from this thread while requests are answered, so the test also covers
      // readers of the state meeting a turn.
      server->Tick(Turn(now));
    }
  });
  int answered = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < end) {
    for (const char* target : {"/api/now", "/days", "/day/2000-02-29", "/storms", "/api/days", "/chart.svg"}) {
      const HttpAnswer answer = Fetch(port, target);
      // A file that is cut short or replaced while it is read may change the numbers, but must not
      // turn an answer into an error.
      EXPECT_EQ(answer.status, 200) << target;
      answered += answer.status == 200;
    }
  }
  churning = false;
  // From here on this thread writes the files and turns the engine itself, so the other one has to
  // be finished.
  churn.join();
  EXPECT_GT(answered, 0);
  // Settled: the numbers are the file's.
  folder.Write("20000229.GEW", File({Line(2000, 2, 29, 11, 0, 0, 0, 1), Line(2000, 2, 29, 11, 58, 0, 0, 2)}));
  server->Tick(Turn(now));
  const json state = json::parse(Fetch(port, "/api/now").body);
  EXPECT_EQ(state["today"], 2);
  // Of 11:00 and 11:58 only the second lies within ten minutes of noon.
  EXPECT_EQ(state["last_10_minutes"], 1);
}

TEST_F(ServerTest, NeverWritesIntoTheFolder) {
  Start();
  // The entries are counted before and after a request for each kind of page, so a cache, a lock
  // or a temporary file left behind would show.
  const auto before = std::distance(std::filesystem::directory_iterator(folder.Path()), {});
  for (const char* target : {"/", "/days", "/day/2000-02-29", "/storms", "/months", "/chart.svg", "/events.csv",
                             "/api/days", "/api/now"}) {
    EXPECT_EQ(Fetch(port, target).status, 200) << target;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), before);
}

TEST_F(ServeTest, ADaysSummaryIsReadAgainOnlyWhenItsFileChanged) {
  EXPECT_NE(Get("/days").body.find("3 days, 8 strikes"), std::string::npos);
  // DaysRead counts the day files read for summaries since the site was made: one reading for each
  // of the three days.
  EXPECT_EQ(site.DaysRead(), 3u);
  Get("/days");
  // The page and the API take the same summaries, so neither reads what the other has read
  // already.
  Get("/api/days");
  EXPECT_EQ(site.DaysRead(), 3u) << "the same files: nothing read again";
  folder.Append("20000229.GEW", Line(2000, 2, 29, 11, 59, 50, 0, 5) + kCrLf);
  EXPECT_NE(Get("/days").body.find("3 days, 9 strikes"), std::string::npos);
  EXPECT_EQ(site.DaysRead(), 4u) << "only the grown file";
  // Replaced by a file of the same size: another inode, read anew.
  folder.Write("20000228.GEW.new", File({Line(2000, 2, 28, 23, 50, 0, 0, 12)}));
  // Strength 12 in place of 11 keeps the length of the file, so its size gives nothing away.
  // Taking the old summary would give 11 below.
  std::filesystem::rename(folder / "20000228.GEW.new", folder / "20000228.GEW");
  EXPECT_EQ(json::parse(Get("/api/days", {{"from", "2000-02-28"}, {"to", "2000-02-28"}}).body)["days"][0]
                ["max_strength"],
            12);
  EXPECT_EQ(site.DaysRead(), 5u);
}

// Many days of many strikes: a CSV far beyond the socket's buffers.
class BigFolderServerTest : public ServerTest {
 protected:
  // Does not call the SetUp of ServeTest, so the folder holds these 28 days of February 1999
  // alone.
  void SetUp() override {
    for (int day = 1; day <= 28; ++day) {
      std::string text = std::string(kHeader) + kCrLf;
      for (int i = 0; i < 4000; ++i) {
        // A strike every 20 seconds, 180 an hour. Number 3999 falls at 3999 / 180 = 22 hours, 1333
        // % 60 = 13 minutes and 0 seconds, so the times rise and stay within the day. In all there
        // are 28 * 4000 = 112,000 strikes.
        text += Line(1999, 2, day, i / 180, (i / 3) % 60, (i % 3) * 20, 0, i % 128) + kCrLf;
      }
      char name[16];
      std::snprintf(name, sizeof name, "199902%02d.GEW", day);
      folder.Write(name, text);
    }
  }
};

// Reports are made off the network's threads and sent as they are made:
// while a client does not read its CSV, the live state and other pages are
// answered, reports beyond the cap get a 503 with Retry-After, and the CSV
// read at last is the command line's, byte for byte.
TEST_F(BigFolderServerTest, AReportNotReadHoldsUpNoOneAndTheCapIsA503) {
  stormstat::serve::Limits limits;
  // Two reports may be under way but there is just one worker. If a report waiting for its client
  // held the worker, the second would not even begin.
  limits.reports = 2;
  limits.reportWorkers = 1;
  Start(limits);
  std::vector<int> stalled;
  for (int i = 0; i < 2; ++i) {
    const int fd = stormstattest::ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    // Less than the CSV by far, so that it waits on this client.
    const int small = 64 * 1024;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    stormstattest::SendAll(fd, "GET /events.csv HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    stalled.push_back(fd);
  }
  // Both are under way once their heads have come.
  for (const int fd : stalled) {
    pollfd waiting{fd, POLLIN, 0};
    // Something to read means that the head has arrived. With both here, the two places for
    // reports are taken and the refusals below do not depend on timing.
    ASSERT_EQ(poll(&waiting, 1, 10'000), 1);
  }
  // Neither of these is a report, so they are answered while the cap is reached.
  EXPECT_EQ(Fetch(port, "/api/now").status, 200);
  EXPECT_EQ(Fetch(port, "/style.css").status, 200);
  // /days counts as a report like the CSV and shares its cap.
  const HttpAnswer busy = Fetch(port, "/days");
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.Header("retry-after"), "5");
  EXPECT_EQ(Fetch(port, "/events.csv").status, 503);

  const std::string expected = CommandLine({"--csv"}, folder.Path());
  // Guards the test itself: a CSV that fitted into the buffers of the sockets would be sent at
  // once, and nothing would have been held up.
  ASSERT_GT(expected.size(), 3'000'000u);
  for (const int fd : stalled) {
    const std::string raw = stormstattest::ReadUntilClosed(fd, std::chrono::seconds(30));
    close(fd);
    const HttpAnswer answer = stormstattest::ParseAnswer(raw);
    EXPECT_EQ(answer.status, 200);
    // The CSV is sent while it is being made, so its length is not known when the head goes out.
    EXPECT_EQ(answer.Header("transfer-encoding"), "chunked");
    // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both texts of several
    // megabytes on a failure.
    EXPECT_TRUE(stormstattest::Unchunk(answer.body) == expected) << "the CSV differs from the command line's";
  }
  // The cap counts only the reports still going.
  EXPECT_EQ(Fetch(port, "/days").status, 200);
}

// What is not known is left out, not said as 0; the histogram counts up
// to each class's top.
TEST(MetricsTest, SaysWhatIsKnownInTheExpositionFormat) {
  stormstat::serve::NowState now;
  // Milliseconds that do not end in 000, so that the decimals of the times below are tested too.
  now.now = 1'000'000'000'123;
  stormstat::serve::StrikeTally tally;
  const std::string none = stormstat::serve::MetricsText(now, tally, {});
  EXPECT_NE(none.find("\nstormlog_strikes_total 0\n"), std::string::npos) << none;
  EXPECT_NE(none.find("stormlog_alert_state{state=\"quiet\"} 1\n"), std::string::npos);
  EXPECT_EQ(none.find("stormlog_last_strike"), std::string::npos) << "no strike yet";
  EXPECT_EQ(none.find("stormlog_logger_running"), std::string::npos) << "no run log";

  now.report.anyStrike = true;
  // 90.5 seconds before `now`: 999,999,909,623 ms, which is written in seconds with three
  // decimals.
  now.report.lastStrike = 1'000'000'000'123 - 90'500;
  now.report.state = stormstat::AlertState::Storm;
  now.logger = stormstat::serve::LoggerState::Down;
  // The classes are eight strengths wide: 5 falls into the first (0 to 7), 9 into the second (8 to
  // 15) and 127 into the last (120 to 127). The buckets add up from below, so they read 1 at 7, 2
  // at 15, still 2 at 119, and 3 at 127. The sum is 141.
  tally.strikes = 3;
  tally.strengthSum = 5 + 9 + 127;
  tally.classes[0] = 1;
  tally.classes[1] = 1;
  tally.classes[15] = 1;
  const std::string some = stormstat::serve::MetricsText(now, tally, {7, 2});
  for (const char* line : {"stormlog_strike_strength_bucket{le=\"7\"} 1", "stormlog_strike_strength_bucket{le=\"15\"} 2",
                           "stormlog_strike_strength_bucket{le=\"119\"} 2", "stormlog_strike_strength_bucket{le=\"127\"} 3",
                           "stormlog_strike_strength_bucket{le=\"+Inf\"} 3", "stormlog_strike_strength_sum 141",
                           "stormlog_alert_state{state=\"storm\"} 1", "stormlog_alert_state{state=\"quiet\"} 0",
                           "stormlog_last_strike_timestamp_seconds 999999909.623",
                           "stormlog_last_strike_age_seconds 90.500", "stormlog_logger_running 0",
                           "stormstat_web_streams 7", "stormstat_web_reports 2",
                           "# TYPE stormlog_strikes_total counter", "# TYPE stormlog_strike_strength histogram"}) {
    // With a line end before and after it, each text must be a whole line, so a value such as 1
    // does not match the beginning of 10.
    EXPECT_NE(some.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n" << some;
  }
}

TEST_F(ServerTest, MetricsAreServedAsPrometheusText) {
  Start();
  const HttpAnswer metrics = Fetch(port, "/metrics");
  EXPECT_EQ(metrics.status, 200);
  // The version in the type names the text format for Prometheus, which goes by this header when
  // it reads the answer.
  EXPECT_EQ(metrics.Header("content-type"), "text/plain; version=0.0.4; charset=utf-8");
  EXPECT_NE(metrics.body.find("\nstormlog_strikes_today 4\n"), std::string::npos) << metrics.body;
  EXPECT_NE(metrics.body.find("\nstormstat_web_streams 0\n"), std::string::npos);
  // Browsers ask for this address by themselves.
  EXPECT_EQ(Fetch(port, "/favicon.ico").Header("content-type"), "image/svg+xml") << "no 404 on every load";
}

}  // namespace
