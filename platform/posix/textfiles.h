// The Linux side of the DOS text files: how a DOS path becomes a path under
// the directory that stands for drive C:, how errno becomes a DOS error
// number, and which file the last step worked on (for the runtime stop).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace platform::posix::files {

constexpr size_t kMaxPathLength = 1024;

// The directory for drive C:: $LPT_DRIVE_C, else $HOME; nullptr when
// neither is set.
const char* DriveCDirectory();

// Maps "c:\DIR\NAME" (either case of the letter, '\' or '/') to
// "driveC/DIR/NAME" in `out`, characters beyond ASCII as UTF-8. Refuses with
// 3 (path not found) what would leave drive C: or is no plain file path:
// another drive, no drive, "..", an empty or control character in a name, no
// directory for drive C:, a result too long. 0 when mapped.
uint16_t MapDosPath(lpt::TextView dosPath, const char* driveC, char* out, size_t outSize);

// DOS error numbers for errno values, by the step that met them.
enum class Step : uint8_t { kOpen, kWrite, kClose };
uint16_t DosErrorOf(int errorNumber, Step step);

// The folder a file path names: "." for a bare name, "/" for the root.
void FolderOf(const char* path, char (&folder)[kMaxPathLength]);

// Whether files can be made in the folder `dosFolder` (see RequireFolder):
// 0, or 3 / 5 with the line that says why and what to do in `message`.
uint16_t CheckFolder(lpt::TextView dosFolder, char* message, size_t messageSize);

// Puts the DOS folder `dosFolder` ("c:\Zorodavi") and what lies in it into
// `directory` instead of under drive C: (nullptr: back under drive C:).
// False when the names are too long.
bool PlaceFolder(lpt::TextView dosFolder, const char* directory);
bool FolderPlaced();
// The folder the program requires (RequireFolder) is to be placed in
// `directory`, which must outlive the program (an argument).
void PlaceRequiredFolder(const char* directory);

// The file of the last create, open, write or close ("" before the first).
const char* LastPath();
// For a file written outside these steps (the run log): its failure's
// report names it.
void SetLastPath(const char* path);

// The DOS error of a sync that failed since the last look (0: none); its
// file becomes the last path, and the runtime stop then names the step
// "sync" (SyncFailureTold).
uint16_t TakeFailedSync();
bool SyncFailureTold();

// At a regular end: waits for the syncs still running, and stops the
// program as a failed file step does when one of them failed, so that the
// end does not pass for a success.
void StopOnFailedSync();

// The system call that writes; tests put a stand-in here to see short
// writes, interrupted writes and errors. nullptr: write(2).
using WriteFunction = ssize_t (*)(int fd, const void* bytes, size_t count);
void SetWriteFunction(WriteFunction write);

}  // namespace platform::posix::files
