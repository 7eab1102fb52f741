// One short positioned text, the most frequent output of the poll loops.
#include <benchmark/benchmark.h>

#include "platform/fake/fake.h"
#include "screenkit/textout.h"

namespace {

void BM_WriteAtTwoCharacters(benchmark::State& state) {
  fake::Reset();
  int16_t row = 1;
  for (auto _ : state) {
    screenkit::WriteAt(40, row, "HIGH", "HI", 0);
    row = static_cast<int16_t>(row % 24 + 1);
  }
}
BENCHMARK(BM_WriteAtTwoCharacters);

}  // namespace
