// The logger when its files fail under it, on the test fake with the bench:
// the folder taken away while it runs, the disk running full. It must stop
// with the DOS error of the failed step and leave only whole lines behind.
#include <gtest/gtest.h>

#include <string>

#include "bench/bench.h"
#include "platform/fake/fake.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "tests/support/program_fixture.h"
#include "tests/support/dayfile.h"

namespace {

using programtest::kMs;
const std::string kLog = "c:\\Zorodavi\\19990714.GEW";
const std::string kHeader = dayfiletest::kHeaderLine;
constexpr size_t kLineLength = 45 + 2;  // an event line of strength 100..127 and its CR LF

enum class Fault { kFolderRemoved, kDiskFull };

struct Case {
  const char* name;
  Fault fault;
  int eventsBefore;  // events logged before the fault
  int exitCode;
  const char* step;
};

class LoggerFault : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { programtest::StartOnBench("clock=1999-07-14T15:32:07"); }
  void TearDown() override { programtest::ReleaseBench(); }
};

TEST_P(LoggerFault, StopsWithTheStepsErrorAndLeavesWholeLines) {
  const Case& c = GetParam();
  // Strikes of strength 100 every 200 ms; the fault comes between two.
  for (int i = 0; i < c.eventsBefore + 3; ++i) {
    programtest::BenchCommandAt((i + 1) * 200 * kMs, "strike 100 2");
  }
  const uint64_t faultAt = (c.eventsBefore + 1) * 200 * kMs - 100 * kMs;
  if (c.fault == Fault::kFolderRemoved) {
    platform::fake::At(faultAt, [] { platform::fake::RemoveFolder("c:\\Zorodavi"); });
  } else {
    // Room for the header, the lines before and half a line more.
    platform::fake::SetDiskSpace(kHeader.size() + c.eventsBefore * kLineLength + kLineLength / 2);
  }
  platform::fake::PushExtendedAt((c.eventsBefore + 5) * 200 * kMs, platform::kKeyF10);

  const platform::fake::RunResult result = platform::fake::Run(ProgramMain);
  ASSERT_EQ(result.end, platform::fake::RunResult::End::RuntimeStop);
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.stopStep, c.step);
  EXPECT_NE(result.reportLine.find("Runtime error " + std::to_string(c.exitCode)), std::string::npos);

  const auto files = platform::fake::Files();
  const auto log = files.find(kLog);
  if (c.eventsBefore == 0 && c.fault == Fault::kFolderRemoved) {
    EXPECT_EQ(log, files.end()) << "a file made in a folder that is gone";
    return;
  }
  ASSERT_NE(log, files.end());
  const std::string& content = log->second;
  ASSERT_GE(content.size(), kHeader.size());
  EXPECT_EQ(content.substr(0, kHeader.size()), kHeader);
  EXPECT_EQ(content.size(), kHeader.size() + c.eventsBefore * kLineLength) << "not whole lines:\n" << content;
  EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
  // The event that failed is not shown on the screen either.
  EXPECT_EQ(platform::fake::TextAt(51, 10, 3), c.eventsBefore > 0 ? "100" : "   ");
}

const Case kCases[] = {
    {"FolderGoneBeforeTheFirstEvent", Fault::kFolderRemoved, 0, 3, "create"},
    {"FolderGoneAfterThreeEvents", Fault::kFolderRemoved, 3, 3, "open"},
    {"DiskFullAtTheThirdEvent", Fault::kDiskFull, 2, 101, "write"},
    {"DiskFullAtTheFirstEvent", Fault::kDiskFull, 0, 101, "write"},
};

INSTANTIATE_TEST_SUITE_P(Faults, LoggerFault, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
