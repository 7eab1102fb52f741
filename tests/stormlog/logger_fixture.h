// The whole logger on the test fake with the bench attached: one port at
// 378h with the interface board and the receiver, keys and strikes
// scheduled in virtual time.
#pragma once

#include <string>

#include "platform/program.h"
#include "tests/support/program_fixture.h"
#include "tests/support/dayfile.h"

namespace stormlogtest {

using namespace programtest;

inline const std::string kJuly14 = "c:\\Zorodavi\\19990714.GEW";
inline const std::string kHeader = dayfiletest::kHeaderLine;

class LoggerTest : public ProgramTest<ProgramMain> {
 protected:
  void SetUp() override { Bench("clock=1999-07-14T15:32:07"); }

  // A fresh machine with the bench set up as `settings` says; the port
  // choice (the printer warning, then the one port offered) is answered.
  static void Bench(const std::string& settings) { StartOnBench(settings); }

  static void At(uint64_t micros, const std::string& command) { BenchCommandAt(micros, command); }

  // `length` columns of `row` from `column` on, trailing blanks kept.
  static std::string Cells(int column, int row, int length) { return platform::fake::TextAt(column, row, length); }
};

}  // namespace stormlogtest
