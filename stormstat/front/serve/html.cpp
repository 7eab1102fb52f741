/*
 * Builds each page as one string: Head() opens the document as far as the main element, a page
 * function adds its content, and Tail() closes what Head() opened. The small helpers return
 * finished markup, so their results are joined as they are, while plain text goes through
 * EscapeHtml() first. Pages with clock times share one PassMarks among their rows; it collects
 * dates while the rows are built, so its Notes() must come after them. The functions keep no state
 * between calls.
 */
#include "stormstat/front/serve/html.h"

#include <algorithm>
#include <cstdio>

#include "stormstat/lib/report.h"

namespace stormstat::serve {
namespace {

// Indexed by month minus one, so January, month 1, is entry 0.
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// None is for pages without a link of their own in the header, a single day and the errors: it
// matches no entry of kNavLinks, so no link is marked as current.
enum class Nav { Live, Days, Storms, Months, None };

struct NavLink {
  Nav nav;
  const char* href;
  const char* label;
};
constexpr NavLink kNavLinks[] = {
    {Nav::Live, "/", "Live"}, {Nav::Days, "/days", "Days"}, {Nav::Storms, "/storms", "Storms"},
    {Nav::Months, "/months", "Months"}};

// Escapes the title itself, so callers pass it plain; escaping it before would show the entities
// to the reader. The main element stays open for the caller's content until Tail().
std::string Head(std::string_view title, Nav current) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      EscapeHtml(title) +
      " \xE2\x80\x93 lightning station</title>\n<link rel=\"stylesheet\" href=\"/style.css\">\n"
      "<link id=\"icon\" rel=\"icon\" type=\"image/svg+xml\" href=\"/favicon.svg\">\n</head>\n<body>\n"
      "<header><span class=\"brand\">\xE2\x9A\xA1 lightning station</span><nav>";
  for (const NavLink& link : kNavLinks) {
    html += std::string("<a href=\"") + link.href + "\"" + (link.nav == current ? " aria-current=\"page\"" : "") +
            ">" + link.label + "</a>";
  }
  return html + "</nav></header>\n<main>\n";
}

std::string Tail() { return "</main>\n</body>\n</html>\n"; }

// The date goes into the address and the text unescaped, as an ISO date has only digits and
// hyphens. The result is markup and must not pass through EscapeHtml().
std::string DayLink(const Date& date) {
  const std::string iso = IsoDate(date);
  return "<a href=\"/day/" + iso + "\">" + iso + "</a>";
}

// A dash stands for the mean of no events, which also keeps the division from 0/0. A sum of 25
// over 2 events gives "12.5".
std::string MeanText(uint64_t sum, uint64_t events) {
  if (events == 0) return "\xE2\x80\x93";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(sum) / static_cast<double>(events));
  return text;
}

// A negative strength means that there was none: DaysPage() starts its maximum at -1, so a list
// without strikes ends here as a dash, while a real strength of 0 is still shown as a number.
std::string StrengthText(int strength) { return strength < 0 ? "\xE2\x80\x93" : std::to_string(strength); }

// A bar of `value` against `largest`, drawn as SVG: the page's policy
// allows no style attributes, and a bar needs no more than a rectangle.
std::string BarSvg(uint64_t value, uint64_t largest) {
  // The view box is 100 wide, so the width is a percentage: 30 against a largest of 120 gives
  // "25.0". A largest of 0 would divide by zero and gives an empty bar instead.
  char width[32];
  std::snprintf(width, sizeof width, "%.1f", largest == 0 ? 0.0 : 100.0 * static_cast<double>(value) /
                                                                        static_cast<double>(largest));
  return std::string("<svg class=\"bar\" viewBox=\"0 0 100 10\" preserveAspectRatio=\"none\" aria-hidden=\"true\">"
                     "<rect width=\"") +
         width + "\" height=\"10\"/></svg>";
}

// The text is put in as markup, since callers pass links and marks as well as numbers; anything
// that needs escaping must be escaped before. `number` selects the class for numeric columns.
std::string Cell(const std::string& text, bool number = true) {
  return std::string(number ? "<td class=\"n\">" : "<td>") + text + "</td>";
}

