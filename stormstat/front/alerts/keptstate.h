// What the alert last told, kept in a small file of the state folder, so
// that a restart tells what happened while nothing ran (a storm begun or
// ended, the strikes since) and nothing twice. The file is replaced whole,
// never left half written.
#pragma once

#include <string>

#include "stormstat/lib/alert.h"

namespace stormstat {

// The folder: systemd's $STATE_DIRECTORY, else $XDG_STATE_HOME/stormstat,
// else ~/.local/state/stormstat; empty when none can be named.
std::string AlertStateFolder();
// The file for the day files of `folder` told to `station` (the MQTT
// prefix, or empty) in `stateFolder`: one per watch, two stations on one
// folder keep apart. Empty for an empty `stateFolder`.
std::string KeptStatePath(const std::string& stateFolder, const std::string& folder, const std::string& station);

// False (and `told` untouched) when there is no such file or it is not one
// of ours for `folder`: then nothing was told yet. `error` says why for a
// file that is there but cannot be taken.
bool ReadKeptState(const std::string& path, const std::string& folder, AlertTold& told, std::string& error);
// Writes a new file beside and renames it over, making the folder where
// needed.
bool WriteKeptState(const std::string& path, const std::string& folder, const AlertTold& told, std::string& error);

}  // namespace stormstat
