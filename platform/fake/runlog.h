// The fake's run log: the records a program asked for, in order, so a test
// sees when a run starts and how it ends. Reset() empties it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::fake {

// "start c:\Zorodavi LPT1 378h", "missed 42 write", "end F10".
const std::vector<std::string>& RunLogRecords();
// Poll passes reported to the run log.
uint64_t RunLogPasses();

// Called by Reset().
void ResetRunLog();

}  // namespace platform::fake
