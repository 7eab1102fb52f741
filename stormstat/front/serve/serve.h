// stormstat --serve: the live page and the reports on the web, until a
// signal ends it.
#pragma once

#include <string>

#include "stormstat/front/options.h"

namespace stormstat {

// Where --serve listens, from --listen, --serve=ADDRESS, or as before
// --listen was, an address in the place of a folder where that leaves no
// doubt: `--serve 8080 FOLDER`, or `--serve 8080` with no file or folder
// named 8080. Leaves options.listen set and options.paths the folder
// alone; false with `error` set.
bool TakeServeAddress(Options& options, std::string& error);

// The exit code: 0 after SIGTERM or SIGINT, 2 when it cannot start.
int RunServe(const Options& options);

}  // namespace stormstat