// Rounds up to whole minutes, so that a storm of a single strike's length or a few seconds is not
// lost in the division: 1 ms gives 0:01, 60'000 ms still 0:01, 60'001 ms 0:02. Only a duration of
// exactly 0 gives 0:00.
std::string DurationText(uint32_t millis) {
  const uint32_t minutes = (millis + 59'999) / 60'000;
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u", minutes / 60, minutes % 60);
  return text;
}

// The times of a page in the second pass of the hour the autumn change
// repeats, marked as the reports mark them, and the notes under the page
// that say what the mark means.
class PassMarks {
 public:
  // Besides returning the mark, this remembers the date for Notes(), so call it only for times
  // that are really shown. Dates may repeat here; Notes() sorts that out.
  const char* Of(const Date& date, bool secondPass) {
    if (!secondPass) return "";
    dates_.push_back(date);
    return kSecondPassMark;
  }
  // The clock time alone is the same in both passes of the repeated hour, so the stamp's absolute
  // time goes along to tell them apart.
  const char* Of(const Stamp& stamp) { return Of(stamp.date, InSecondPass(stamp.date, stamp.millis, stamp.at)); }
  // The notes of the dates marked since the last call, each once a page.
  std::string Notes() {
    // Sorted first because unique() drops only equal neighbours; it also puts the notes in order
    // of date.
    std::sort(dates_.begin(), dates_.end());
    dates_.erase(std::unique(dates_.begin(), dates_.end()), dates_.end());
    std::string notes;
    for (const Date& date : dates_) {
      // Dates told by an earlier call are passed over, so a page may ask for notes under each of
      // its tables without saying the same thing twice.
      if (std::find(told_.begin(), told_.end(), date) != told_.end()) continue;
      told_.push_back(date);
      notes += "<p class=\"say\">" + EscapeHtml(SecondPassNote(date)) + "</p>\n";
    }
    // Only the pending dates go; `told_` stays for the life of the object, which is why a page
    // needs one PassMarks for all its tables.
    dates_.clear();
    return notes;
  }

 private:
  // `dates_` holds the dates marked since the last Notes(), repeats included; `told_` those that
  // already have their note on this page.
  std::vector<Date> dates_, told_;
};

// A storm's start or end: its time, with the date when it is another day's.
std::string StampText(const Stamp& stamp, const Date& than, PassMarks& marks) {
  // With `than` the row's day, a storm that ends after midnight gets the next day's date before
  // its end time, and one that ends the same day just the time.
  return (stamp.date == than ? "" : IsoDate(stamp.date) + " ") + ClockText(stamp.millis) + marks.Of(stamp);
}

// `end`: the end's time, dated where it is another day's than the row's.
std::string StormRow(const Storm& storm, const std::string& start, const std::string& end, PassMarks& marks) {
  // `start` and `end` arrive as finished markup, with their pass marks already in them; only the
  // peak minute is marked here. The cells must stay in the order of kStormHeader's six columns,
  // with the "opt" class on the same two, the duration and the peak.
  return "<tr><td class=\"wrap\">" + start + "</td>" + Cell(end, false) +
         "<td class=\"n opt\">" + DurationText(static_cast<uint32_t>(storm.Duration())) + "</td>" +
         Cell(std::to_string(storm.events)) + "<td class=\"n opt\">" + MinuteText(storm.peakMinute.millis) +
         marks.Of(storm.peakMinute) + " (" + std::to_string(storm.peakCount) + ")</td>" +
         Cell(StrengthText(storm.strongest)) + "</tr>\n";
}

// Newest first, each start with its date.
std::string StormRows(const std::vector<Storm>& storms, PassMarks& marks) {
  std::string rows;
  // Walks the list backwards, so "newest first" holds only if the caller passes the storms oldest
  // first; nothing is sorted here.
  for (auto storm = storms.rbegin(); storm != storms.rend(); ++storm) {
    const std::string start = DayLink(storm->start.date) + " " + ClockText(storm->start.millis) + marks.Of(storm->start);
    rows += StormRow(*storm, start, StampText(storm->end, storm->start.date, marks), marks);
  }
  return rows;
}

// The storms of one day in order of start; a start or end on another day
// has its date.
std::string StormRowsOfDay(std::vector<Storm> storms, const Date& day, PassMarks& marks) {
  // `storms` is taken by value so that sorting leaves the caller's list alone. Storms with equal
  // starts keep the order they came in.
  std::stable_sort(storms.begin(), storms.end(), [](const Storm& a, const Storm& b) { return a.start.at < b.start.at; });
  std::string rows;
  for (const Storm& storm : storms) {
    // For a storm from 23:50 the day before to 00:30 on `day`, the start gets a link to the day
    // before and the end only its time. An end on a later day gets its date as plain text from
    // StampText().
    const std::string start = storm.start.date == day ? StampText(storm.start, day, marks)
                                                      : DayLink(storm.start.date) + " " + ClockText(storm.start.millis) +
                                                            marks.Of(storm.start);
    rows += StormRow(storm, start, StampText(storm.end, day, marks), marks);
  }
  return rows;
}

// A day's hours as 24 cells in place, each a bar of its count against
// `largest`; an hour the logger did not record is hatched, as the
// terminal's table marks it. SVG, as the page's policy allows no styles.
std::string HourCells(const std::array<uint64_t, 24>& hours, const DayRowCover& cover, uint64_t largest) {
  // Each hour has 10 of the 240 units, and its rectangle 9 of them, which leaves a gap of 1
  // between neighbours.
  std::string svg = "<svg class=\"hours24\" viewBox=\"0 0 240 20\" preserveAspectRatio=\"none\" role=\"img\" "
                    "aria-label=\"strikes per hour\">";
  for (size_t h = 0; h < 24; ++h) {
    const std::string x = std::to_string(h * 10);
    // Asked before the count is looked at, so an hour without a record is not drawn as an hour
    // without strikes.
    if (cover.missed[h]) {
      svg += "<rect class=\"missed\" x=\"" + x + "\" y=\"0\" width=\"9\" height=\"20\"><title>" +
             std::to_string(h) + ":00 not recorded</title></rect>";
      continue;
    }
    const uint64_t count = hours[h];
    // Heights are out of 20. With a largest of 200, a count of 50 gives 5; a count of 1 would
    // round down to 0 and is raised to 3, so that it stands clear of the 1 that an empty hour
    // gets. The test of `largest` keeps a list without strikes from dividing by zero.
    const int height = count == 0 || largest == 0 ? 1
                                                   : std::max<int>(3, static_cast<int>(20 * count / largest));
    // SVG counts y from the top down, so a bar of height 5 starts at 15 to stand on the bottom
    // edge.
    svg += "<rect class=\"" + std::string(count == 0 ? "zero" : "some") + "\" x=\"" + x + "\" y=\"" +
           std::to_string(20 - height) + "\" width=\"9\" height=\"" + std::to_string(height) + "\"><title>" +
           std::to_string(h) + ":00 " + std::to_string(count) + "</title></rect>";
  }
  return svg + "</svg>";
}

// `kind` is joined directly to the class name "mark", so a second class needs its leading space: "
// bad" gives the classes "mark" and "bad". The text is escaped here, and the leading space sets
// the mark off from the date before it.
std::string Mark(const std::string& text, const char* kind = "") {
  return std::string(" <span class=\"mark") + kind + "\">" + EscapeHtml(text) + "</span>";
}

// What a day's row says beside its date: partly recorded, bad lines.
std::string DayMarks(const DaySummary& day, const DayRowCover& cover) {
  // The two marks are independent: a day can have both, one or none, and with none the cell holds
  // the date alone.
  std::string marks;
  if (cover.record == DayRecord::Partly) marks += Mark("partly recorded");
  if (day.badLines > 0) marks += Mark(std::to_string(day.badLines) + (day.badLines == 1 ? " bad line" : " bad lines"), " bad");
  return marks;
}

// Leaves the table body, the table and the scrolling box open; each page that uses it closes all
// three after its rows.
constexpr const char* kStormHeader =
    "<div class=\"scroll\"><table>\n<thead><tr><th>start</th><th>end</th><th class=\"n opt\">h:mm</th>"
    "<th class=\"n\">strikes</th><th class=\"n opt\">peak minute</th><th class=\"n\">strongest</th></tr></thead>\n"
    "<tbody>\n";

}  // namespace

