// The sync to the medium, off the poll path: a file the program has written
// is handed over here instead of being fsync'ed and closed on the spot, and
// a thread of this module syncs and closes it. The receiver's pulses are
// short and a sync to an SD card takes 20 to 100 ms: the loop that watches
// them must not wait for it. A failed sync is kept until the program's next
// file step, which then fails with its DOS error.
#pragma once

#include <cstdint>

#include "platform/posix/textfiles.h"

namespace platform::posix::syncer {

// Takes `fd` (written, open on `path`): it is fsync'ed and closed soon, with
// the folder of `path` synced too when `folderToo` (a file just created).
// Returns at once; only when more files wait than the module keeps is the
// sync made here.
void HandOver(int fd, const char* path, bool folderToo);

// The DOS error number of the first sync that failed and has not been told
// yet (0: none), with its file in `path`; told once.
uint16_t TakeFailure(char (&path)[files::kMaxPathLength]);

// Returns once every file handed over is synced and closed.
void Finish();

// True while a sync runs or waits.
bool Busy();

// The system call that syncs; tests put a stand-in here (nullptr: fsync(2)).
using SyncFunction = int (*)(int fd);
void SetSyncFunction(SyncFunction sync);

}  // namespace platform::posix::syncer
