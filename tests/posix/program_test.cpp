// Whole runs of a small program on the platform (posix_demo): the command
// line, refusals before the terminal is touched, the runtime stop, and the
// terminal modes given back on every end, in a pseudo terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <utmp.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the demo program as a child process and judges it from outside, by its wait status and the
// bytes it wrote. Runs that need no terminal go through RunDemo, which sends both outputs to files
// in a temporary directory and reads them back once the child has ended. The InTerminal fixture
// instead gives the child a pseudo terminal: Start launches it, WaitFor gathers its output in
// output_, Type sends keys, and Wait drains and reaps it. ExpectModesAsBefore belongs after Wait,
// since it compares the terminal's modes with those Start saved before the fork.
struct DemoRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as empty text, so a child that failed before creating its
// files shows up as empty output.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X's in place, so the name has to be a writable array and not a string
    // literal.
    char name[] = "/tmp/posix_program_test.XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs the demo with `env` added, input from /dev/null, output into files.
DemoRun RunDemo(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  // The child leaves through execv or _exit, neither of which runs destructors, so only the parent
  // removes the directory, after both files have been read.
  TempDir dir;
  const fs::path out = dir.path() / "out";
  const fs::path err = dir.path() / "err";
  const pid_t pid = fork();
  if (pid == 0) {
    // putenv keeps the pointer instead of copying the text. That is enough here, as the strings
    // live until execv takes over the environment.
    for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
    const int in = open("/dev/null", O_RDONLY);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    std::vector<char*> argv{const_cast<char*>(POSIX_DEMO_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(POSIX_DEMO_PATH, argv.data());
    _exit(127);
  }
  DemoRun run;
  // Waiting comes before reading, so the files hold the complete output of the run.
  waitpid(pid, &run.status, 0);
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

// Death by a signal gives -1, and so does the initial status of -1: its low seven bits are 7F,
// which does not count as a normal exit.
int ExitCode(const DemoRun& run) { return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1; }

TEST(CommandLine, HelpListsTheSettingsAndTouchesNoTerminal) {
  const DemoRun run = RunDemo({"--help"}, {"TERM=xterm"});
  EXPECT_EQ(ExitCode(run), 0);
  for (const char* setting : {"LPT_BENCH", "ports=", "plug=", "clock=", "storm=", "seed=", "control=",
                              "LPT_ACCESS", "ppdev|direct", "LPT_DRIVE_C"}) {
    EXPECT_NE(run.out.find(setting), std::string::npos) << setting;
  }
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.err, "");
}

TEST(CommandLine, VersionIsTheBuildsAndHelpNamesIt) {
  const DemoRun version = RunDemo({"--version"}, {"TERM=xterm"});
  EXPECT_EQ(ExitCode(version), 0);
  EXPECT_EQ(version.out, "posix_demo " LPT_VERSION "\n");
  EXPECT_EQ(version.err, "");
  // Help wins over an earlier --version, and a bad argument after it still refuses the run with
  // nothing printed, so the version must not be written while arguments are still being read.
  const DemoRun help = RunDemo({"--version", "--help"}, {"TERM=xterm"});
  EXPECT_EQ(ExitCode(help), 0);
  EXPECT_NE(help.out.find("Usage: posix_demo [--help | --version]"), std::string::npos) << help.out;
  const DemoRun refused = RunDemo({"--version", "-v"}, {"TERM=xterm"});
  EXPECT_EQ(ExitCode(refused), 2);
  EXPECT_EQ(refused.out, "");
}

TEST(CommandLine, UnknownArgumentIsRefusedInOneLine) {
  const DemoRun run = RunDemo({"--port=378"}, {"TERM=xterm"});
  EXPECT_EQ(ExitCode(run), 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("--port=378"), std::string::npos);
  // The first newline is also the last character, so there is exactly one line. Empty text would
  // pass as well, npos being equal to 0 - 1, which is why the argument is looked for first.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

TEST(CommandLine, ControlCharactersOfAnArgumentAreNotEchoed) {
  const DemoRun run = RunDemo({"\x1b]0;owned\a"}, {"TERM=xterm"});
  EXPECT_EQ(ExitCode(run), 2);
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
}

TEST(CommandLine, PortSetUpFailureEndsBeforeTheTerminal) {
  const DemoRun run = RunDemo({}, {"TERM=xterm", "LPT_TEST_PORTS_FAIL=2"});
  EXPECT_EQ(ExitCode(run), 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "posix_demo: LPT_BENCH: unknown setting 'plug=toaster'\n");
}

// Refused before the ports or the terminal are touched, in one line that
// names TERM and what to set.
TEST(CommandLine, TerminalThatCannotShowTheScreenIsRefused) {
  const struct {
    const char* setting;
    const char* named;
  } cases[] = {
      {"TERM=no-such-terminal", "TERM=no-such-terminal is not known"},
      {"TERM=dumb", "TERM=dumb cannot place the cursor"},
      {"TERM=", "TERM is not set"},
      {"TERM=\x1b]0;owned\a", "TERM=?]0;owned? is not known"},
  };
  for (const auto& c : cases) {
    // The port set-up is told to fail with 2 as well, so getting 14 shows that the terminal is
    // checked first. In the last case ESC and BEL each come out as a question mark.
    const DemoRun run = RunDemo({}, {c.setting, "LPT_TEST_PORTS_FAIL=2"});
    EXPECT_EQ(ExitCode(run), 14) << c.setting;
    EXPECT_EQ(run.out, "") << c.setting;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("set TERM to the terminal's type"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

TEST(RuntimeStop, LeavesTheScreenAndReportsTheStepAndFile) {
  TempDir drive;
  const std::string driveSetting = "LPT_DRIVE_C=" + drive.path().string();
  const DemoRun run = RunDemo({}, {"TERM=xterm", "POSIX_DEMO=runtime-stop", driveSetting});
  EXPECT_EQ(ExitCode(run), 3);
  const std::string report =
      "Runtime error 3 at create " + (drive.path() / "Zorodavi" / "19990714.GEW").string() + ".\n";
  // Without this check a shorter output would make the subtraction wrap around and substr throw.
  ASSERT_GE(run.out.size(), report.size());
  EXPECT_EQ(run.out.substr(run.out.size() - report.size()), report);
  // The frame was printed again after the alternate screen was left, the
  // bright text in bold and the inverse one in reverse video (xterm's
  // sequences), every line ending in the normal look.
  const size_t left = run.out.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  const std::string reprint = run.out.substr(left);
  EXPECT_NE(reprint.find("\x1b[1mSchnittstelle für Drucker"), std::string::npos);
  EXPECT_NE(reprint.find("\x1b[7m INV "), std::string::npos);
  // The bold sequence stands between the frame's line and the text, so the two are only adjacent
  // once the control sequences are removed.
  const std::string plain = std::regex_replace(reprint, std::regex("\x1b(\\[[0-9;?]*[A-Za-z]|\\(B)"), "");
  EXPECT_NE(plain.find("║ Schnittstelle für Drucker"), std::string::npos);
  EXPECT_NE(plain.find("║ Größe: 80 x 25, Wärme ±3°"), std::string::npos);
}

TEST(ProgramEnd, InputThatEndsEndsTheProgram) {
  const DemoRun run = RunDemo({}, {"TERM=xterm"});
  EXPECT_EQ(ExitCode(run), 1);
  EXPECT_NE(run.out.find("keyboard input has ended"), std::string::npos);
}

// ---- in a pseudo terminal ----

class InTerminal : public testing::Test {
 protected:
  void Start(const char* mode) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    // The modes are taken before the child exists: read after a fork, they
    // could already be the program's own.
    int slave = -1;
    ASSERT_EQ(openpty(&master_, &slave, nullptr, nullptr, &size), 0);
    ASSERT_EQ(tcgetattr(slave, &before_), 0);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      close(master_);
      // Makes the child a session leader with the slave as its controlling terminal and as
      // descriptors 0 to 2.
      if (login_tty(slave) != 0) _exit(126);
      // SIGQUIT and SIGSEGV dump core by default; the limit of 0 keeps the signal tests from
      // leaving core files.
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      setenv("TERM", "xterm", 1);
      if (mode != nullptr) setenv("POSIX_DEMO", mode, 1);
      execl(POSIX_DEMO_PATH, POSIX_DEMO_PATH, static_cast<char*>(nullptr));
      _exit(127);
    }
    // While the parent held the slave open, reading the master would not fail after the child's
    // end, and Wait would drain until its time ran out.
    close(slave);
  }
  void TearDown() override {
    // A result of 0 means the child still runs, as after a failed assertion; if it has ended, this
    // same call reaps it. After Wait pid_ is -1 and nothing is left to do.
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  // Reads the program's output until `text` shows up (or 5 s pass).
  bool WaitFor(const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The search covers all output gathered so far, so a text split over two reads is found, and
    // one that came earlier succeeds at once.
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > until) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      // On Linux the read fails once the last slave descriptor is closed, which is how the end of
      // the program ends the wait early.
      if (n <= 0) return false;
      output_.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  void Type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
  int Wait() {
    int status = 0;
    WaitFor("\x01never");  // drain what is left to read, so the program is not blocked writing
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  void ExpectModesAsBefore() {
    termios after{};
    // On Linux the master answers with the modes of the slave side, so they can be read although
    // the program has gone.
    ASSERT_EQ(tcgetattr(master_, &after), 0);
    EXPECT_EQ(after.c_iflag, before_.c_iflag);
    EXPECT_EQ(after.c_oflag, before_.c_oflag);
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
    EXPECT_EQ(after.c_cflag, before_.c_cflag);
    EXPECT_EQ(std::memcmp(after.c_cc, before_.c_cc, sizeof after.c_cc), 0);
  }
  bool RawWhileRunning() {
    termios running{};
    return tcgetattr(master_, &running) == 0 && (running.c_lflag & (ICANON | ECHO)) == 0;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  termios before_{};
  std::string output_;
};

TEST_F(InTerminal, F10EndsWithCodeZeroAndModesGivenBack) {
  Start(nullptr);
  ASSERT_TRUE(WaitFor("Schnittstelle für Drucker"));
  EXPECT_TRUE(RawWhileRunning());
  Type("x");
  ASSERT_TRUE(WaitFor("Taste: 78 00"));
  Type("\x1b[21~");
  const int status = Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectModesAsBefore();
  // The screen was cleared: nothing of it comes back after the alternate screen.
  const size_t left = output_.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_EQ(output_.find("Schnittstelle", left), std::string::npos);
}

TEST_F(InTerminal, EscAloneArrivesAsEsc) {
  Start(nullptr);
  ASSERT_TRUE(WaitFor("Schnittstelle für Drucker"));
  Type("\x1b");
  // The lone Esc must be reported before more is typed; otherwise its byte could be read together
  // with the next sequence. ESC O A is the up arrow, reported as 00 48.
  EXPECT_TRUE(WaitFor("Taste: 1B 00"));
  Type("\x1bOA");
  EXPECT_TRUE(WaitFor("Taste: 00 48"));
}

TEST_F(InTerminal, PollLoopKeyEndsThePoll) {
  Start("poll");
  ASSERT_TRUE(WaitFor("Wert: 255"));
  // The key arrives as the two UTF-8 bytes C3 BC and is reported as one character, 81 in code page
  // 437.
  Type("ü");
  EXPECT_TRUE(WaitFor("Taste: 81 00"));
}

TEST_F(InTerminal, CtrlCEndsAsInterruptedWithModesGivenBack) {
  Start(nullptr);
  ASSERT_TRUE(WaitFor("Schnittstelle für Drucker"));
  Type("\x03");
  const int status = Wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  ExpectModesAsBefore();
}

class EndingSignal : public InTerminal, public testing::WithParamInterface<int> {};

TEST_P(EndingSignal, EndsByTheSignalWithModesAndDisplayGivenBack) {
  Start("poll");
  ASSERT_TRUE(WaitFor("Wert: 255"));
  ASSERT_TRUE(WaitFor("\x1b[?25l"));  // the poll hid the cursor
  kill(pid_, GetParam());
  // output_ grows only inside WaitFor, so this still marks what was read before the signal, and
  // the tail is what Wait drains.
  const size_t signalled = output_.size();
  const int status = Wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), GetParam());
  ExpectModesAsBefore();
  const std::string tail = output_.substr(signalled);
  EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos) << "cursor shown again";
  EXPECT_NE(tail.find("\x1b[?1049l"), std::string::npos) << "alternate screen left";
}

// A port the program kept for an interrupt is written back, control first,
// before the signal ends it; one it has put back itself is left alone.
TEST_F(InTerminal, ASignalWritesTheKeptPortBack) {
  for (const char* mode : {"keep-port", "forget-port"}) {
    // Start runs twice in one test, so the first round's output must go, or its "Wert: 255" would
    // satisfy the next wait at once.
    output_.clear();
    Start(mode);
    ASSERT_TRUE(WaitFor("Wert: 255")) << mode;
    kill(pid_, SIGINT);
    const size_t signalled = output_.size();
    const int status = Wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << mode;
    EXPECT_EQ(WTERMSIG(status), SIGINT) << mode;
    const std::string tail = output_.substr(signalled);
    const bool kept = std::strcmp(mode, "keep-port") == 0;
    EXPECT_EQ(tail.find("port 37A <- 15\r\nport 378 <- 5A\r\n") != std::string::npos, kept) << mode << ": " << tail;
    // With a kept port, no other port write may come before the control one; with a forgotten port
    // there may be none at all.
    EXPECT_EQ(tail.find("port "), kept ? tail.find("port 37A") : std::string::npos) << mode;
    close(master_);
    master_ = -1;
  }
}

// The abbreviation, such as TERM for SIGTERM, becomes the test's name suffix, so a failure names
// its signal.
INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

}  // namespace
