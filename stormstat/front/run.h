// One run of the batch outputs (table, day view, CSV, SVG) on streams, so
// that tests see exactly what the program prints.
#pragma once

#include <iosfwd>

#include "stormstat/front/options.h"

namespace stormstat {

// The exit code: 0 every line read, 1 lines skipped, 2 a file or the SVG
// target that could not be used.
int RunReport(const Options& options, std::ostream& out, std::ostream& err);

// Writes `content` to `path` as what `path` is: a regular file (or none)
// through a new file beside it, renamed over the old one only when whole
// (keeping the old one's permissions); a named pipe or a character device
// written straight into; a symbolic link followed to its target. False
// with `why` set for a folder or another kind of file, or a failure.
bool WriteOutputFile(const std::string& path, const std::string& content, std::string& why);

}  // namespace stormstat
