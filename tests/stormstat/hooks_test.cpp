// The alert's programs, run for real: a recording script sees the
// variables (and only those the watch sets under their names), a failing
// one is reported with its status, a hanging one and one that shrugs off
// SIGTERM are ended, and a path that cannot run is refused.
#include "stormstat/front/alerts/hooks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using stormstat::HookRunner;
using stormstattest::TempFolder;

// Milliseconds on a clock that setting the system time can't move. The runner gets this same
// function as its clock, so its limits and the tests' own waits are measured alike. 2 s and
// 345,678,901 ns give 2345.
int64_t Monotonic() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * int64_t{1000} + now.tv_nsec / 1'000'000;
}

// The mode is set after the write because a file made by a stream has no execute bit. The returned
// path is also the script's `$0`, which is how a script puts its records beside itself.
std::string Script(const TempFolder& folder, const std::string& name, const std::string& body) {
  const std::string path = folder.Write(name, "#!/bin/sh\n" + body + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

// A file that is missing reads as an empty string, so a hook that recorded nothing shows up as a
// failed comparison.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Tends the runner until every hook has ended, at most `limit` ms.
bool EndsWithin(HookRunner& runner, int64_t limit) {
  // The runner is tended by hand every 10 ms, in place of a loop. The result asks Running once
  // more and not the clock, so a hook that ended in the last round still counts as ended.
  const int64_t start = Monotonic();
  while (runner.Running() > 0 && Monotonic() - start < limit) {
    runner.Tend();
    usleep(10'000);
  }
  return runner.Running() == 0;
}

TEST(HookTest, ARecordingScriptSeesTheVariables) {
  TempFolder folder;
  // Sorting makes the order of the variables fixed, so the whole file can be compared as one text.
  // `$#` is the number of arguments, 0 when the program alone is run.
  const std::string record = Script(folder, "record", "env | grep '^STORM_' | sort >\"$0.env\"; echo \"$#\" >\"$0.args\"");
  std::vector<std::string> lines;
  HookRunner runner([&](const std::string& line) { lines.push_back(line); }, Monotonic);
  stormstat::AlertReport report;
  report.anyStrike = true;
  report.lastStrike = 1'784'030'400'000;  // 2026-07-14 12:00 UTC
  report.last10Minutes = 4;
  report.lastHour = 9;
  report.today = 31;
  report.strongest = 117;
  // A value already in the test's own environment must give way to the watch's: the record has to
  // hold STORM_STATE once, as "storm".
  setenv("STORM_STATE", "left over", 1);
  const stormstattest::ZoneForTest utc("UTC0");
  runner.Start(record, stormstat::HookVariables(stormstat::AlertState::Storm, report));
  unsetenv("STORM_STATE");
  ASSERT_TRUE(EndsWithin(runner, 10'000));
  EXPECT_EQ(Read(record + ".env"),
            "STORM_LAST_STRIKE=2026-07-14T12:00:00+00:00\n"
            "STORM_STATE=storm\n"
            "STORM_STRIKES_10M=4\n"
            "STORM_STRIKES_HOUR=9\n"
            "STORM_STRIKES_TODAY=31\n"
            "STORM_STRONGEST=117\n");
  EXPECT_EQ(Read(record + ".args"), "0\n") << "nothing but the program on its command line";
  // A hook that prints nothing still gives two lines, the second of them telling its end.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "hook " + record + " done");
}

TEST(HookTest, FailingAndHangingHooksAreReportedAndEnded) {
  TempFolder folder;
  const std::string failing = Script(folder, "failing", "exit 3");
  // With exec the sleep takes the shell's place in the same process, so a signal to the hook
  // reaches the sleep itself. The script below ignores SIGTERM, and so do the sleeps it starts,
  // which leaves SIGKILL to end it.
  const std::string hanging = Script(folder, "hanging", "exec sleep 60");
  const std::string stubborn = Script(folder, "stubborn", "trap '' TERM; while :; do sleep 1; done");
  std::vector<std::string> lines;
  // The last argument is the time a hook may run, in ms: 300 here, told as "0.3 s" in the messages
  // below.
  HookRunner runner([&](const std::string& line) { lines.push_back(line); }, Monotonic, 300);
  const int64_t start = Monotonic();
  for (const std::string& hook : {failing, hanging, stubborn}) runner.Start(hook, {});
  EXPECT_EQ(runner.Running(), 3u);
  // With hooks running, the next due time is a wait in ms within the limit; once none is left it
  // is -1.
  EXPECT_GE(runner.NextDue(), 0);
  EXPECT_LE(runner.NextDue(), 300);
  ASSERT_TRUE(EndsWithin(runner, 10'000));
  EXPECT_LT(Monotonic() - start, 5'000) << "the stubborn one is killed after the grace";
  EXPECT_EQ(runner.NextDue(), -1);
  // The three hooks end in no fixed order, so their lines are looked for anywhere among those
  // told.
  const auto has = [&](const std::string& line) {
    for (const std::string& seen : lines) {
      if (seen == line) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("hook " + failing + " failed: exit status 3"));
  EXPECT_TRUE(has("hook " + hanging + " ended: it was still running after 0.3 s"));
  EXPECT_TRUE(has("hook " + stubborn + " ended: it was still running after 0.3 s"));
}

// A descriptor left open without close-on-exec (as a library's socket is)
// would keep the broker's connection alive in a hook; the hook's output
// comes back in whole lines, bounded, before its end is told.
TEST(HookTest, AHookHasOnlyItsStandardDescriptorsAndItsOutputIsBounded) {
  TempFolder folder;
  const int leaked = open("/dev/null", O_RDONLY);  // no O_CLOEXEC
  // 0 to 2 are the standard streams. A lower number here would mean one of them was closed, and
  // the descriptor list below would prove nothing.
  ASSERT_GE(leaked, 3);
  const std::string hook = Script(folder, "talker",
                                  "ls /proc/self/fd | tr '\\n' ' ' >\"$0.fds\"\n"
                                  "echo first; printf 'to stderr, unended' >&2\n"
                                  "sleep 0.2; echo; head -c 100000 /dev/zero | tr '\\0' y | fold -w 50");
  std::vector<std::string> lines;
  HookRunner runner([&](const std::string& line) { lines.push_back(line); }, Monotonic);
  runner.Start(hook, {});
  // Standard output and error share one descriptor, which keeps "first" ahead of the text sent to
  // stderr.
  EXPECT_EQ(runner.OutputFds().size(), 1u);
  ASSERT_TRUE(EndsWithin(runner, 10'000));
  close(leaked);
  EXPECT_EQ(Read(hook + ".fds"), "0 1 2 3 ") << "3 is ls's own";
  const std::string said = "hook " + hook + ": ";
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], said + "first");
  EXPECT_EQ(lines[2], said + "to stderr, unended");
  // Each told line stands for 51 bytes, its 50 letters and the line end. The first two lines take
  // 6 + 19 = 25 bytes and a line cut at the limit at most 50, so the sum may fall up to 75 short,
  // within the 100 allowed.
  size_t told = 0, cuts = 0;
  for (size_t i = 3; i + 1 < lines.size(); ++i) {
    if (lines[i] == said + "more output than 16 KiB, the rest left out") {
      ++cuts;
      continue;
    }
    EXPECT_EQ(lines[i], said + std::string(50, 'y'));
    told += 51;
  }
  EXPECT_EQ(cuts, 1u);
  EXPECT_LE(told, stormstat::kHookOutputLimit);
  EXPECT_GT(told, stormstat::kHookOutputLimit - 100);
  EXPECT_EQ(lines.back(), "hook " + hook + " done");
}

TEST(HookTest, APathThatCannotRunIsRefused) {
  TempFolder folder;
  const std::string plain = folder.Write("plain", "not a program\n");
  std::string error;
  EXPECT_FALSE(stormstat::CheckHookProgram(plain, error));
  EXPECT_EQ(error, plain + ": not executable");
  // A folder usually has its execute bits set, so that bit alone can't tell a program; the kind of
  // file is checked too.
  EXPECT_FALSE(stormstat::CheckHookProgram(folder.Path(), error));
  EXPECT_EQ(error, folder.Path() + ": not a program file");
  EXPECT_FALSE(stormstat::CheckHookProgram("/bin/echo hello", error));
  EXPECT_EQ(error, "/bin/echo hello: No such file or directory (the value is one path, run without a shell and "
                   "without arguments)");
  EXPECT_TRUE(stormstat::CheckHookProgram("/bin/true", error));

  // One that goes away between the check and the start.
  std::vector<std::string> lines;
  HookRunner runner([&](const std::string& line) { lines.push_back(line); }, Monotonic);
  // The failure is told by Start itself: the line is there and nothing is running, without a call
  // to Tend.
  runner.Start(folder / "gone", {});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "hook " + (folder / "gone") + " could not be started: No such file or directory");
  EXPECT_EQ(runner.Running(), 0u);
}

}  // namespace
