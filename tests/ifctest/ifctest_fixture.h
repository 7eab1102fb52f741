// Runs the interface tester on the test fake: one port at 378h, the printer
// warning answered and the port chosen, then the keys a test pushes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "ifctest/loop.h"
#include "platform/fake/fake.h"
#include "platform/keyboard.h"

namespace ifctesttest {

constexpr uint16_t kData = 0x378;
constexpr uint16_t kStatus = 0x379;
constexpr uint16_t kControl = 0x37A;

constexpr uint8_t kNormal = 0x07;
constexpr uint8_t kBright = 0x0F;
constexpr uint8_t kInverse = 0x70;

// Register writes of the start-ups: the port module's 255 and 0, then the
// program's 0 and 0.
constexpr size_t kStartWrites = 4;

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

// A fresh machine with one port, the warning and the port list answered.
inline void StartFresh() {
  fake::Reset();
  fake::SetBiosPorts(1, 0x378);
  fake::PushText("J\r\r");
}

inline fake::RunResult RunIfctest() { return fake::Run(ifctest::RunProgram); }

// The register writes made after the start-ups.
inline Writes WritesAfterStart() {
  const Writes all = fake::Writes();
  return Writes(all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), kStartWrites)), all.end());
}

// The control byte last written to the port, as the hardware holds it.
inline uint8_t LastControlWrite() {
  const auto& trace = fake::Trace();
  for (auto it = trace.rbegin(); it != trace.rend(); ++it) {
    if (it->write && it->address == kControl) return it->value;
  }
  return 0;
}

inline size_t StatusReads() {
  size_t count = 0;
  for (const auto& access : fake::Trace()) count += (!access.write && access.address == kStatus) ? 1 : 0;
  return count;
}

// Status reads answer like a device on the board: `lowHalf` while
// Select-In is low (its control bit set), `highHalf` otherwise.
inline void AnswerBySelectIn(uint8_t lowHalf, uint8_t highHalf) {
  fake::SetPortReader([lowHalf, highHalf](uint16_t address) -> uint8_t {
    if (address != kStatus) return 0xFF;
    return (LastControlWrite() & 0x08) != 0 ? lowHalf : highHalf;
  });
}

class IfcTest : public ::testing::Test {
 protected:
  void SetUp() override { StartFresh(); }
  void TearDown() override {
    fake::UseBench(false);
    bench::Reset();
  }

  static fake::RunResult Run() { return RunIfctest(); }
  static void PushF(uint8_t secondCode) { fake::PushExtended(secondCode); }

  // The bench with a board on LPT1 and the device `byte` on select line `line`.
  static void UseBenchWithDevice(int line, const std::string& byte) {
    bench::Reset();
    char message[200] = {};
    ASSERT_TRUE(bench::Configure("ports=378,plug=board", message, sizeof message)) << message;
    const std::string command = "device " + std::to_string(line) + " " + byte;
    ASSERT_TRUE(bench::Command(command.c_str(), message, sizeof message)) << message;
    fake::UseBench(true);
  }
};

}  // namespace ifctesttest
