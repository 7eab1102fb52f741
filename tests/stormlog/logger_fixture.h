// The whole logger on the test fake with the bench attached: one port at
// 378h with the interface board and the receiver, keys and strikes
// scheduled in virtual time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bench/bench.h"
#include "platform/fake/fake.h"
#include "platform/program.h"

namespace stormlogtest {

constexpr uint16_t kData = 0x378;
constexpr uint16_t kStatus = 0x379;
constexpr uint16_t kControl = 0x37A;
constexpr uint64_t kMs = 1000;
constexpr uint64_t kSecond = 1000 * kMs;

inline const std::string kJuly14 = "c:\\Zorodavi\\19990714.GEW";
inline const std::string kHeader = "Datum        Uhrzeit        in h          Staerke\r\n";

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override { Bench("clock=1999-07-14T15:32:07"); }
  void TearDown() override { bench::Reset(); }

  // A fresh machine with the bench set up as `settings` says; the port
  // choice (the printer warning, then the one port offered) is answered.
  static void Bench(const std::string& settings) {
    fake::Reset();
    bench::Reset();
    char message[200] = {};
    ASSERT_TRUE(bench::Configure(settings.c_str(), message, sizeof message)) << message;
    fake::UseBench(true);
    fake::PushText("J\r\r");
  }

  static void At(uint64_t micros, const std::string& command) {
    fake::At(micros, [command] {
      char message[200] = {};
      ASSERT_TRUE(bench::Command(command.c_str(), message, sizeof message)) << message;
    });
  }

  static fake::RunResult Run() { return fake::Run(ProgramMain); }

  // `length` columns of `row` from `column` on, trailing blanks kept.
  static std::string Cells(int column, int row, int length) { return fake::TextAt(column, row, length); }
};

}  // namespace stormlogtest