// Replaces both kinds of quote too, so the result fits inside an attribute as well as between
// tags. Call it once per text: a second pass would turn "&lt;" into "&amp;lt;". Bytes of UTF-8
// characters outside ASCII match no case and pass unchanged.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Takes no data: the dashes and "loading" are placeholders until the script fills the elements,
// which it needs their ids for, so an id can't be renamed here alone. The frame is a raw string,
// which ends at the first closing parenthesis followed by a double quote; that pair must not
// appear in the markup.
std::string LivePage() {
  return Head("Live", Nav::Live) + R"(<p id="link" class="link" role="status">connecting&hellip;</p>
<section id="banner" class="banner quiet" aria-live="polite">
<div id="state" class="state">loading&hellip;</div>
<div id="countdown" class="countdown"></div>
<div id="stale" class="stale-note" hidden></div>
</section>
<p id="silent" class="silent" hidden>logger silent</p>
<section class="tiles">
<div class="tile"><span id="last_minute" class="count">&ndash;</span><span class="label">last minute</span></div>
<div class="tile"><span id="last_10_minutes" class="count">&ndash;</span><span class="label">last 10 minutes</span></div>
<div class="tile"><span id="last_hour" class="count">&ndash;</span><span class="label">last hour</span></div>
<div class="tile"><span id="today" class="count">&ndash;</span><span class="label">today</span></div>
</section>
<div class="grid2">
<section class="card">
<h2>Last strike</h2>
<p class="last"><span id="last_strike">&ndash;</span> <span id="ago" class="ago"></span></p>
</section>
<section class="card">
<h2>Last storm</h2>
<p id="last_storm" class="last">&ndash;</p>
</section>
</div>
<div class="grid2">
<section class="card">
<h2>Strikes per minute, last hour <span id="rate_top" class="scale"></span></h2>
<svg id="rate" class="chart" viewBox="0 0 600 120" preserveAspectRatio="none" role="img" aria-label="strikes per minute over the last hour"></svg>
<div class="axis"><span>&minus;60 min</span><span>&minus;30</span><span>now</span></div>
</section>
<section class="card">
<h2>Last 24 hours per hour <span id="hours_top" class="scale"></span></h2>
<svg id="hours" class="chart" viewBox="0 0 480 120" preserveAspectRatio="none" role="img" aria-label="strikes per hour over the last 24 hours"></svg>
<div class="axis"><span id="hours_from"></span><span id="hours_mid"></span><span>now</span></div>
</section>
</div>
<section class="card">
<h2>Last 10 strikes</h2>
<table class="recent"><thead><tr><th>time</th><th class="n">strength</th></tr></thead>
<tbody id="recent"><tr><td colspan="2">&ndash;</td></tr></tbody></table>
</section>
<footer><span id="settings"></span> <span id="file"></span> <span id="bad_lines"></span></footer>
<noscript><p>The live counts need JavaScript; the <a href="/days">days</a> do not.</p></noscript>
<script src="/live.js"></script>
)" + Tail();
}

