// The style sheet and the live page's script, built into the program so
// that the page needs nothing from outside.
#include "stormstat/front/serve/html.h"

namespace stormstat::serve {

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
.spark { font-family: "DejaVu Sans Mono", monospace; letter-spacing: -.05em; }
.wide { width: 60%; }
svg.bar { width: 100%; height: .8rem; display: block; }
svg.bar rect { fill: var(--bar); }
.daychart { width: 100%; height: auto; background: #fff; border-radius: 8px; }
figure { margin: 0 0 .5rem; }
.pager { display: flex; justify-content: space-between; margin: 0 0 .5rem; }
footer { color: var(--muted); font-size: .85rem; display: flex; flex-wrap: wrap; gap: .3rem 1rem; }
.link.down { color: var(--storm); font-weight: 700; }
@media (min-width: 720px) {
  .tiles { grid-template-columns: repeat(4, 1fr); }
  .grid2 { display: grid; grid-template-columns: 1fr 1fr; gap: .8rem; }
  .state { font-size: 2.6rem; }
}
)css";

const char* const kLiveScript = R"js("use strict";
// The live page: a snapshot from /api/now, then every change from the event
// stream /api/stream; polling while the stream is down, and the countdown
// ticking here between snapshots.
(function () {
  var SVG = "http://www.w3.org/2000/svg";
  var POLL_MS = 2000, STREAM_RETRY_MS = 30000;
  var now = null, receivedAt = 0, source = null, pollTimer = null, retryTimer = null;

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
  function timeOf(iso) { return iso.substring(11, 19); }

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
    var body = $("recent");
    while (body.firstChild) body.removeChild(body.firstChild);
    if (!recent.length) {
      var empty = body.insertRow();
      var cell = empty.insertCell();
      cell.colSpan = 2;
      cell.textContent = "none yet";
      return;
    }
    var today = now.time.substring(0, 10);
    recent.forEach(function (strike) {
      var row = body.insertRow();
      var day = strike.time.substring(0, 10);
      row.insertCell().textContent = (day === today ? "" : day + " ") + timeOf(strike.time);
      var strength = row.insertCell();
      strength.className = "n";
      strength.textContent = strike.strength;
    });
  }

  // What changes with the clock alone: the age of the last strike and the
  // countdown, taken on from the snapshot's.
  function tick() {
    if (!now) return;
    var age = (Date.now() - receivedAt) / 1000;
    var state = now.state, left = now.all_clear_in === null ? null : now.all_clear_in - age;
    if (state === "storm" && left <= 0) state = now.today > 0 ? "all_clear" : "quiet";
    $("banner").className = "banner " + state + ($("banner").classList.contains("flash") ? " flash" : "");
    setText("state", state === "storm" ? "STORM" : state === "all_clear" ? "ALL CLEAR" : "quiet");
    setText("countdown", state === "storm" ? "all clear in " + span(left)
                       : state === "all_clear" ? "no strike for 30 minutes" : "no strike today");
    setText("ago", now.seconds_since_last === null ? "" : span(now.seconds_since_last + age) + " ago");
  }

  function take(snapshot) {
    now = snapshot;
    receivedAt = Date.now();
    ["today", "last_minute", "last_10_minutes", "last_hour"].forEach(function (id) { setText(id, now[id]); });
    setText("last_strike", now.last_strike === null ? "none"
                           : now.last_strike.substring(0, 10) + " " + timeOf(now.last_strike));
    setText("file", now.file + (now.file_seen ? "" : " (not there yet)"));
    setText("bad_lines", now.bad_lines ? now.bad_lines + " bad lines skipped" : "");
    $("silent").hidden = !now.logger_silent;
    bars($("rate"), "rate_top", now.per_minute, 600, 120);
    bars($("hours"), "hours_top", now.hours, 480, 120);
    drawRecent(now.recent);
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
      .then(function (snapshot) { take(snapshot); if (!source) showLink("polling", false); })
      .catch(function () { showLink("server unreachable", true); });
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
      showLink(source ? "reconnecting\u2026" : "polling", true);
      startPolling();
    };
  }

  setInterval(tick, 1000);
  poll();
  connect();
})();
)js";

}  // namespace stormstat::serve
