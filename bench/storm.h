// Random lightning for storm=N: strikes at exponentially distributed gaps
// (N a minute on average) with strengths 1..127, from a seeded generator so a
// run can be repeated.
#pragma once

#include <cstdint>

namespace bench::storm {

struct Strike {
  uint64_t atMicros = 0;
  uint8_t strength = 0;
  uint32_t lengthMicros = 0;
};

void Stop();
void Start(uint32_t perMinute, uint64_t seed, uint64_t nowMicros);

// The next strike, if the storm is on; it stays next until TakeNext.
bool PeekNext(Strike& strike);
void TakeNext();

}  // namespace bench::storm
