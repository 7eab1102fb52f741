// The fake's side of the unattended mode: whether it was asked for, when
// the end is asked (a moment of virtual time, as a signal would come), and
// every line the service said, in order. Reset() clears it: not asked for,
// no end, no lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::fake {

void SetServiceRequested(bool requested);
// ServicePass answers false from this virtual moment on.
void EndServiceAt(uint64_t micros);
// Each pass costs this much virtual time (a rest between polls).
void SetServicePassMicros(uint64_t micros);

// "ready c:\Zorodavi c:\Zorodavi\19990714.GEW LPT1 378h", "event TEXT
// FILE", "notice TEXT", "end N".
const std::vector<std::string>& ServiceLines();
uint64_t ServicePasses();

// Called by Reset().
void ResetService();

}  // namespace platform::fake
