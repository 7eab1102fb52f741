#include "stormlog/logfile.h"

#include "platform/program.h"
#include "platform/textfile.h"
#include "stormlog/stamp.h"

namespace stormlog {
namespace {

// One function per failed step, each calling the runtime stop itself: on DOS
// the report names the caller's address, so the function of the link map
// that holds it names the step. noipa keeps the optimiser from inlining,
// merging or cloning them, which would give all steps one place again.
// clang++ builds only the host programs, whose report names the step itself.
#if defined(__clang__)
#define LPT_STOP_SITE [[noreturn, gnu::noinline]]
#else
#define LPT_STOP_SITE [[noreturn, gnu::noipa]]
#endif
LPT_STOP_SITE void CreateFailed(uint16_t error) { platform::RuntimeStop(error, "create"); }

// A day's file without its header would be taken as complete by the next
// event or run; gone, it is made again with the header.
LPT_STOP_SITE void HeaderWriteFailed(uint16_t error, platform::FileHandle handle, lpt::TextView fileName) {
  platform::FileClose(handle);
  platform::FileDelete(fileName);
  platform::RuntimeStop(error, "write header");
}

LPT_STOP_SITE void NewFileCloseFailed(uint16_t error) { platform::RuntimeStop(error, "close"); }
LPT_STOP_SITE void OpenFailed(uint16_t error) { platform::RuntimeStop(error, "open"); }
LPT_STOP_SITE void LineWriteFailed(uint16_t error) { platform::RuntimeStop(error, "write"); }
LPT_STOP_SITE void CloseFailed(uint16_t error) { platform::RuntimeStop(error, "close"); }

bool Failed(uint16_t error) { return error != platform::kDosOk; }

}  // namespace

void AppendToLog(lpt::TextView fileName, lpt::TextView line) {
  platform::FileHandle handle = -1;
  uint16_t error = platform::kDosOk;
  if (!platform::FileExists(fileName)) {
    if (Failed(error = platform::FileCreate(fileName, handle))) CreateFailed(error);
    if (Failed(error = platform::FileWriteLine(handle, kLogHeader))) HeaderWriteFailed(error, handle, fileName);
    if (Failed(error = platform::FileClose(handle))) NewFileCloseFailed(error);
  }
  if (Failed(error = platform::FileOpenAppend(fileName, handle))) OpenFailed(error);
  if (Failed(error = platform::FileWriteLine(handle, line))) LineWriteFailed(error);
  if (Failed(error = platform::FileClose(handle))) CloseFailed(error);
}

}  // namespace stormlog
