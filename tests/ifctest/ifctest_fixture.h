// Runs the interface tester on the test fake: one port at 378h, the printer
// warning answered and the port chosen, then the keys a test pushes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ifctest/loop.h"
#include "tests/support/program_fixture.h"

namespace ifctesttest {

using namespace programtest;

// Register writes of the start-ups: the port module's 255 and 0, then the
// program's 0 and 0.
constexpr size_t kStartWrites = 4;

// A fresh machine with one port, the warning and the port list answered.
inline void StartFresh() {
  platform::fake::Reset();
  platform::fake::SetBiosPorts(1, kData);
  AnswerPortChoice();
}

inline platform::fake::RunResult RunIfctest() { return platform::fake::Run(ifctest::RunProgram); }

// The register writes made after the start-ups.
inline Writes WritesAfterStart() {
  const Writes all = platform::fake::Writes();
  return Writes(all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), kStartWrites)), all.end());
}

// Status reads answer like a device on the board: `lowHalf` while
// Select-In is low (its control bit set), `highHalf` otherwise.
inline void AnswerBySelectIn(uint8_t lowHalf, uint8_t highHalf) {
  platform::fake::SetPortReader([lowHalf, highHalf](uint16_t address) -> uint8_t {
    if (address != kStatus) return 0xFF;
    return (LastControlWrite() & 0x08) != 0 ? lowHalf : highHalf;
  });
}

class IfcTest : public ProgramTest<ifctest::RunProgram> {
 protected:
  void SetUp() override { StartFresh(); }

  // The bench with a board on LPT1 and the device `byte` on select line `line`.
  static void UseBenchWithDevice(int line, const std::string& byte) {
    UseBench("ports=378,plug=board");
    BenchCommand("device " + std::to_string(line) + " " + byte);
  }
};

}  // namespace ifctesttest
