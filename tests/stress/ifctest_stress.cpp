// The interface tester under storms of random keys on the bench, with
// devices appearing on the board's select lines and the Error line moving.
#include "ifctest/loop.h"
#include "key_storm.h"

namespace {

// Its start-up writes control 00h and data 00h; the test signal lowers a
// high Autofeed before it starts.
constexpr stress::TesterRules kIfctest{4, true, 0x00, 0x00};

TEST(IfctestStorm, EveryKeyPassWritesControlThenDataAndF10StillEnds) {
  for (uint32_t seed : {11u, 12u, 13u}) {
    const stress::StormFigures figures =
        stress::RunTesterStorm(ifctest::RunProgram, kIfctest, stress::Noise::kBoard, seed, 4000);
    RecordProperty("keys_seed_" + std::to_string(seed), static_cast<int>(figures.keys));
    std::printf("ifctest seed %u: %zu keys, %zu passes checked, %zu board changes\n", seed, figures.keys,
                figures.passes, figures.noise);
  }
}

}  // namespace
