#include "stormstat/front/options.h"

#include <cstdlib>

#include "stormstat/front/serve/listen.h"

namespace stormstat {

const char* const kHelpText =
    "Usage: stormstat [OPTION]... [FILE|FOLDER]...\n"
    "Sums up, charts and follows the day files (YYYYMMDD.GEW) that stormlog writes.\n"
    "Without FILE or FOLDER: the folder stormlog writes to, $LPT_DRIVE_C/Zorodavi\n"
    "(default $HOME/Zorodavi).\n"
    "\n"
    "Outputs (the default: a row for every day of the span, and a total row):\n"
    "  --day YYYY-MM-DD   that day hour by hour, and its storm episodes (runs of\n"
    "                     events with no gap over 30 minutes); with --csv or --svg,\n"
    "                     only that day's events\n"
    "  --csv              every event as a CSV row: timestamp,strength, the local\n"
    "                     time with its UTC offset (--utc: in UTC)\n"
    "  --svg FILE         an SVG chart of the days into FILE (- standard output)\n"
    "  --by month|year    a row per month or year: events, storm days, storms, the\n"
    "                     strongest strike, the busiest day, days with a file\n"
    "  --strengths        the strikes by strength in classes of 8, the 10 strongest\n"
    "  --storms           the storms of the days: runs of strikes with no gap over\n"
    "                     30 minutes (--gap MINUTES), across midnight as one\n"
    "  --follow           live view of today's file in FOLDER as it grows; q ends it\n"
    "  --watch            the storm alert on today's file in FOLDER, without a\n"
    "                     screen: one line per change of state, and one a minute\n"
    "                     during a storm, for the journal; ends on SIGTERM\n"
    "  --serve [ADDR:]PORT  the live view and the reports as a web page, read-only;\n"
    "                     default 127.0.0.1:8080 (this PC only); 0.0.0.0:8080 or\n"
    "                     [::]:8080 for every PC and phone on the network\n"
    "Storm alert (with --follow, --watch, --serve; durations take s, m or h):\n"
    "  --alert-strikes N  a storm begins with N strikes within the window (1)\n"
    "  --alert-window D   the window for --alert-strikes (10m)\n"
    "  --clear-after D    all clear once no strike has come for D (30m)\n"
    "  With --watch only:\n"
    "  --on-alert PROGRAM run PROGRAM (no shell, no arguments) when a storm begins;\n"
    "                     what happened is in its environment: STORM_STATE,\n"
    "                     STORM_LAST_STRIKE, STORM_STRIKES_10M, STORM_STRIKES_HOUR,\n"
    "                     STORM_STRIKES_TODAY, STORM_STRONGEST; ended after 30 s\n"
    "  --on-clear PROGRAM the same at the all-clear\n"
    "  --mqtt HOST[:PORT] publish state, strikes and rates to an MQTT broker\n"
    "  --mqtt-topic P     topic prefix (stormlog/HOSTNAME)\n"
    "  --mqtt-auth FILE   user on the first line, password on the second; the file\n"
    "                     must not be readable by group or others\n"
    "  --mqtt-cafile FILE TLS to the broker, checked against these CAs (port 8883)\n"
    "Days:\n"
    "  --from YYYY-MM-DD  leave out the days before\n"
    "  --to YYYY-MM-DD    leave out the days after\n"
    "  --help             this text\n"
    "  --version          the program's version\n"
    "\n"
    "Bad lines are reported on standard error as FILE:LINE: what is wrong, and\n"
    "skipped. Exit code: 0 every line read, 1 lines skipped, 2 a bad argument\n"
    "or a file that could not be read.\n";

namespace {

bool TakeDate(const std::string& option, const std::string& value, Date& date, std::string& error) {
  if (ParseIsoDate(value, date)) return true;
  error = option + " needs a date YYYY-MM-DD, not \"" + value + "\"";
  return false;
}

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

constexpr const char* kAlertValueOptions[] = {"--alert-strikes", "--alert-window", "--clear-after", "--on-alert",
                                             "--on-clear",      "--mqtt",         "--mqtt-topic",  "--mqtt-auth",
                                             "--mqtt-cafile"};

bool WantsValue(const std::string& option) {
  if (option == "--day" || option == "--from" || option == "--to" || option == "--svg" || option == "--gap" ||
      option == "--by") {
    return true;
  }
  for (const char* alert : kAlertValueOptions) {
    if (option == alert) return true;
  }
  return false;
}

bool TakeDuration(const std::string& option, const std::string& value, int64_t& millis, std::string& error) {
  if (ParseDuration(value, millis)) return true;
  error = option + " needs a duration of 1s to 24h such as 90s, 10m or 2h, not \"" + value + "\"";
  return false;
}

// HOST, HOST:PORT, [V6-ADDRESS] or [V6-ADDRESS]:PORT.
bool TakeBroker(const std::string& value, AlertOptions& alert, std::string& error) {
  std::string host = value, port;
  if (!host.empty() && host[0] == '[') {
    const size_t close = host.find(']');
    if (close == std::string::npos || (close + 1 < host.size() && host[close + 1] != ':')) host.clear();
    if (!host.empty()) {
      port = close + 1 < value.size() ? value.substr(close + 2) : "";
      if (close + 1 < value.size() && port.empty()) host.clear();
      if (!host.empty()) host = value.substr(1, close - 1);
    }
  } else if (const size_t colon = host.rfind(':'); colon != std::string::npos) {
    if (host.find(':') != colon) {
      host.clear();  // a bare IPv6 address: its port would be a guess
    } else {
      port = host.substr(colon + 1);
      host.resize(colon);
      if (port.empty()) host.clear();
    }
  }
  int number = 0;
  for (const char c : port) {
    if (c < '0' || c > '9' || number > 65535) {
      number = -1;
      break;
    }
    number = number * 10 + (c - '0');
  }
  if (host.empty() || number < 0 || number > 65535 || (!port.empty() && number == 0)) {
    error = "--mqtt needs HOST, HOST:PORT or [ADDRESS]:PORT, not \"" + value + "\"";
    return false;
  }
  alert.mqttHost = host;
  alert.mqttPort = number;
  return true;
}

// Topic names may not hold the wildcards, a NUL or an empty level at the end.
bool TakeTopic(const std::string& value, AlertOptions& alert, std::string& error) {
  if (value.empty() || value.find_first_of(std::string("+#\0", 3)) != std::string::npos || value.back() == '/' ||
      value.size() > 1000) {
    error = "--mqtt-topic needs a topic prefix without +, # or a / at the end, not \"" + value + "\"";
    return false;
  }
  alert.mqttTopic = value;
  return true;
}

// An alert option, or false with `error` empty when `option` is none.
bool TakeAlertOption(const std::string& option, const std::string& value, AlertOptions& alert, bool& taken,
                     std::string& error) {
  taken = true;
  const bool givenBefore = alert.given;
  alert.given = true;
  if (option == "--alert-strikes") {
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
    alert.settings.strikes = number;
  } else if (option == "--alert-window") {
    return TakeDuration(option, value, alert.settings.window, error);
  } else if (option == "--clear-after") {
    return TakeDuration(option, value, alert.settings.clearAfter, error);
  } else if (option == "--on-alert" || option == "--on-clear") {
    if (value.empty()) {
      error = option + " needs a program";
      return false;
    }
    (option == "--on-alert" ? alert.onAlert : alert.onClear) = value;
  } else if (option == "--mqtt") {
    return TakeBroker(value, alert, error);
  } else if (option == "--mqtt-topic") {
    return TakeTopic(value, alert, error);
  } else if (option == "--mqtt-auth" || option == "--mqtt-cafile") {
    if (value.empty()) {
      error = option + " needs a file name";
      return false;
    }
    (option == "--mqtt-auth" ? alert.mqttAuth : alert.mqttCafile) = value;
  } else {
    taken = false;
    alert.given = givenBefore;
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
  const bool sends = !alert.onAlert.empty() || !alert.onClear.empty() || !alert.mqttHost.empty();
  if (sends && options.output != Output::Watch) {
    error = "--on-alert, --on-clear and --mqtt go with --watch";
    return false;
  }
  if (alert.mqttHost.empty() && (!alert.mqttTopic.empty() || !alert.mqttAuth.empty() || !alert.mqttCafile.empty())) {
    error = "--mqtt-topic, --mqtt-auth and --mqtt-cafile go with --mqtt";
    return false;
  }
  return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  bool fromGiven = false, toGiven = false, onlyPaths = false, gapGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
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
    const size_t equals = argument.find('=');
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = argument.substr(equals + 1);
      argument.resize(equals);
      hasValue = true;
    }
    const bool wantsValue = WantsValue(argument);
    if (wantsValue && !hasValue) {
      if (i + 1 >= arguments.size()) {
        error = argument + " needs a value";
        return false;
      }
      value = arguments[++i];
    } else if (!wantsValue && hasValue && argument != "--serve") {
      error = argument + " takes no value";
      return false;
    }

    if (argument == "--help" || argument == "-h") {
      options.output = Output::Help;
      return true;
    } else if (argument == "--version") {
      options.output = Output::Version;
      return true;
    } else if (argument == "--csv") {
      if (!SetOutput(options, Output::Csv, argument, error)) return false;
    } else if (argument == "--by") {
      if (value != "month" && value != "year") {
        error = "--by needs month or year, not \"" + value + "\"";
        return false;
      }
      if (!SetOutput(options, Output::ByPeriod, argument, error)) return false;
      options.byYear = value == "year";
    } else if (argument == "--strengths") {
      if (!SetOutput(options, Output::Strengths, argument, error)) return false;
    } else if (argument == "--utc") {
      options.utc = true;
    } else if (argument == "--storms") {
      if (!SetOutput(options, Output::Storms, argument, error)) return false;
    } else if (argument == "--gap") {
      char* end = nullptr;
      const long minutes = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || minutes < 1 || minutes > 1440) {
        error = "--gap needs minutes from 1 to 1440, not \"" + value + "\"";
        return false;
      }
      options.gapMinutes = static_cast<int>(minutes);
      gapGiven = true;
    } else if (argument == "--follow") {
      if (!SetOutput(options, Output::Follow, argument, error)) return false;
    } else if (argument == "--watch") {
      if (!SetOutput(options, Output::Watch, argument, error)) return false;
    } else if (argument == "--serve") {
      if (!SetOutput(options, Output::Serve, argument, error)) return false;
      // The address is optional: the word after is one when it has the
      // shape of one, PORT or ...:PORT (a folder named so is given as
      // ./8080), so that a wrong address is told as such.
      serve::ListenAddress address;
      if (!hasValue && i + 1 < arguments.size() && serve::LooksLikeListenAddress(arguments[i + 1])) {
        value = arguments[++i];
        hasValue = true;
      }
      options.listen = hasValue ? value : serve::kDefaultListen;
      if (!serve::ParseListenAddress(options.listen, address, error)) return false;
    } else if (argument == "--svg") {
      if (value.empty()) {
        error = "--svg needs a file name";
        return false;
      }
      if (!SetOutput(options, Output::Svg, argument, error)) return false;
      options.svgFile = value;
    } else if (argument == "--day") {
      if (!TakeDate(argument, value, options.day, error) || !SetOutput(options, Output::Day, argument, error)) {
        return false;
      }
      options.dayGiven = true;
    } else if (argument == "--from") {
      if (!TakeDate(argument, value, options.range.from, error)) return false;
      fromGiven = true;
    } else if (argument == "--to") {
      if (!TakeDate(argument, value, options.range.to, error)) return false;
      toGiven = true;
    } else {
      bool taken = false;
      if (!TakeAlertOption(argument, value, options.alert, taken, error)) return false;
      if (!taken) {
        error = "unknown option " + argument;
        return false;
      }
    }
  }

