// Text files by DOS path ("c:\Zorodavi\19990714.GEW"). Each step returns the
// DOS error number: 0 ok, 2 file not found, 3 path not found, 4 too many open
// files, 5 access denied, 6 invalid handle, 101 disk full on a write. Where
// there are no drive letters the platform maps the path (see docs/linux.md).
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace platform {

using FileHandle = int16_t;

constexpr uint16_t kDosOk = 0;
constexpr uint16_t kDosFileNotFound = 2;
constexpr uint16_t kDosPathNotFound = 3;
constexpr uint16_t kDosTooManyFiles = 4;
constexpr uint16_t kDosAccessDenied = 5;
constexpr uint16_t kDosInvalidHandle = 6;
constexpr uint16_t kDosDiskFull = 101;

// True when a file of that name exists. Never fails.
bool FileExists(lpt::TextView path);

// Creates the file (empty, replacing one of that name) for writing.
uint16_t FileCreate(lpt::TextView path, FileHandle& handle);

// Opens an existing file for writing at its end.
uint16_t FileOpenAppend(lpt::TextView path, FileHandle& handle);

// Writes the text and CR LF. A write that does not fit on the disk is 101.
uint16_t FileWriteLine(FileHandle handle, lpt::TextView text);

// Closes the file; what was written is on the disk when this returns 0.
uint16_t FileClose(FileHandle handle);

// Removes a closed file (2 when there is none).
uint16_t FileDelete(lpt::TextView path);

// For a program that will write into the folder (a DOS path such as
// "c:\Zorodavi") hours after its start: checks at once that it exists and
// files may be made in it. Where not, the program ends with one line that
// names the folder and the fix, and exit code 3 (no such folder) or 5 (may
// not be written). Creates nothing. On DOS it returns at once: a missing
// folder shows at the first file step there.
void RequireFolder(lpt::TextView dosFolder);

}  // namespace platform