// Goes through the list twice: first for the totals and the scale of the hour bars, which must be
// known before any row is drawn, then backwards for the rows.
std::string DaysPage(const DayList& list) {
  std::string html = Head("Days", Nav::Days) + "<h1>Days</h1>\n";
  uint64_t files = 0, events = 0, largest = 0;
  int strongest = -1;
  for (const DayListRow& row : list.rows) {
    // A row without a day stands for one or more dates without a file and adds nothing to the
    // totals.
    if (!row.day) continue;
    ++files;
    events += row.day->events;
    strongest = std::max(strongest, row.day->maxStrength);
    // The largest single hour of the whole list, not of each day, so that bars can be compared
    // between rows: if it is 400, an hour of 100 is a quarter of the full height on any day.
    largest = std::max(largest, *std::max_element(row.day->hours.begin(), row.day->hours.end()));
  }
  // Only a list without rows ends here. One with rows but no files still gets its table, under
  // totals of 0 and a dash for the strongest.
  if (list.rows.empty()) return html + "<p>No day files yet.</p>\n" + Tail();
  html += "<p>" + std::to_string(files) + (files == 1 ? " day, " : " days, ") + std::to_string(events) +
          " strikes, strongest " + StrengthText(strongest) +
          (list.skipped > 0 ? ", " + std::to_string(list.skipped) + " bad lines skipped (on the days marked)" : "") +
          ". <a href=\"/events.csv\">All strikes as CSV</a>, <a href=\"/chart.svg\">chart</a>.</p>\n";
  // Left out when the list is one single date. One row can also be a run of several dates, hence
  // the second test; front() is valid because the empty list has already returned.
  if (list.rows.size() > 1 || list.rows.front().Days() > 1) html += "<p>" + EscapeHtml(list.count) + "</p>\n";
  html += "<div class=\"scroll\"><table class=\"days\">\n<thead><tr><th>date</th><th class=\"n\">strikes</th>"
          "<th class=\"opt\">first</th><th class=\"opt\">last</th><th class=\"n\">max</th><th class=\"n opt\">mean</th>"
          "<th class=\"opt\">busiest 10 min</th><th>per hour 0&ndash;23</th></tr></thead>\n<tbody>\n";
  // Newest first: the day a visitor asks about is usually today's.
  PassMarks marks;
  for (auto row = list.rows.rbegin(); row != list.rows.rend(); ++row) {
    // The table has eight columns. A single date fills the first and spans the other seven with
    // its text; a run spans all eight.
    if (!row->day) {
      // Said as the terminal's table says it; a run of days as one row,
      // its dates from the first cell on. The words wrap within a phone's
      // width rather than run off into the scrolled columns.
      html += row->Days() == 1 ? "<tr class=\"nofile\"><td>" + IsoDate(row->from) +
                                     "</td><td colspan=\"7\"><span class=\"say\">" + EscapeHtml(row->text) +
                                     "</span></td></tr>\n"
                               : "<tr class=\"nofile\"><td colspan=\"8\"><span class=\"say run\">" +
                                     IsoDate(row->from) + " .. " + IsoDate(row->to) + " " + EscapeHtml(row->text) +
                                     ", " + std::to_string(row->Days()) + " days</span></td></tr>\n";
      continue;
    }
    const DaySummary* day = &*row->day;
    const std::string date = DayLink(day->date) + DayMarks(*day, row->cover);
    // A quiet day has no first, last or busiest time to show, so one cell spans those six columns.
    // The hours are still drawn, as they show which of them were not recorded.
    if (day->events == 0) {
      // One word, as a recorded day without a file says it.
      html += "<tr class=\"quiet\">" + Cell(date, false) + "<td colspan=\"6\"><span class=\"say\">quiet</span></td>"
              "<td class=\"spark\">" + HourCells(day->hours, row->cover, largest) + "</td></tr>\n";
      continue;
    }
    // MinuteText() takes milliseconds of the day, so the minute is scaled up: start minute 870 is
    // 52'200'000 ms, half past two in the afternoon.
    const std::string busiest = MinuteText(static_cast<uint32_t>(day->busiest.startMinute) * kMillisPerMinute) +
                                marks.Of(day->date, day->busiest.secondPass) + " (" +
                                std::to_string(day->busiest.events) + ")";
    html += "<tr>" + Cell(date, false) + Cell(std::to_string(day->events)) + "<td class=\"opt\">" +
            MinuteText(day->first) + marks.Of(day->date, day->firstSecondPass) + "</td><td class=\"opt\">" +
            MinuteText(day->last) + marks.Of(day->date, day->lastSecondPass) + "</td>" +
            Cell(StrengthText(day->maxStrength)) + "<td class=\"n opt\">" +
            MeanText(day->strengthSum, day->events) + "</td><td class=\"opt\">" + busiest + "</td>" +
            "<td class=\"spark\">" + HourCells(day->hours, row->cover, largest) + "</td></tr>\n";
  }
  // The notes can be asked for only now, when the loop has handed every marked time to `marks`.
  return html + "</tbody></table></div>\n" + marks.Notes() + Tail();
}

