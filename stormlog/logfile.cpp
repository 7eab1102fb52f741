#include "stormlog/logfile.h"

#include "platform/program.h"
#include "platform/textfile.h"
#include "stormlog/stamp.h"

namespace stormlog {
namespace {

// Inlined so that on DOS, where the report names the caller's address, each
// file step has a place of its own.
[[gnu::always_inline]] inline void StopOnFailure(uint16_t error, lpt::TextView step) {
  if (error != platform::kDosOk) platform::RuntimeStop(error, step);
}

}  // namespace

void AppendToLog(lpt::TextView fileName, lpt::TextView line) {
  platform::FileHandle handle = -1;
  if (!platform::FileExists(fileName)) {
    StopOnFailure(platform::FileCreate(fileName, handle), "create");
    const uint16_t headerError = platform::FileWriteLine(handle, kLogHeader);
    if (headerError != platform::kDosOk) {
      // A day's file without its header would be taken as complete by the
      // next event or run; gone, it is made again with the header.
      platform::FileClose(handle);
      platform::FileDelete(fileName);
      platform::RuntimeStop(headerError, "write header");
    }
    StopOnFailure(platform::FileClose(handle), "close");
  }
  StopOnFailure(platform::FileOpenAppend(fileName, handle), "open");
  StopOnFailure(platform::FileWriteLine(handle, line), "write");
  StopOnFailure(platform::FileClose(handle), "close");
}

}  // namespace stormlog
