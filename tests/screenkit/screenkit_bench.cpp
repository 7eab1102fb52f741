// One short positioned text, the most frequent output of the poll loops.
#include <benchmark/benchmark.h>

#include "platform/fake/fake.h"
#include "screenkit/textout.h"

namespace {

void BM_WriteAtTwoCharacters(benchmark::State& state) {
  platform::fake::Reset();
  int16_t row = 1;
  for (auto _ : state) {
    screenkit::WriteAt(40, row, "HIGH", "HI", 0);
    row = static_cast<int16_t>(row % 24 + 1);
  }
}
BENCHMARK(BM_WriteAtTwoCharacters);

// A five-digit count, as the logger shows its strengths and wait counts.
void BM_WriteNumAtFiveDigits(benchmark::State& state) {
  platform::fake::Reset();
  double value = 0;
  for (auto _ : state) {
    screenkit::WriteNumAt(10, 5, "LOW ", value, 6, 0);
    value = value < 99999 ? value + 1 : 0;
  }
}
BENCHMARK(BM_WriteNumAtFiveDigits);

}  // namespace
