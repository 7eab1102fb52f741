/*
 * Turns the command line into an Options, or into one message saying what is wrong. A single table
 * holds the options' names, values and help, and both the parser and the help text read it.
 * ParseOptions walks the arguments once, finds each option in the table and passes its value to a
 * small function that checks it. Rules between options wait until the walk is over, so they hold
 * in whatever order the options came. A failure is false plus a message without a full stop, which
 * main completes; the first one ends the parse and leaves the Options partly filled.
 */
#include "stormstat/front/options.h"

#include <cstdlib>


namespace stormstat {

namespace {

// AlertStrikes to MqttStation are the ones TakeAlertOption handles; the others have their own case
// in ParseOptions. The order here carries no meaning, as rows are found by name and help follows
// the table.
enum class Option {
  Heading, Day, Csv, Utc, Svg, By, Strengths, Storms, Gap, Follow, Watch, Serve, Listen,
  AlertStrikes, AlertWindow, ClearAfter, OnAlert, OnClear, Mqtt, MqttTopic, MqttAuth, MqttCafile,
  MqttStation,
  From, To, Help, Version,
};

// One row per option, in the order --help tells them; a row without a
// name is a heading. `value` names the value an option takes (none:
// nullptr); lines of `help` after the first stand under the first.
struct OptionRow {
  Option option;
  const char* name;
  const char* value;
  const char* help;
};

// The parser needs two things from a row: the exact name, and whether `value` is null, which
// decides if the next argument is consumed. The text of `value` is only shown. A heading must have
// help text, since HelpText makes a string of it unchecked. Defaults and limits in the help are
// written by hand: the 30 minutes of --storms, for one, repeat Options::gapMinutes and must change
// with it.
constexpr OptionRow kOptionTable[] = {
    {Option::Heading, nullptr, nullptr, "Outputs (the default: a row for every day of the span, and a total row):"},
    {Option::Day, "--day", "YYYY-MM-DD",
     "that day hour by hour, and its storm episodes (runs of\n"
     "events with no gap over 30 minutes); with --csv or --svg,\n"
     "only that day's events"},
    {Option::Csv, "--csv", nullptr,
     "every event as a CSV row: timestamp,strength, the local\n"
     "time with its UTC offset (--utc: in UTC)"},
    {Option::Utc, "--utc", nullptr, nullptr},
    {Option::Svg, "--svg", "FILE", "an SVG chart of the days into FILE (- standard output)"},
    {Option::By, "--by", "month|year",
     "a row per month or year: events, storm days, storms, the\n"
     "strongest strike, the busiest day, days with a file"},
    {Option::Strengths, "--strengths", nullptr, "the strikes by strength in classes of 8, the 10 strongest"},
    {Option::Storms, "--storms", nullptr,
     "the storms of the days: runs of strikes with no gap over\n"
     "30 minutes (--gap MINUTES), across midnight as one"},
    {Option::Gap, "--gap", "MINUTES", nullptr},
    {Option::Follow, "--follow", nullptr, "live view of today's file in FOLDER as it grows; q ends it"},
    {Option::Watch, "--watch", nullptr,
     "the storm alert on today's file in FOLDER, without a\n"
     "screen: one line per change of state, and one a minute\n"
     "during a storm, for the journal; ends on SIGTERM"},
    {Option::Serve, "--serve", nullptr,
     "the live view and the reports as a web page, read-only;\n"
     "with the alert's options below, the whole station"},
    {Option::Listen, "--listen", "[ADDR:]PORT",
     "where --serve listens; default 127.0.0.1:8080 (this PC\n"
     "only); 0.0.0.0:8080 or [::]:8080 for every PC and phone\n"
     "on the network"},
    {Option::Heading, nullptr, nullptr, "Storm alert (with --follow, --watch, --serve; durations take s, m or h):"},
    {Option::AlertStrikes, "--alert-strikes", "N", "a storm begins with N strikes within the window (1)"},
    {Option::AlertWindow, "--alert-window", "D", "the window for --alert-strikes (10m)"},
    {Option::ClearAfter, "--clear-after", "D", "all clear once no strike has come for D (30m)"},
    {Option::Heading, nullptr, nullptr, "  With --watch and --serve only:"},
    {Option::OnAlert, "--on-alert", "PROGRAM",
     "run PROGRAM (no shell, no arguments) when a storm begins;\n"
     "what happened is in its environment: STORM_STATE,\n"
     "STORM_LAST_STRIKE, STORM_STRIKES_10M, STORM_STRIKES_HOUR,\n"
     "STORM_STRIKES_TODAY, STORM_STRONGEST; ended after 30 s"},
    {Option::OnClear, "--on-clear", "PROGRAM", "the same at the all-clear"},
    {Option::Mqtt, "--mqtt", "HOST[:PORT]", "publish state, strikes and rates to an MQTT broker"},
    {Option::MqttTopic, "--mqtt-topic", "P", "topic prefix (stormlog/HOSTNAME)"},
    {Option::MqttAuth, "--mqtt-auth", "FILE",
     "user on the first line, password on the second; the file\n"
     "must not be readable by group or others"},
    {Option::MqttCafile, "--mqtt-cafile", "FILE", "TLS to the broker, checked against these CAs (port 8883)"},
    {Option::MqttStation, "--mqtt-station", "ID",
     "the station's id in Home Assistant (made from the prefix);\n"
     "one another station has taken on the broker is refused"},
    {Option::Heading, nullptr, nullptr, "Days:"},
    {Option::From, "--from", "YYYY-MM-DD", "leave out the days before"},
    {Option::To, "--to", "YYYY-MM-DD", "leave out the days after"},
    {Option::Help, "--help", nullptr, "this text"},
    {Option::Version, "--version", nullptr, "the program's version"},
};

// Width of the column with names and values; help text starts after it, and its further lines are
// indented by as much.
constexpr size_t kHelpColumn = 21;

// Names match whole, so a shortened --strength is unknown. The null check keeps headings out of
// the comparison, which may not be given a null pointer. -h has no row of its own and borrows that
// of --help.
const OptionRow* FindOption(const std::string& name) {
  if (name == "-h") return FindOption("--help");
  for (const OptionRow& row : kOptionTable) {
    if (row.name != nullptr && name == row.name) return &row;
  }
  return nullptr;
}

}  // namespace

std::string HelpText() {
  std::string text =
      "Usage: stormstat [OPTION]... [FILE|FOLDER]...\n"
      "Sums up, charts and follows the day files (YYYYMMDD.GEW) that stormlog writes.\n"
      "Without FILE or FOLDER: the folder stormlog writes to, $LPT_DRIVE_C/Zorodavi\n"
      "(default $HOME/Zorodavi).\n"
      "\n";
  for (const OptionRow& row : kOptionTable) {
    if (row.name == nullptr) {
      text += std::string(row.help) + "\n";
      continue;
    }
    if (row.help == nullptr) continue;  // told in another option's words
    std::string synopsis = std::string("  ") + row.name + (row.value != nullptr ? std::string(" ") + row.value : "");
    // "  --csv" is 7 characters and gets 14 spaces to reach column 21. "  --listen [ADDR:]PORT" is
    // 22, already past it, so two spaces keep the name and its help apart; without the test the
    // subtraction would wrap around to a huge size.
    synopsis += synopsis.size() < kHelpColumn ? std::string(kHelpColumn - synopsis.size(), ' ') : "  ";
    text += synopsis;
    for (const char* c = row.help; *c != '\0'; ++c) {
      text += *c;
      if (*c == '\n') text += std::string(kHelpColumn, ' ');
    }
    text += '\n';
  }
  text +=
      "\n"
      "Bad lines are reported on standard error as FILE:LINE: what is wrong, and\n"
      "skipped. Exit code: 0 every line read, 1 lines skipped, 2 a bad argument\n"
      "or a file that could not be read.\n";
  return text;
}

namespace {

// The option's name is passed in so that --day, --from and --to share one message.
bool TakeDate(const std::string& option, const std::string& value, Date& date, std::string& error) {
  if (ParseIsoDate(value, date)) return true;
  error = option + " needs a date YYYY-MM-DD, not \"" + value + "\"";
  return false;
}

// Chooses the output, and refuses a second, different one. Table, the default, counts as nothing
// chosen yet, and Day gives way to a later choice: "--day D --csv" and "--csv --day D" both end as
// Csv, with the day kept in options.day. Naming the same output twice is fine.
bool SetOutput(Options& options, Output output, const std::string& option, std::string& error) {
  if (output == Output::Day) {
    // Beside --csv or --svg, --day only picks the day.
    if (options.output == Output::Table) options.output = Output::Day;
    return true;
  }
  if (options.output != Output::Table && options.output != Output::Day && options.output != output) {
    error = option + " cannot go with another output option";
    return false;
  }
  options.output = output;
  return true;
}

bool TakeDuration(const std::string& option, const std::string& value, int64_t& millis, std::string& error) {
  if (ParseDuration(value, millis)) return true;
  error = option + " needs a duration of 1s to 24h such as 90s, 10m or 2h, not \"" + value + "\"";
  return false;
}

// HOST, HOST:PORT, [V6-ADDRESS] or [V6-ADDRESS]:PORT.
bool TakeBroker(const std::string& value, MqttSettings& mqtt, std::string& error) {
  // Throughout this function an emptied `host` marks a malformed value, so that all the refusals
  // meet in the one test at the end.
  std::string host = value, port;
  if (!host.empty() && host[0] == '[') {
    const size_t close = host.find(']');
    // After the closing bracket only the end or a colon may follow: "[::1]x" is refused.
    if (close == std::string::npos || (close + 1 < host.size() && host[close + 1] != ':')) host.clear();
    if (!host.empty()) {
      // "[::1]:1883" has its bracket at 4, so the port starts at 6 and the host is the 3
      // characters from 1, "::1". The value is cut, not `host`, which is replaced only at the end.
      // "[::1]:" promises a port and gives none, so it is refused.
      port = close + 1 < value.size() ? value.substr(close + 2) : "";
      if (close + 1 < value.size() && port.empty()) host.clear();
      if (!host.empty()) host = value.substr(1, close - 1);
    }
  } else if (const size_t colon = host.rfind(':'); colon != std::string::npos) {
    // Without brackets one colon at most is allowed; the first and the last must be the same.
    if (host.find(':') != colon) {
      host.clear();  // a bare IPv6 address: its port would be a guess
    } else {
      port = host.substr(colon + 1);
      host.resize(colon);
      if (port.empty()) host.clear();
    }
  }
  // Stays 0 when no port was given, and 0 is stored as just that.
  int number = 0;
  for (const char c : port) {
    // Testing the size before each further digit keeps the number from overflowing however long
    // the text is: it never exceeds 655359. A last digit can still take it past 65535, as in
    // "70000", hence the second test below.
    if (c < '0' || c > '9' || number > 65535) {
      number = -1;
      break;
    }
    number = number * 10 + (c - '0');
  }
  // A written port of 0 is refused, because a stored 0 already means that none was named.
  if (host.empty() || number < 0 || number > 65535 || (!port.empty() && number == 0)) {
    error = "--mqtt needs HOST, HOST:PORT or [ADDRESS]:PORT, not \"" + value + "\"";
    return false;
  }
  mqtt.host = host;
  mqtt.port = number;
  return true;
}

// Topic names may not hold the wildcards, a NUL or an empty level at the end.
bool TakeTopic(const std::string& value, MqttSettings& mqtt, std::string& error) {
  // The length 3 is needed to get the NUL into the set; a plain literal would end before it. The
  // test for empty comes first because back() may not be called on an empty string.
  if (value.empty() || value.find_first_of(std::string("+#\0", 3)) != std::string::npos || value.back() == '/' ||
      value.size() > 1000) {
    error = "--mqtt-topic needs a topic prefix without +, # or a / at the end, not \"" + value + "\"";
    return false;
  }
  mqtt.topic = value;
  return true;
}

// An id of Home Assistant's discovery: its node id and the start of every
// unique and entity id.
bool TakeStation(const std::string& value, MqttSettings& mqtt, std::string& error) {
  constexpr size_t kLongestStation = 64;
  // Upper-case letters are refused, not lowered: "Roof" fails, "roof-1" passes.
  const bool fine = !value.empty() && value.size() <= kLongestStation &&
                    value.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") == std::string::npos;
  if (!fine) {
    error = "--mqtt-station needs an id of lower-case letters, digits, - and _ (at most 64), not \"" + value + "\"";
    return false;
  }
  mqtt.station = value;
  return true;
}

bool TakeStrikes(const std::string& value, int& strikes, std::string& error) {
  // Read digit by digit like the port above, so signs, spaces and fractions are refused and a long
  // row of digits cannot overflow. An empty value leaves 0, which is below the least allowed.
  int number = 0;
  for (const char c : value) {
    if (c < '0' || c > '9' || number > kMostAlertStrikes) {
      number = -1;
      break;
    }
    number = number * 10 + (c - '0');
  }
  if (value.empty() || number < 1 || number > kMostAlertStrikes) {
    error = "--alert-strikes needs a number of 1 to " + std::to_string(kMostAlertStrikes) + ", not \"" + value + "\"";
    return false;
  }
  strikes = number;
  return true;
}

bool TakeNonEmpty(const std::string& option, const std::string& value, const char* what, std::string& target,
                  std::string& error) {
  // An empty string in Options means "not given". Were `--mqtt-auth=` let through, it would look
  // as if the option had never been there, and CheckAlertOptions could not see it.
  if (value.empty()) {
    error = option + " needs " + what;
    return false;
  }
  target = value;
  return true;
}

bool TakeAlertOption(Option option, const std::string& name, const std::string& value, AlertOptions& alert,
                     std::string& error) {
  // Noted even when the value equals the default, so that `--alert-strikes 1` beside --csv is
  // still refused.
  alert.given = true;
  switch (option) {
    case Option::AlertStrikes:
      return TakeStrikes(value, alert.settings.strikes, error);
    case Option::AlertWindow:
      return TakeDuration(name, value, alert.settings.window, error);
    case Option::ClearAfter:
      return TakeDuration(name, value, alert.settings.clearAfter, error);
    case Option::OnAlert:
      return TakeNonEmpty(name, value, "a program", alert.onAlert, error);
    case Option::OnClear:
      return TakeNonEmpty(name, value, "a program", alert.onClear, error);
    case Option::Mqtt:
      return TakeBroker(value, alert.mqtt, error);
    case Option::MqttTopic:
      return TakeTopic(value, alert.mqtt, error);
    case Option::MqttAuth:
      return TakeNonEmpty(name, value, "a file name", alert.mqtt.auth, error);
    case Option::MqttCafile:
      return TakeNonEmpty(name, value, "a file name", alert.mqtt.cafile, error);
    case Option::MqttStation:
      return TakeStation(value, alert.mqtt, error);
    // Reached only by an option that has no case in either switch; it would pass here without a
    // word, so a new option needs a case of its own.
    default:
      break;
  }
  return true;
}

// What only the alert's outputs take, and what needs what.
bool CheckAlertOptions(const Options& options, std::string& error) {
  const AlertOptions& alert = options.alert;
  const bool live =
      options.output == Output::Follow || options.output == Output::Watch || options.output == Output::Serve;
  if (alert.given && !live) {
    error = "the alert options go with --follow, --watch or --serve";
    return false;
  }
  // --follow takes the thresholds, since it shows the alert's state, but starts no programs and
  // publishes nothing.
  const bool sends = !alert.onAlert.empty() || !alert.onClear.empty() || !alert.mqtt.host.empty();
  if (sends && options.output != Output::Watch && options.output != Output::Serve) {
    error = "--on-alert, --on-clear and --mqtt go with --watch or --serve";
    return false;
  }
  const MqttSettings& mqtt = alert.mqtt;
  // The host is the sign that --mqtt was given, as TakeBroker never stores an empty one.
  if (mqtt.host.empty() &&
      (!mqtt.topic.empty() || !mqtt.auth.empty() || !mqtt.cafile.empty() || !mqtt.station.empty())) {
    error = "--mqtt-topic, --mqtt-auth, --mqtt-cafile and --mqtt-station go with --mqtt";
    return false;
  }
  return true;
}

// What follows the whole command line, once every option is read.
bool CheckCombinations(Options& options, bool fromGiven, bool toGiven, bool gapGiven, std::string& error) {
  // A single day becomes a range from that day to itself, because the reports pick their files by
  // `range`. It would overwrite --from and --to, so those are refused first.
  if (options.dayGiven) {
    if (fromGiven || toGiven) {
      error = "--day cannot go with --from or --to";
      return false;
    }
    options.range = {options.day, options.day};
  }
  // Set before the checks for the live outputs below, which rely on it.
  options.rangeGiven = options.dayGiven || fromGiven || toGiven;
  // Equal ends are allowed and mean one day.
  if (options.range.to < options.range.from) {
    error = "--to " + IsoDate(options.range.to) + " is before --from " + IsoDate(options.range.from);
    return false;
  }
  if (options.utc && options.output != Output::Csv) {
    error = "--utc goes with --csv";
    return false;
  }
  // The flag is needed because gapMinutes always holds a number: `--gap 30` could not be told from
  // the default.
  if (gapGiven && options.output != Output::Storms) {
    error = "--gap goes with --storms";
    return false;
  }
  if (!options.listen.empty() && options.output != Output::Serve) {
    error = "--listen goes with --serve";
    return false;
  }
  if (options.output == Output::Follow || options.output == Output::Watch) {
    const std::string name = options.output == Output::Follow ? "--follow" : "--watch";
    if (options.rangeGiven || options.dayGiven) {
      error = name + " shows today: it cannot go with --day, --from or --to";
      return false;
    }
    // No path at all is accepted here; main then puts in the logger's folder.
    if (options.paths.size() > 1) {
      error = name + " watches one folder";
      return false;
    }
  }
  if (options.output == Output::Serve && options.rangeGiven) {
    error = "--serve shows every day: it cannot go with --day, --from or --to";
    return false;
  }
  return CheckAlertOptions(options, error);
}

}  // namespace

// Expects a fresh Options, since SetOutput reads the default Table as "no output chosen". Where an
// option is repeated with good values, the last one counts.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  bool fromGiven = false, toGiven = false, onlyPaths = false, gapGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    // A lone "-" is a path, not an option, and so is everything after "--", even a second "--".
    if (onlyPaths || argument.empty() || argument[0] != '-' || argument == "-") {
      options.paths.push_back(argument);
      continue;
    }
    if (argument == "--") {
      onlyPaths = true;
      continue;
    }
    std::string value;
    bool hasValue = false;
    // Only long options are split, and at the first "=", so `--svg=a=b.svg` names the file
    // "a=b.svg". A short one with "=" stays whole and is reported as unknown.
    const size_t equals = argument.find('=');
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = argument.substr(equals + 1);
      argument.resize(equals);
      hasValue = true;
    }
    const OptionRow* row = FindOption(argument);
    if (row == nullptr) {
      error = "unknown option " + argument;
      return false;
    }
    // --serve=ADDRESS as before --listen was.
    const bool wantsValue = row->value != nullptr;
    // The next argument is taken whatever it looks like: `--svg --csv` writes the chart to a file
    // called "--csv". Advancing `i` keeps the value from being read again as an option or a path.
    if (wantsValue && !hasValue) {
      if (i + 1 >= arguments.size()) {
        error = argument + " needs a value";
        return false;
      }
      value = arguments[++i];
    } else if (!wantsValue && hasValue && row->option != Option::Serve) {
      error = argument + " takes no value";
      return false;
    }

    switch (row->option) {
      case Option::Help:
        // Returns at once, so later arguments are not looked at and CheckCombinations does not
        // run; a mistake further left has already been reported.
        options.output = Output::Help;
        return true;
      case Option::Version:
        options.output = Output::Version;
        return true;
      case Option::Csv:
        if (!SetOutput(options, Output::Csv, argument, error)) return false;
        break;
      case Option::By:
        if (value != "month" && value != "year") {
          error = "--by needs month or year, not \"" + value + "\"";
          return false;
        }
        if (!SetOutput(options, Output::ByPeriod, argument, error)) return false;
        options.byYear = value == "year";
        break;
      case Option::Strengths:
        if (!SetOutput(options, Output::Strengths, argument, error)) return false;
        break;
      case Option::Utc:
        options.utc = true;
        break;
      case Option::Storms:
        if (!SetOutput(options, Output::Storms, argument, error)) return false;
        break;
      case Option::Gap: {
        char* end = nullptr;
        const long minutes = std::strtol(value.c_str(), &end, 10);
        // `end` stops at the first character that is no digit, so "30m" is refused. A number too
        // large for a long comes back as LONG_MAX and fails the upper limit, which is a day in
        // minutes.
        if (value.empty() || *end != '\0' || minutes < 1 || minutes > 1440) {
          error = "--gap needs minutes from 1 to 1440, not \"" + value + "\"";
          return false;
        }
        options.gapMinutes = static_cast<int>(minutes);
        gapGiven = true;
        break;
      }
      case Option::Follow:
        if (!SetOutput(options, Output::Follow, argument, error)) return false;
        break;
      case Option::Watch:
        if (!SetOutput(options, Output::Watch, argument, error)) return false;
        break;
      case Option::Serve:
        if (!SetOutput(options, Output::Serve, argument, error)) return false;
        // An address counts only when joined by "=": in `--serve 8080` the 8080 is a path. Plain
        // --serve leaves `listen` as it is, so an earlier --listen survives.
        if (hasValue && !TakeNonEmpty(argument, value, "an address [ADDR:]PORT", options.listen, error)) return false;
        break;
      case Option::Listen:
        if (!TakeNonEmpty(argument, value, "an address [ADDR:]PORT", options.listen, error)) return false;
        break;
      case Option::Svg:
        // "-" passes, as it stands for standard output.
        if (value.empty()) {
          error = "--svg needs a file name";
          return false;
        }
        if (!SetOutput(options, Output::Svg, argument, error)) return false;
        options.svgFile = value;
        break;
      case Option::Day:
        if (!TakeDate(argument, value, options.day, error) || !SetOutput(options, Output::Day, argument, error)) {
          return false;
        }
        options.dayGiven = true;
        break;
      case Option::From:
        if (!TakeDate(argument, value, options.range.from, error)) return false;
        fromGiven = true;
        break;
      case Option::To:
        if (!TakeDate(argument, value, options.range.to, error)) return false;
        toGiven = true;
        break;
      // FindOption returns no heading; the case keeps headings away from the alert options in the
      // default branch.
      case Option::Heading:
        break;
      default:
        if (!TakeAlertOption(row->option, argument, value, options.alert, error)) return false;
        break;
    }
  }
  // Reached only when each argument was good by itself.
  return CheckCombinations(options, fromGiven, toGiven, gapGiven, error);
}

}  // namespace stormstat