// The title, the links to the neighbours and then one of two paths: without a file, a single
// sentence from the run log's record; with one, the summary, the chart, the hours and the storms.
// `previous` and `next` may each be null.
std::string DayPage(const Date& date, const DayReading& reading, const std::vector<Storm>& storms,
                    const Date* previous, const Date* next) {
  const std::string iso = IsoDate(date);
  std::string html = Head(iso, Nav::None) + "<h1>" + iso + "</h1>\n<p class=\"pager\">";
  // Without a previous day an empty span takes the first place in the pager, so the link to the
  // next day stays the second element.
  html += previous ? "<a href=\"/day/" + IsoDate(*previous) + "\" rel=\"prev\">&larr; " + IsoDate(*previous) + "</a>"
                   : "<span></span>";
  html += next ? "<a href=\"/day/" + IsoDate(*next) + "\" rel=\"next\">" + IsoDate(*next) + " &rarr;</a>" : "";
  html += "</p>\n";
  // Every case but NoFile returns its own page, and NoFile leaves the switch for the plain
  // sentence below it. Nothing gets past this block without a day, which the dereference after it
  // relies on.
  if (!reading.day) {
    switch (reading.cover.record) {
      case DayRecord::Recorded:
        return html + "<p class=\"say\">Quiet: the logger ran all day and no strike came.</p>\n" + Tail();
      case DayRecord::Partly:
        return html + "<p class=\"say\">Quiet, " + EscapeHtml(MissingDayText(reading.cover)) +
               ": no strike came while the logger ran.</p>\n" + Tail();
      case DayRecord::NotRecorded:
        return html + "<p class=\"say\">Not recorded: the logger did not run on this day.</p>\n" + Tail();
      case DayRecord::NoFile:
        break;
    }
    return html + "<p>No day file of this date.</p>\n" + Tail();
  }
  const DaySummary* day = &*reading.day;
  if (day->events == 0) {
    html += "<p class=\"say\">Quiet: no strikes.</p>\n";
  } else {
    html += "<p>" + std::to_string(day->events) + (day->events == 1 ? " strike" : " strikes") + ", strength max " +
            std::to_string(day->maxStrength) + ", mean " + MeanText(day->strengthSum, day->events) + ".</p>\n";
  }
  // A day with a file can still have gaps in its record, so this is said beside the count, also
  // when the count is 0.
  if (reading.cover.record == DayRecord::Partly) {
    html += "<p class=\"say\">" + EscapeHtml(MissingDayText(reading.cover)) + ".</p>\n";
  }
  if (day->badLines > 0) {
    html += "<p class=\"say\">" + std::to_string(day->badLines) +
            (day->badLines == 1 ? " bad line" : " bad lines") + " of the file left out.</p>\n";
  }
  // The same date at both ends limits the chart and the CSV to this day. The ampersand is already
  // escaped, because the text goes straight into attributes.
  const std::string range = "from=" + iso + "&amp;to=" + iso;
  // On a phone the table of hours below is the chart: the picture's text
  // would be too small to read.
  html += "<figure class=\"wide\"><img class=\"daychart\" src=\"/chart.svg?" + range + "\" alt=\"chart of " + iso +
          "\"></figure>\n<p><a href=\"/events.csv?" + range + "\">strikes as CSV</a>, <a href=\"/chart.svg?" +
          range + "\">chart as SVG</a></p>\n";

  html += "<h2>Per hour</h2>\n<div class=\"scroll\"><table class=\"hours\">\n<thead><tr><th>hour</th>"
          "<th class=\"n\">strikes</th><th class=\"bars\"></th><th class=\"n\">max</th></tr></thead>\n<tbody>\n";
  // The rows as the day view has them: the repeated hour's second pass a
  // row of its own.
  std::vector<HourRow> rows;
  // The hour the autumn change repeats gives two rows in place of one, so such a day has 25 rows.
  // Its counts come from `repeatedHour`, and the day's own entry for that hour is not used, or its
  // strikes would appear twice.
  for (int hour = 0; hour < 24; ++hour) {
    const size_t h = static_cast<size_t>(hour);
    const auto& repeated = day->repeatedHour;
    if (repeated && repeated->first.hour == hour) {
      rows.push_back(repeated->first);
      rows.push_back(repeated->second);
    } else {
      rows.push_back({hour, false, day->hours[h], day->hourMaxStrengths[h]});
    }
  }
  // Taken from the rows and not from the day's hours, so that with a repeated hour the longest bar
  // belongs to a row that is shown.
  uint64_t busiest = 0;
  for (const HourRow& row : rows) busiest = std::max(busiest, row.events);
  PassMarks marks;
  for (const HourRow& row : rows) {
    char label[8];
    // Of() also notes the date for the text under the table. A label longer than seven characters
    // would be cut off by snprintf().
    std::snprintf(label, sizeof label, "%02d%s", row.hour, marks.Of(date, row.secondPass));
    // `missed` goes by the clock hour, so both passes of a repeated hour are shown as not recorded
    // together.
    if (reading.cover.missed[static_cast<size_t>(row.hour)]) {
      html += "<tr class=\"nofile\">" + Cell(label, false) + "<td colspan=\"3\">not recorded</td></tr>\n";
      continue;
    }
    // An hour without strikes shows its 0 but leaves bar and maximum empty, as it has no strongest
    // strike.
    html += "<tr>" + Cell(label, false) + Cell(std::to_string(row.events)) +
            "<td class=\"bars\">" + (row.events > 0 ? BarSvg(row.events, busiest) : "") + "</td>" +
            Cell(row.events > 0 ? std::to_string(row.maxStrength) : "") + "</tr>\n";
  }
  // Puts the note under the table of hours and clears the pending dates. The storms below use the
  // same `marks`, so their notes cover only dates not yet explained here.
  html += "</tbody></table></div>\n" + marks.Notes() + "<h2>Storms</h2>\n";
  if (storms.empty()) return html + "<p>None.</p>\n" + Tail();
  html += "<p>Runs of strikes with no gap over 30 minutes, across midnight as one, in order of start.</p>\n" +
          std::string(kStormHeader) + StormRowsOfDay(storms, date, marks);
  return html + "</tbody></table></div>\n" + marks.Notes() + Tail();
}

