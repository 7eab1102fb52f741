// The command line: what to read and which output to give.
#pragma once

#include <string>
#include <vector>

#include "stormstat/front/alerts/mqttsettings.h"
#include "stormstat/lib/alert.h"
#include "stormstat/lib/sources.h"

namespace stormstat {

enum class Output { Table, Day, Csv, Svg, Storms, ByPeriod, Strengths, Follow, Watch, Serve, Help, Version };

// The alert's settings and where its changes go.
struct AlertOptions {
  AlertSettings settings;
  bool given = false;     // any alert option
  std::string onAlert;    // programs run at a warning and an all-clear
  std::string onClear;
  MqttSettings mqtt;
};

struct Options {
  Output output = Output::Table;
  std::vector<std::string> paths;  // empty: the logger's folder
  DayRange range;
  bool rangeGiven = false;  // --from, --to or --day
  Date day;                 // --day
  bool dayGiven = false;
  std::string svgFile;      // "-": standard output
  int gapMinutes = 30;      // --gap: what ends a storm
  bool utc = false;         // --utc: CSV timestamps in UTC
  bool byYear = false;      // --by year, else month
  AlertOptions alert;
  std::string listen;       // --listen or --serve=, as given; empty: not given
};

// What --help prints, made from the same table the parser reads.
std::string HelpText();

// False with `error` set for a command line that cannot be followed.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);

}  // namespace stormstat
