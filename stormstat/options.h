// The command line: what to read and which output to give.
#pragma once

#include <string>
#include <vector>

#include "stormstat/sources.h"

namespace stormstat {

enum class Output { Table, Day, Csv, Svg, Storms, Follow, Help, Version };

struct Options {
  Output output = Output::Table;
  std::vector<std::string> paths;  // empty: the logger's folder
  DayRange range;
  bool rangeGiven = false;  // --from, --to or --day
  Date day;                 // --day
  bool dayGiven = false;
  std::string svgFile;      // "-": standard output
  int gapMinutes = 30;      // --gap: what ends a storm
};

extern const char* const kHelpText;

// False with `error` set for a command line that cannot be followed.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);

}  // namespace stormstat
