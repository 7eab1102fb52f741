/*
 * Turns the command line into an Options in two stages. A loop takes the arguments one by one,
 * splitting off values and settling through SetOutput which output wins; the checks after it judge
 * combinations, since options may come in any order. The first problem ends the parse with one
 * message in the error string, and fields set before it stay set, so the options mean something
 * only after a true result.
 */
#include "stormstat/options.h"

#include <cstdlib>

namespace stormstat {

// The 30 minutes named for --gap repeat the default of Options::gapMinutes; a change to one needs
// the other.
const char* const kHelpText =
    "Usage: stormstat [OPTION]... [FILE|FOLDER]...\n"
    "Sums up, charts and follows the day files (YYYYMMDD.GEW) that stormlog writes.\n"
    "Without FILE or FOLDER: the folder stormlog writes to, $LPT_DRIVE_C/Zorodavi\n"
    "(default $HOME/Zorodavi).\n"
    "\n"
    "Outputs (the default is one row a day with a total row):\n"
    "  --day YYYY-MM-DD   that day hour by hour, and its storm episodes (runs of\n"
    "                     events with no gap over 30 minutes); with --csv or --svg,\n"
    "                     only that day's events\n"
    "  --csv              every event as a CSV row: timestamp,strength\n"
    "  --svg FILE         an SVG chart of the days into FILE (- standard output)\n"
    "  --storms           the storms of the days: runs of strikes with no gap over\n"
    "                     30 minutes (--gap MINUTES), across midnight as one\n"
    "  --follow           live view of today's file in FOLDER as it grows; q ends it\n"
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

// Keeps the output independent of the order of options: --day gives way to a more particular
// output whether it comes before or after. With --csv --day the output stays Csv; with --day --csv
// it goes from Table to Day to Csv.
bool SetOutput(Options& options, Output output, const std::string& option, std::string& error) {
  if (output == Output::Day) {
    // Beside --csv or --svg, --day only picks the day.
    if (options.output == Output::Table) options.output = Output::Day;
    return true;
  }
  // Table and Day may be replaced, and the same output may be named twice; two different ones,
  // such as --csv and --storms, are refused.
  if (options.output != Output::Table && options.output != Output::Day && options.output != output) {
    error = option + " cannot go with another output option";
    return false;
  }
  options.output = output;
  return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  bool fromGiven = false, toGiven = false, onlyPaths = false, gapGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    // A lone "-" and an empty argument count as paths, as does everything after "--", so a file
    // whose name begins with a dash can still be given.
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
    // Only the first equals sign splits, so --svg=a=b.svg names the file a=b.svg. hasValue
    // remembers an empty value too: --svg= must not swallow the next argument.
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = argument.substr(equals + 1);
      argument.resize(equals);
      hasValue = true;
    }
    const bool wantsValue = argument == "--day" || argument == "--from" || argument == "--to" || argument == "--svg" ||
                            argument == "--gap";
    if (wantsValue && !hasValue) {
      if (i + 1 >= arguments.size()) {
        error = argument + " needs a value";
        return false;
      }
      // The next argument is taken as it stands, even with a leading dash; "--svg -" for standard
      // output depends on it. Advancing i keeps the value from being read again as a path.
      value = arguments[++i];
    } else if (!wantsValue && hasValue) {
      error = argument + " takes no value";
      return false;
    }

    // Help and version return at once, so later arguments and the combination checks no longer
    // count; a mistake earlier on the line is still reported.
    if (argument == "--help" || argument == "-h") {
      options.output = Output::Help;
      return true;
    } else if (argument == "--version") {
      options.output = Output::Version;
      return true;
    } else if (argument == "--csv") {
      if (!SetOutput(options, Output::Csv, argument, error)) return false;
    } else if (argument == "--storms") {
      if (!SetOutput(options, Output::Storms, argument, error)) return false;
    } else if (argument == "--gap") {
      char* end = nullptr;
      const long minutes = std::strtol(value.c_str(), &end, 10);
      // The end pointer catches trailing text such as "30m". A number too large for long comes
      // back as the largest or smallest long and fails the range check.
      if (value.empty() || *end != '\0' || minutes < 1 || minutes > 1440) {
        error = "--gap needs minutes from 1 to 1440, not \"" + value + "\"";
        return false;
      }
      options.gapMinutes = static_cast<int>(minutes);
      gapGiven = true;
    } else if (argument == "--follow") {
      if (!SetOutput(options, Output::Follow, argument, error)) return false;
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
      error = "unknown option " + argument;
      return false;
    }
  }

  // The day becomes a range of one day, so --csv, --svg and --storms are limited by the same field
  // as with --from and --to.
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
  // Checked only here because --gap may stand before --storms.
  if (gapGiven && options.output != Output::Storms) {
    error = "--gap goes with --storms";
    return false;
  }
  // --day beside --follow passes SetOutput, which leaves Follow in place, so the clash has to be
  // caught here. No path at all is allowed.
  if (options.output == Output::Follow) {
    if (options.rangeGiven || options.dayGiven) {
      error = "--follow shows today: it cannot go with --day, --from or --to";
      return false;
    }
    if (options.paths.size() > 1) {
      error = "--follow watches one folder";
      return false;
    }
  }
  return true;
}

}  // namespace stormstat
