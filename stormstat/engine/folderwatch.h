// Wakes the live readers (--follow, --watch) when the day files' folder
// changes, so that they sleep in poll() instead of looking all the time.
#pragma once

#include <string>

namespace stormstat {

// An inotify descriptor on `folder` for files made, written, renamed or
// removed; -1 when inotify cannot, and the caller then looks once a second.
int WatchFolder(const std::string& folder);

// Reads away the events waiting on `fd`: only that something changed
// matters, never what.
void DrainFolderEvents(int fd);

}  // namespace stormstat