  if (options.dayGiven) {
    if (fromGiven || toGiven) {
      error = "--day cannot go with --from or --to";
      return false;
    }
    options.range = {options.day, options.day};
  }
  options.rangeGiven = options.dayGiven || fromGiven || toGiven;
  if (options.range.to < options.range.from) {
    error = "--to " + IsoDate(options.range.to) + " is before --from " + IsoDate(options.range.from);
    return false;
  }
  if (options.utc && options.output != Output::Csv) {
    error = "--utc goes with --csv";
    return false;
  }
  if (gapGiven && options.output != Output::Storms) {
    error = "--gap goes with --storms";
    return false;
  }
  if (options.output == Output::Follow || options.output == Output::Watch) {
    const std::string name = options.output == Output::Follow ? "--follow" : "--watch";
    if (options.rangeGiven || options.dayGiven) {
      error = name + " shows today: it cannot go with --day, --from or --to";
      return false;
    }
    if (options.paths.size() > 1) {
      error = name + " watches one folder";
      return false;
    }
  }
  if (options.output == Output::Serve) {
    if (options.rangeGiven) {
      error = "--serve shows every day: it cannot go with --day, --from or --to";
      return false;
    }
    if (options.paths.size() > 1) {
      error = "--serve serves one folder";
      return false;
    }
  }
  return CheckAlertOptions(options, error);
}

}  // namespace stormstat
