/*
 * Keeps one strike drawn ahead of time. Start draws the first, PeekNext copies it out, and
 * TakeNext replaces it with the one after. Equal seed, rate and start time give the same strikes.
 */
#include "bench/storm.h"

#include <cmath>

namespace bench::storm {
namespace {

constexpr uint64_t kMicrosPerMinute = 60000000;
constexpr uint32_t kShortestStrikeMicros = 1000;
constexpr uint32_t kLongestStrikeMicros = 5000;
constexpr uint8_t kStrongest = 127;

bool running = false;
uint64_t generator = 0;
double meanGapMicros = 0;
Strike next;

uint64_t NextRandom() {  // splitmix64
  uint64_t z = (generator += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uniform in [0, 1).
double NextUnit() { return static_cast<double>(NextRandom() >> 11) * (1.0 / 9007199254740992.0); }

uint32_t NextInRange(uint32_t low, uint32_t high) {
  return low + static_cast<uint32_t>(NextRandom() % (high - low + 1));
}

void ScheduleAfter(uint64_t fromMicros) {
  // 1 - u lies in (0, 1], so the logarithm never meets 0. At 600 a minute the mean gap is 100000,
  // and u = 0.5 gives 69314 after the cast.
  const double gap = -std::log(1.0 - NextUnit()) * meanGapMicros;
  next.atMicros = fromMicros + static_cast<uint64_t>(gap);
  next.strength = static_cast<uint8_t>(NextInRange(1, kStrongest));
  next.lengthMicros = NextInRange(kShortestStrikeMicros, kLongestStrikeMicros);
}

}  // namespace

void Stop() { running = false; }

void Start(uint32_t perMinute, uint64_t seed, uint64_t nowMicros) {
  running = perMinute > 0;
  if (!running) return;
  generator = seed;
  meanGapMicros = static_cast<double>(kMicrosPerMinute) / perMinute;
  ScheduleAfter(nowMicros);
}

bool PeekNext(Strike& strike) {
  if (!running) return false;
  strike = next;
  return true;
}

void TakeNext() {
  // Counts from the strike's own time, not the caller's, so the sequence does not depend on how
  // often it is polled.
  if (running) ScheduleAfter(next.atMicros);
}

}  // namespace bench::storm
