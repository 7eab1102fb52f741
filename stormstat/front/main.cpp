// stormstat: the logger's day files summed up, charted and followed live.
#include <unistd.h>

#include <iostream>

#ifndef LPT_VERSION
#error "LPT_VERSION comes from the build: project(... VERSION ...) in CMakeLists.txt"
#endif
#include <string>
#include <vector>

#include "stormstat/front/fdoutput.h"
#include "stormstat/front/follow.h"
#include "stormstat/front/options.h"
#include "stormstat/front/run.h"
#include "stormstat/lib/sources.h"
#include "stormstat/front/watch.h"
#ifdef STORMSTAT_SERVE
#include "stormstat/front/serve/serve.h"
#endif

int main(int argc, char** argv) {
  // Must come before any output; from here on the C++ streams buffer on their own, so C stdio
  // output would not keep its order with theirs.
  std::ios::sync_with_stdio(false);
  stormstat::Options options;
  std::string error;
  bool parsed = stormstat::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error);
#ifdef STORMSTAT_SERVE
  // Runs only after a good parse, so `error` holds one message, whichever step refused.
  if (parsed && options.output == stormstat::Output::Serve) parsed = stormstat::TakeServeAddress(options, error);
#endif
  if (!parsed) {
    std::cerr << "stormstat: " << error << ". Try 'stormstat --help'.\n";
    return 2;
  }
  if (options.output == stormstat::Output::Help) {
    std::cout << stormstat::HelpText();
    // The flush brings out a failed write, such as a full disk, while the exit code can still tell
    // it.
    return std::cout.flush() ? 0 : 2;
  }
  if (options.output == stormstat::Output::Version) {
    std::cout << "stormstat " << LPT_VERSION << '\n';
    return std::cout.flush() ? 0 : 2;
  }
  // Comes after help and version, which therefore work without HOME. Below this point `paths` has
  // at least one entry, which the calls to front() rely on.
  if (options.paths.empty()) {
    const std::string folder = stormstat::LoggerFolder();
    if (folder.empty()) {
      std::cerr << "stormstat: neither LPT_DRIVE_C nor HOME is set: name the files or folders to read\n";
      return 2;
    }
    options.paths.push_back(folder);
  }
  if (options.output == stormstat::Output::Follow) {
    return stormstat::RunFollow(options.paths.front(), options.alert.settings);
  }
  if (options.output == stormstat::Output::Watch) return stormstat::RunWatch(options.paths.front(), options.alert);
  // The option is parsed in every build, so a build without the server can say why it refuses.
  if (options.output == stormstat::Output::Serve) {
#ifdef STORMSTAT_SERVE
    return stormstat::RunServe(options);
#else
    std::cerr << "stormstat: this stormstat was built without --serve (libmicrohttpd and nlohmann-json were "
                 "missing when it was built)\n";
    return 2;
#endif
  }
  // The buffer is declared before the stream that uses it, and so outlives it.
  stormstat::FdOutput standardOutput(STDOUT_FILENO);
  std::ostream out(&standardOutput);
  return stormstat::RunReport(options, out, std::cerr);
}
