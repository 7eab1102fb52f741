// Runs the port tester on the test fake: one port at 378h holding the bytes
// a test gives, the printer warning answered and the port chosen, then the
// keys a test pushes.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/fake/fake.h"
#include "platform/keyboard.h"
#include "porttest/loop.h"

namespace porttesttest {

constexpr uint16_t kData = 0x378;
constexpr uint16_t kStatus = 0x379;
constexpr uint16_t kControl = 0x37A;

constexpr uint8_t kNormal = 0x07;
constexpr uint8_t kBright = 0x0F;
constexpr uint8_t kInverse = 0x70;

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

// A fresh machine with one port whose registers read `data`, `control`
// and `status`; the warning and the port list are answered.
inline void StartFresh(uint8_t data = 0, uint8_t control = 0, uint8_t status = 0x78) {
  fake::Reset();
  fake::SetBiosPorts(1, kData);
  fake::SetPortValue(kData, data);
  fake::SetPortValue(kControl, control);
  fake::SetPortValue(kStatus, status);
  fake::PushText("J\r\r");
}

inline fake::RunResult RunPorttest() { return fake::Run(porttest::RunProgram); }

inline size_t StatusReads() {
  size_t count = 0;
  for (const auto& access : fake::Trace()) count += (!access.write && access.address == kStatus) ? 1 : 0;
  return count;
}

inline std::vector<fake::PortAccess> WritesOnly() {
  std::vector<fake::PortAccess> writes;
  for (const auto& access : fake::Trace()) {
    if (access.write) writes.push_back(access);
  }
  return writes;
}

class PortTest : public ::testing::Test {
 protected:
  void SetUp() override { StartFresh(); }
  static fake::RunResult Run() { return RunPorttest(); }
  static void PushF(uint8_t secondCode) { fake::PushExtended(secondCode); }
};

}  // namespace porttesttest
