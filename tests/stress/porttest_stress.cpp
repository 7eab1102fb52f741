// The port tester under storms of random keys on the bench.
#include "key_storm.h"
#include "porttest/loop.h"

namespace {

// Start-up takes the port's bytes over: data 00h, control 0Ch as the
// bench's port holds them at power-on (read back ECh, bits 7..5 cut off).
constexpr stress::TesterRules kPorttest{3, false, 0x00, 0x0C};

TEST(PorttestStorm, EveryKeyPassWritesControlThenDataAndF10StillEnds) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    const stress::StormFigures figures = stress::RunTesterStorm(porttest::RunProgram, kPorttest,
                                                                stress::Noise::kStatusLines, seed, 4000);
    RecordProperty("keys_seed_" + std::to_string(seed), static_cast<int>(figures.keys));
    std::printf("porttest seed %u: %zu keys, %zu passes checked, %zu status changes\n", seed, figures.keys,
                figures.passes, figures.noise);
  }
}

}  // namespace
