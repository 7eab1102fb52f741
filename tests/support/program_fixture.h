// What the tests of the three programs share: LPT1 at 378h on the test fake
// and its registers, the screen's attributes, the port choice answered, the
// bench set up and commanded (each command must be taken), and counts over
// the port trace. A program's own fixture adds what only it needs.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "platform/fake/fake.h"
#include "platform/keyboard.h"

namespace programtest {

constexpr uint16_t kData = 0x378;
constexpr uint16_t kStatus = 0x379;
constexpr uint16_t kControl = 0x37A;

constexpr uint8_t kNormal = 0x07;
constexpr uint8_t kBright = 0x0F;
constexpr uint8_t kInverse = 0x70;

constexpr uint64_t kMs = 1000;
constexpr uint64_t kSecond = 1000 * kMs;

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

// The printer warning answered with J, then the one port offered taken.
inline void AnswerPortChoice() { platform::fake::PushText("J\r\r"); }

// A fresh bench set up as `settings` says, behind the fake's port I/O.
inline void UseBench(const std::string& settings) {
  bench::Reset();
  char message[200] = {};
  ASSERT_TRUE(bench::Configure(settings.c_str(), message, sizeof message)) << message;
  platform::fake::UseBackend(bench::kPortBackend);
}

// A fresh machine on that bench, the port choice answered.
inline void StartOnBench(const std::string& settings) {
  platform::fake::Reset();
  UseBench(settings);
  AnswerPortChoice();
}

// The bench let go, so the next test starts on plain fake ports.
inline void ReleaseBench() {
  platform::fake::UseBackend(platform::fake::OwnPorts());
  bench::Reset();
}

inline void BenchCommand(const std::string& command) {
  char message[200] = {};
  ASSERT_TRUE(bench::Command(command.c_str(), message, sizeof message)) << message;
}

// The bench command at a moment of virtual time.
inline void BenchCommandAt(uint64_t micros, const std::string& command) {
  platform::fake::At(micros, [command] { BenchCommand(command); });
}

inline size_t StatusReads() {
  size_t count = 0;
  for (const auto& access : platform::fake::Trace()) count += (!access.write && access.address == kStatus) ? 1 : 0;
  return count;
}

inline std::vector<platform::fake::PortAccess> WritesOnly() {
  std::vector<platform::fake::PortAccess> writes;
  for (const auto& access : platform::fake::Trace()) {
    if (access.write) writes.push_back(access);
  }
  return writes;
}

// The control byte last written to the port, as the hardware holds it.
inline uint8_t LastControlWrite() {
  const auto& trace = platform::fake::Trace();
  for (auto it = trace.rbegin(); it != trace.rend(); ++it) {
    if (it->write && it->address == kControl) return it->value;
  }
  return 0;
}

// One whole program on the fake; the bench is let go after each test.
template <void (*Program)()>
class ProgramTest : public ::testing::Test {
 protected:
  void TearDown() override { ReleaseBench(); }

  static platform::fake::RunResult Run() { return platform::fake::Run(Program); }
  static void PushF(uint8_t secondCode) { platform::fake::PushExtended(secondCode); }
};

}  // namespace programtest
