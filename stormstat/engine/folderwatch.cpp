/*
 * Sets up an inotify watch on one folder and empties its event queue between waits.
 */
#include "stormstat/engine/folderwatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>

namespace stormstat {

int WatchFolder(const std::string& folder) {
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return -1;
  constexpr uint32_t kChanges =
      IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB;
  if (inotify_add_watch(fd, folder.c_str(), kChanges) < 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void DrainFolderEvents(int fd) {
  char buffer[4096];
  // An empty queue fails the read with EAGAIN and ends the loop; without IN_NONBLOCK it would hang
  // here.
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace stormstat
