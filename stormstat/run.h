// One run of the batch outputs (table, day view, CSV, SVG) on streams, so
// that tests see exactly what the program prints.
#pragma once

#include <iosfwd>

#include "stormstat/options.h"

namespace stormstat {

// The exit code: 0 every line read, 1 lines skipped, 2 a file or the SVG
// target that could not be used.
int RunReport(const Options& options, std::ostream& out, std::ostream& err);

// Writes `content` to `path` through a new file beside it, renamed over
// the old one only when whole; false with errno set.
bool WriteFileWhole(const std::string& path, const std::string& content);

}  // namespace stormstat