// `storms` must come oldest first, as StormRows() turns the order round.
std::string StormsPage(const std::vector<Storm>& storms) {
  std::string html = Head("Storms", Nav::Storms) +
                     "<h1>Storms</h1>\n<p>Runs of strikes with no gap over 30 minutes, across midnight as one, "
                     "newest first.</p>\n";
  if (storms.empty()) return html + "<p>No storms yet.</p>\n" + Tail();
  PassMarks marks;
  // The rows have a statement of their own because they fill `marks`: in one expression with
  // Notes(), C++ would not promise that the rows are built first.
  html += kStormHeader + StormRows(storms, marks);
  return html + "</tbody></table></div>\n" + marks.Notes() + Tail();
}

// `byRunLog` changes only the headings of the last two columns; the numbers under them come from
// the same two sums either way. The months must come oldest first, since the loop runs backwards.
std::string MonthsPage(const std::vector<PeriodRow>& months, bool byRunLog) {
  std::string html = Head("Months", Nav::Months) + "<h1>Months</h1>\n";
  if (months.empty()) return html + "<p>No day files yet.</p>\n" + Tail();
  html += std::string("<div class=\"scroll\"><table>\n<thead><tr><th>month</th><th class=\"n\">strikes</th>"
                      "<th class=\"n opt\">storm days</th><th class=\"n\">storms</th><th>strongest</th>"
                      "<th class=\"opt\">busiest day</th><th class=\"n opt\">") +
          (byRunLog ? "days recorded</th><th class=\"n opt\">not recorded"
                    : "days with a file</th><th class=\"n opt\">no file") +
          "</th></tr></thead>\n<tbody>\n";
  for (auto month = months.rbegin(); month != months.rend(); ++month) {
    const PeriodSums& sums = month->sums;
    // The month must be 1 to 12, or the index leaves the array.
    const std::string name =
        std::string(kMonthNames[month->start.month - 1]) + " " + std::to_string(month->start.year);
    // The dates of the strongest strike and the busiest day are used only where the sums say there
    // is one; otherwise a dash takes the place of the link.
    html += "<tr><td class=\"wrap\">" + name + "</td>" + Cell(std::to_string(sums.events)) + "<td class=\"n opt\">" +
            std::to_string(sums.stormDays) + "</td>" +
            Cell(std::to_string(sums.storms)) +
            "<td class=\"wrap\">" +
            (sums.strongest >= 0 ? std::to_string(sums.strongest) + " on " + DayLink(sums.strongestDate)
                                 : std::string("\xE2\x80\x93")) +
            "</td>" +
            "<td class=\"opt\">" +
            (sums.busiestKnown ? DayLink(sums.busiestDate) + " (" + std::to_string(sums.busiest) + ")"
                               : std::string("\xE2\x80\x93")) +
            "</td>" +
            "<td class=\"n opt\">" + std::to_string(sums.withFile) + "</td><td class=\"n opt\">" +
            std::to_string(sums.withoutFile) + "</td></tr>\n";
  }
  return html + "</tbody></table></div>\n" + Tail();
}

// Pass title and text plain: the title is escaped once by Head() and once here for the heading.
// The status is only shown in the text; setting it on the response is left to the caller.
std::string ErrorPage(int status, std::string_view title, std::string_view text) {
  return Head(title, Nav::None) + "<h1>" + std::to_string(status) + " " + EscapeHtml(title) + "</h1>\n<p>" +
         EscapeHtml(text) + "</p>\n" + Tail();
}

}  // namespace stormstat::serve
