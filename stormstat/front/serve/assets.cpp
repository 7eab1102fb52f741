// The style sheet and the live page's script, built into the program so
// that the page needs nothing from outside.
#include "stormstat/front/serve/html.h"

namespace stormstat::serve {

// The script drives much of this sheet by class name: the banner's class is the snapshot's state
// word, and "quiet" has no rule of its own, so it keeps the base .banner background. The order of
// rules counts. .banner.stale weighs the same as .banner.storm and .banner.all_clear and wins only
// by standing after them; moved above them, a page out of contact would keep its storm colour. In
// the same way the narrow and wide screen blocks must follow the plain rules they override. The
// dark scheme replaces only the variables, so a colour written out in a rule stays the same in
// both schemes.
const char* const kStyleSheet = R"css(:root {
  --fg: #1b1f24; --muted: #5b6570; --bg: #f4f6f8; --card: #fff; --line: #d8dde3;
  --accent: #1f5fbf; --storm: #c2410c; --clear: #15803d; --quiet: #5b6570; --bar: #1f5fbf;
  color-scheme: light dark;
}
@media (prefers-color-scheme: dark) {
  :root { --fg: #e6e9ed; --muted: #9aa4ae; --bg: #12161b; --card: #1c2229; --line: #2e3741;
          --accent: #7fb0ff; --storm: #fb8c4a; --clear: #4ade80; --quiet: #9aa4ae; --bar: #7fb0ff; }
}
* { box-sizing: border-box; }
body { margin: 0; font: 16px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif;
       color: var(--fg); background: var(--bg); }
header { display: flex; flex-wrap: wrap; align-items: baseline; gap: .25rem 1rem; padding: .6rem 1rem;
         background: var(--card); border-bottom: 1px solid var(--line); }
.brand { font-weight: 700; }
nav { display: flex; gap: .9rem; }
nav a { color: var(--accent); text-decoration: none; padding: .2rem 0; }
nav a[aria-current="page"] { color: var(--fg); border-bottom: 2px solid var(--accent); }
main { max-width: 1100px; margin: 0 auto; padding: .8rem; }
h1 { font-size: 1.4rem; margin: .4rem 0 .6rem; }
h2 { font-size: 1rem; margin: 0 0 .4rem; color: var(--muted); font-weight: 600; }
a { color: var(--accent); }
.banner { border-radius: 10px; padding: .9rem 1rem; color: #fff; background: var(--quiet); margin-bottom: .8rem;
          transition: box-shadow .3s; }
.banner.storm { background: var(--storm); }
.banner.all_clear { background: var(--clear); }
.banner.flash { box-shadow: 0 0 0 4px #facc15; }
.state { font-size: 2rem; font-weight: 800; letter-spacing: .04em; line-height: 1.1; }
.countdown { font-size: 1.1rem; font-variant-numeric: tabular-nums; }
.silent { background: #facc15; color: #1b1f24; font-weight: 700; padding: .5rem 1rem; border-radius: 8px; }
.tiles { display: grid; grid-template-columns: repeat(2, 1fr); gap: .6rem; margin-bottom: .8rem; }
.tile { background: var(--card); border: 1px solid var(--line); border-radius: 10px; padding: .6rem .8rem; }
.count { display: block; font-size: 2rem; font-weight: 700; font-variant-numeric: tabular-nums; }
.label { color: var(--muted); font-size: .9rem; }
.card { background: var(--card); border: 1px solid var(--line); border-radius: 10px; padding: .7rem .8rem;
        margin-bottom: .8rem; }
.last { margin: 0; font-size: 1.2rem; font-variant-numeric: tabular-nums; }
.ago { color: var(--muted); }
.chart { width: 100%; height: 120px; display: block; }
.chart rect { fill: var(--bar); }
.scale { font-weight: 400; font-size: .85rem; }
.chart line { stroke: var(--line); }
.axis { display: flex; justify-content: space-between; color: var(--muted); font-size: .8rem; }
table { border-collapse: collapse; width: 100%; font-variant-numeric: tabular-nums; }
th, td { text-align: left; padding: .3rem .5rem; border-bottom: 1px solid var(--line); white-space: nowrap; }
th { color: var(--muted); font-weight: 600; font-size: .9rem; }
.n { text-align: right; }
.nofile td { color: var(--muted); white-space: normal; }
/* The viewport less the date column (or only the page's margins). */
.nofile .say { display: block; max-width: calc(100vw - 10rem); }
.nofile .say.run { max-width: calc(100vw - 3rem); }
.scroll { overflow-x: auto; background: var(--card); border: 1px solid var(--line); border-radius: 10px; }
.spark { width: 8.5rem; }
svg.hours24 { width: 8rem; height: 1.2rem; display: block; }
svg.hours24 .some { fill: var(--bar); }
svg.hours24 .zero { fill: var(--line); }
svg.hours24 .missed { fill: var(--muted); opacity: .35; }
.mark { font-size: .75rem; color: var(--muted); border: 1px solid var(--line); border-radius: 4px; padding: 0 .25rem; }
.mark.bad { color: var(--storm); }
.quiet .say { color: var(--muted); }
.bars { width: 60%; }
svg.bar { width: 100%; height: .8rem; display: block; }
svg.bar rect { fill: var(--bar); }
.daychart { width: 100%; height: auto; background: #fff; border-radius: 8px; }
figure { margin: 0 0 .5rem; }
.pager { display: flex; justify-content: space-between; margin: 0 0 .5rem; }
footer { color: var(--muted); font-size: .85rem; display: flex; flex-wrap: wrap; gap: .3rem 1rem; }
.link { margin: 0 0 .6rem; font-size: .9rem; color: var(--clear); font-weight: 600; }
.link::before { content: "\25CF  "; }
.link.down { color: var(--storm); font-weight: 700; }
.banner.stale { background: #7c848d; color: #eef0f2; }
.banner.stale .state { opacity: .75; }
.banner.stale .countdown { opacity: .6; }
.stale-note { font-weight: 700; margin-top: .3rem; }
body.stale .tiles, body.stale .card { opacity: .55; filter: grayscale(1); }
/* A phone keeps the columns that matter; the page never scrolls sideways. */
@media (max-width: 600px) {
  /* Emptied, not removed: a row's colspan still counts them. */
  .opt { padding: 0; font-size: 0; width: 0; }
  figure.wide { display: none; }
  th, td { padding: .3rem .25rem; }
  th { font-size: .8rem; }
  th, .wrap { white-space: normal; }
  .wrap a { white-space: nowrap; }
  .mark { display: table; margin-top: .15rem; }
  .spark { width: 6.2rem; }
  svg.hours24 { width: 6rem; }
}
@media (min-width: 720px) {
  .tiles { grid-template-columns: repeat(4, 1fr); }
  .grid2 { display: grid; grid-template-columns: 1fr 1fr; gap: .8rem; }
  .state { font-size: 2.6rem; }
}
)css";

// A bolt on a round field: blue, or the storm's orange.
const char* const kFavicon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><circle cx=\"16\" cy=\"16\" r=\"16\" "
    "fill=\"#1f5fbf\"/><path d=\"M18 3 8 18h7l-2 11 11-16h-7z\" fill=\"#facc15\"/></svg>\n";
// The script points the page's icon here only while the state is "storm" and contact is fresh; a
// stale page goes back to the plain icon, since it can no longer vouch for the storm. The icon is
// a document of its own and cannot read the style sheet's variables, so its orange repeats the
// light scheme's --storm and has to be changed along with it.
const char* const kStormFavicon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><circle cx=\"16\" cy=\"16\" r=\"16\" "
    "fill=\"#c2410c\"/><path d=\"M18 3 8 18h7l-2 11 11-16h-7z\" fill=\"#fff\"/></svg>\n";

// Stream and polling both end in take(), which sets now and receivedAt before drawing, because
// marked(), drawDay() and tick() read them; noting() must run before marked() for the same part,
// or its note list does not exist. tick() works from the untouched snapshot each second, so errors
// do not add up: a strike 58 s old leaves the last minute once 2 s have passed. In drawDay(), at
// hour 5 with a second pass from hour 2, that hour is bar 23 - 3 = 20; its second pass goes in at
// 21 and the oldest bar drops off, keeping 24.
const char* const kLiveScript = R"js("use strict";
// The live page: a snapshot from /api/now, then every change from the event
// stream /api/stream; polling while the stream is down. Between snapshots
// the windows' counts and the countdown go on by this page's clock from
// the server's time. A page that has heard nothing for a while says so and
// greys the last state it knows: it never counts down to an all-clear on
// its own.
(function () {
  var SVG = "http://www.w3.org/2000/svg";
  var POLL_MS = 2000, STREAM_RETRY_MS = 30000;
  // The server sends a snapshot at least every 5 s.
  var CONTACT_GRACE_MS = 12000;
  var STORMS_MS = 300000, STORM_STRIKES_MS = 30000, STORM_DAYS = 7;
  var WINDOWS = { last_minute: 60000, last_10_minutes: 600000, last_hour: 3600000 };
  var now = null, receivedAt = 0, source = null, pollTimer = null, retryTimer = null;
  var yesterday = null, yesterdayDate = "", stormsAt = 0, stormState = "", stormToday = -1;

  function $(id) { return document.getElementById(id); }
  function setText(id, value) {
    var el = $(id);
    value = String(value);
    if (el.textContent !== value) el.textContent = value;
  }
  function two(n) { return (n < 10 ? "0" : "") + n; }
  // h:mm:ss, or m:ss under an hour.
  function span(seconds) {
    seconds = Math.max(0, Math.floor(seconds));
    var h = Math.floor(seconds / 3600), m = Math.floor(seconds / 60) % 60, s = seconds % 60;
    return h > 0 ? h + ":" + two(m) + ":" + two(s) : m + ":" + two(s);
  }
  function plural(n, word) { return n + " " + word + (n === 1 ? "" : "s"); }
  // 1800 -> "30 minutes", 90 -> "90 seconds", 7200 -> "2 hours".
  function words(seconds) {
    if (seconds % 3600 === 0) return plural(seconds / 3600, "hour");
    if (seconds % 60 === 0) return plural(seconds / 60, "minute");
    return plural(seconds, "second");
  }
  function timeOf(iso) { return iso.substring(11, 19); }
  // What each part of the page shows of the autumn's repeated hour: its
  // times of the second pass are marked "*" as the reports mark them, and
  // the notes of the marks shown stand under the page.
  var passNotes = {};
  function marked(iso, part) {
    var at = Date.parse(iso), passes = now.second_pass || [];
    for (var i = 0; i < passes.length; ++i) {
      if (at >= Date.parse(passes[i].from) && at < Date.parse(passes[i].to)) {
        if (passNotes[part].indexOf(passes[i].note) < 0) passNotes[part].push(passes[i].note);
        return timeOf(iso) + "*";
      }
    }
    return timeOf(iso);
  }
  function noting(part) { passNotes[part] = []; }
  function showNotes() {
    var all = [];
    Object.keys(passNotes).forEach(function (part) {
      passNotes[part].forEach(function (note) { if (all.indexOf(note) < 0) all.push(note); });
    });
    var el = $("second_pass");
    if (!el && !all.length) return;
    if (!el) {
      el = document.createElement("p");
      el.id = "second_pass";
      el.className = "label";
      document.querySelector("main").insertBefore(el, document.querySelector("footer"));
    }
    setText("second_pass", all.join(" "));
    el.hidden = !all.length;
  }
  function dateOf(iso) { return iso.substring(0, 10); }
  function isoDay(date) { return date.getFullYear() + "-" + two(date.getMonth() + 1) + "-" + two(date.getDate()); }
  function daysBefore(iso, days) {
    var d = new Date(+iso.substring(0, 4), +iso.substring(5, 7) - 1, +iso.substring(8, 10) - days, 12);
    return isoDay(d);
  }
  function stateWord(state) { return state === "storm" ? "STORM" : state === "all_clear" ? "ALL CLEAR" : "quiet"; }

  function bars(svg, scale, counts, width, height) {
    while (svg.firstChild) svg.removeChild(svg.firstChild);
    var top = Math.max.apply(null, counts.concat([1]));
    var w = width / counts.length;
    var base = document.createElementNS(SVG, "line");
    base.setAttribute("x1", 0); base.setAttribute("x2", width);
    base.setAttribute("y1", height - 0.5); base.setAttribute("y2", height - 0.5);
    svg.appendChild(base);
    counts.forEach(function (count, i) {
      if (!count) return;
      var h = Math.max(2, count / top * (height - 4));
      var rect = document.createElementNS(SVG, "rect");
      rect.setAttribute("x", (i * w + w * 0.1).toFixed(1));
      rect.setAttribute("width", (w * 0.8).toFixed(1));
      rect.setAttribute("y", (height - h).toFixed(1));
      rect.setAttribute("height", h.toFixed(1));
      var title = document.createElementNS(SVG, "title");
      title.textContent = String(count);
      rect.appendChild(title);
      svg.appendChild(rect);
    });
    setText(scale, "(top " + top + ")");
  }

  function drawRecent(recent) {
    noting("recent");
    var body = $("recent");
    while (body.firstChild) body.removeChild(body.firstChild);
    if (!recent.length) {
      var empty = body.insertRow();
      var cell = empty.insertCell();
      cell.colSpan = 2;
      cell.textContent = "none yet";
      return;
    }
    var today = dateOf(now.time);
    recent.forEach(function (strike) {
      var row = body.insertRow();
      var day = dateOf(strike.time);
      row.insertCell().textContent = (day === today ? "" : day + " ") + marked(strike.time, "recent");
      var strength = row.insertCell();
      strength.className = "n";
      strength.textContent = strike.strength;
    });
  }

  // The 24 hours up to this one: the end of yesterday, then today. Today's
  // hours are the clock's: once the autumn's repeated hour has come round
  // again, its second pass is a bar of its own, and the 24 hours begin an
  // hour later.
  function drawDay() {
    var hour = +now.time.substring(11, 13);
    var before = yesterday || [];
    var counts = [];
    for (var h = hour + 1; h < 24; ++h) counts.push(before[h] || 0);
    for (h = 0; h <= hour; ++h) counts.push(now.hours[h]);
    var first = hour + 1;
    (now.second_pass || []).forEach(function (pass) {
      if (typeof pass.strikes !== "number") return;
      var repeated = counts.length - 1 - (hour - +pass.from.substring(11, 13));
      counts[repeated] -= pass.strikes;
      counts.splice(repeated + 1, 0, pass.strikes);
      counts.shift();
      ++first;
    });
    bars($("hours"), "hours_top", counts, 480, 120);
    setText("hours_from", two(first % 24) + ":00");
    setText("hours_mid", two((first + 12) % 24) + ":00");
  }

  function fetchJson(url, done) {
    fetch(url, { cache: "no-store" })
      .then(function (response) { if (!response.ok) throw new Error(response.status); return response.json(); })
      .then(done)
      .catch(function () {});
  }

  function lookBack() {
    var today = dateOf(now.time), before = daysBefore(today, 1);
    if (yesterdayDate !== before) {
      yesterdayDate = before;
      fetchJson("/api/days?from=" + before + "&to=" + before, function (days) {
        var day = days.days[0];
        yesterday = day && day.hours ? day.hours : null;
        if (now) drawDay();
      });
    }
    // The last storm: anew when the state changes, and now and then.
    var since = Date.now() - stormsAt;
    if (stormState !== now.state || (stormToday !== now.today && since > STORM_STRIKES_MS) || since > STORMS_MS) {
      stormState = now.state;
      stormToday = now.today;
      stormsAt = Date.now();
      fetchJson("/api/storms?from=" + daysBefore(today, STORM_DAYS), function (list) {
        var last = list.storms[list.storms.length - 1];
        noting("storm");
        if (!last) {
          setText("last_storm", "none in the last " + STORM_DAYS + " days");
          showNotes();
          return;
        }
        var end = (dateOf(last.end) === dateOf(last.start) ? "" : dateOf(last.end) + " ") + marked(last.end, "storm");
        setText("last_storm", dateOf(last.start) + " " + marked(last.start, "storm") + " \u2013 " + end + ", " +
                plural(last.strikes, "strike") + ", strongest " + last.strongest +
                (now.state === "storm" ? " (going on)" : ""));
        showNotes();
      });
    }
  }

  // What changes with the clock alone: the windows' counts, the age of the
  // last strike and the countdown, taken on from the snapshot's.
  function tick() {
    if (!now) return;
    var sinceSnapshot = Date.now() - receivedAt;
    var stale = sinceSnapshot > CONTACT_GRACE_MS;
    // Lost: all stays as it was when the page gave up on the server.
    var age = Math.min(sinceSnapshot, CONTACT_GRACE_MS);
    document.body.classList.toggle("stale", stale);
    Object.keys(WINDOWS).forEach(function (id) {
      var leaving = now.leaving[id].filter(function (ago) { return ago + age >= WINDOWS[id]; }).length;
      setText(id, now[id] - leaving);
    });
    var state = now.state;
    var banner = $("banner");
    banner.className = "banner " + state + (stale ? " stale" : "") + (banner.classList.contains("flash") ? " flash" : "");
    setText("state", stateWord(state));
    // The all-clear is the server's word: here the countdown stops at 0:00.
    var left = now.all_clear_in === null ? 0 : now.all_clear_in - age / 1000;
    setText("countdown", stale ? "the last state known"
                       : state === "storm" ? "all clear in " + span(left)
                       : state === "all_clear" ? "no strike for " + words(now.clear_after_seconds)
                       : "no strike today");
    // The last strike known keeps its age by this page's clock: its time
    // stands beside it, and a frozen age would say it is still that recent.
    setText("ago", now.seconds_since_last === null ? "" : span(now.seconds_since_last + sinceSnapshot / 1000) + " ago");
    noting("time");
    var lost = "no contact since " + (stale ? marked(now.time, "time") : timeOf(now.time));
    $("stale").hidden = !stale;
    setText("stale", lost);
    if (stale) showLink(lost, true);
    var title = (stale ? lost : stateWord(state) + (now.today ? " \u00b7 " + now.today + " today" : "")) +
                " \u2013 lightning station";
    if (document.title !== title) document.title = title;
    var icon = !stale && state === "storm" ? "/favicon-storm.svg" : "/favicon.svg";
    if ($("icon").getAttribute("href") !== icon) $("icon").setAttribute("href", icon);
    showNotes();
  }

  function take(snapshot) {
    now = snapshot;
    receivedAt = Date.now();
    setText("today", now.today);
    noting("last");
    setText("last_strike", now.last_strike === null ? "none"
                           : dateOf(now.last_strike) + " " + marked(now.last_strike, "last"));
    setText("file", now.file + (now.file_seen ? "" : " (not there yet)"));
    setText("bad_lines", now.bad_lines ? now.bad_lines + " bad lines skipped today" : "");
    var offset = "UTC" + now.time.slice(-6);
    setText("settings", "all clear after " + words(now.clear_after_seconds) + " without a strike; times in " +
            (now.zone === "UTC" ? "UTC" : (now.zone ? now.zone + " (" + offset + ")" : offset)));
    $("silent").hidden = !now.logger_silent;
    bars($("rate"), "rate_top", now.per_minute, 600, 120);
    drawDay();
    drawRecent(now.recent);
    lookBack();
    tick();
  }

  function showLink(text, down) {
    setText("link", text);
    $("link").className = "link" + (down ? " down" : "");
  }

  function poll() {
    fetch("/api/now", { cache: "no-store" })
      .then(function (response) {
        if (!response.ok) throw new Error(response.status);
        return response.json();
      })
      .then(function (snapshot) { take(snapshot); if (!source || source.readyState !== EventSource.OPEN) showLink("polling", false); })
      .catch(function () { if (!now || Date.now() - receivedAt <= CONTACT_GRACE_MS) showLink("server unreachable", true); });
  }
  function startPolling() {
    if (pollTimer === null) pollTimer = setInterval(poll, POLL_MS);
    poll();
  }
  function stopPolling() {
    if (pollTimer !== null) clearInterval(pollTimer);
    pollTimer = null;
  }

  function connect() {
    retryTimer = null;
    if (!window.EventSource) { startPolling(); return; }
    source = new EventSource("/api/stream");
    source.addEventListener("now", function (event) {
      take(JSON.parse(event.data));
      showLink("live", false);
      stopPolling();
    });
    source.addEventListener("strike", function () {
      var banner = $("banner");
      banner.classList.add("flash");
      setTimeout(function () { banner.classList.remove("flash"); }, 600);
    });
    source.onerror = function () {
      // The browser tries again by itself unless the server refused the
      // stream; either way the numbers keep coming by polling meanwhile.
      if (source.readyState === EventSource.CLOSED) {
        source = null;
        if (retryTimer === null) retryTimer = setTimeout(connect, STREAM_RETRY_MS);
      }
      if (!now || Date.now() - receivedAt <= CONTACT_GRACE_MS) showLink(source ? "reconnecting\u2026" : "polling", true);
      startPolling();
    };
  }

  setInterval(tick, 1000);
  poll();
  connect();
})();
)js";

}  // namespace stormstat::serve
