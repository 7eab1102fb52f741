/*
 * Runs the alert in the foreground: each setup step that fails prints one line to stderr and
 * returns 2, and only then does the engine's loop take over until it ends.
 */
#include "stormstat/front/watch.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <iostream>
#include <memory>

#include "stormstat/lib/sources.h"

namespace stormstat {

int RunWatch(const std::string& folder, const AlertOptions& options) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) {
    std::cerr << "stormstat: " << folder << ": " << FileErrorText(folder, errno) << '\n';
    return 2;
  }
  // stat follows symbolic links, so a link to a folder passes here.
  if (!S_ISDIR(info.st_mode)) {
    std::cerr << "stormstat: " << folder << ": not a folder (--watch watches the folder of the day files)\n";
    return 2;
  }
  LiveEngine engine(folder, options.settings);
  // SIGCHLD wakes the loop to reap a hook that ended.
  if (!engine.CatchSignals({SIGINT, SIGTERM, SIGHUP}, {SIGCHLD})) {
    std::cerr << "stormstat: " << ErrorText(errno) << '\n';
    return 2;
  }
  std::string error;
  // Declared after the engine it is given, so it is destroyed first.
  const std::unique_ptr<AlertVoice> voice = AlertVoice::Start(options, engine, AlertVoice::Role::Watch, error);
  if (!voice) {
    std::cerr << "stormstat: " << error << '\n';
    return 2;
  }
  engine.Subscribe(*voice);
  const LiveEngine::Ending ending = engine.Run();
  // Told of a failure as well as of an ending signal, before the exit code is chosen.
  voice->End(ending);
  return ending.failure.empty() ? 0 : 2;
}

}  // namespace stormstat
