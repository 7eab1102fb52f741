#include "stormstat/front/follow.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "stormstat/engine/engine.h"
#include "stormstat/lib/sources.h"

namespace stormstat {
namespace {

constexpr int64_t kShortestRedrawGap = 200;
void WriteAll(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<size_t>(wrote);
  }
}

// Raw keys, the alternate screen and a hidden cursor for the run; all of
// it undone by Restore, whatever ends the run.
class Terminal {
 public:
  // Also after a stop and continue, when the shell may have set its own
  // modes meanwhile: the modes from before the first Enter stay the ones
  // given back.
  bool Enter() {
    if (!saved_known_) {
      keys_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0;
      saved_known_ = true;
    }
    if (keys_) {
      termios raw = saved_;
      raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // ISIG stays: Ctrl-C is a signal
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    }
    WriteAll("\x1b[?1049h\x1b[?25l\x1b[2J");
    entered_ = true;
    return keys_;
  }

  void Restore() {
    if (!entered_) return;
    WriteAll("\x1b[0m\x1b[?25h\x1b[?1049l");
    if (keys_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    entered_ = false;
  }

  // Rows that differ from what is on the screen, or all after a resize.
  void Draw(const std::vector<std::string>& lines, bool all) {
    winsize size{};
    const bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0;
    const bool small = known && (size.ws_col < 80 || size.ws_row < lines.size());
    std::vector<std::string> shown = lines;
    if (small) shown = {"The terminal is too small: the live view needs 80 x 24."};
    std::string out;
    if (all || small != small_ || shown.size() != shown_.size()) {
      out += "\x1b[2J";
      shown_.clear();
    }
    for (size_t row = 0; row < shown.size(); ++row) {
      if (row < shown_.size() && shown_[row] == shown[row]) continue;
      out += "\x1b[" + std::to_string(row + 1) + ";1H" + shown[row] + "\x1b[K";
    }
    small_ = small;
    shown_ = shown;
    if (!out.empty()) WriteAll(out);
  }

 private:
  termios saved_{};
  bool saved_known_ = false;
  bool keys_ = false;
  bool entered_ = false;
  bool small_ = false;
  std::vector<std::string> shown_;
};

// The view on the engine: a redraw on new lines (at most five a second)
// and on each second of true time for the clock; q and the signals for
// the terminal.
class TerminalView : public LiveSubscriber {
 public:
  explicit TerminalView(LiveEngine& engine) : engine_(engine) {}

  void Enter() { keys_ = terminal_.Enter(); }
  void Restore() { terminal_.Restore(); }

  void Turned(const LiveNews& news) override {
    const int64_t paced = MonotonicMillis();
    dirty_ = news.changed || dirty_;
    const bool due = paced - lastDraw_ >= kShortestRedrawGap;
    if (due && (dirty_ || news.now / 1000 != lastSecond_)) {
      terminal_.Draw(LiveScreen(engine_.Follower(), news.now, &engine_.Alert().Machine()), redrawAll_);
      lastDraw_ = paced;
      lastSecond_ = news.now / 1000;
      dirty_ = redrawAll_ = false;
    }
  }

  // A redraw held back comes as soon as the gap allows.
  int64_t NextTurnIn(TrueMillis) const override {
    return dirty_ ? kShortestRedrawGap - (MonotonicMillis() - lastDraw_) : -1;
  }

  int Descriptor() const override { return keys_ ? STDIN_FILENO : -1; }

  void Readable() override {
    char key = 0;
    const ssize_t got = read(STDIN_FILENO, &key, 1);
    if (got <= 0) {
      keys_ = false;  // input gone: only a signal ends the view now
    } else if (key == 'q' || key == 'Q') {
      engine_.Stop();
    }
  }

  void Signalled(int signal) override {
    if (signal == SIGTSTP) {
      // Ctrl-Z: the shell gets its terminal back while the view is
      // stopped, and the view its modes when it goes on.
      terminal_.Restore();
      LiveEngine::ActAsDefault(SIGTSTP);
      keys_ = terminal_.Enter() && keys_;
    } else if (signal == SIGCONT) {
      keys_ = terminal_.Enter() && keys_;
    }
    redrawAll_ = dirty_ = true;
  }

 private:
  LiveEngine& engine_;
  Terminal terminal_;
  bool keys_ = false;
  bool dirty_ = true;
  bool redrawAll_ = true;
  // The gap between redraws on a clock that never steps.
  int64_t lastDraw_ = MonotonicMillis() - kShortestRedrawGap;
  TrueMillis lastSecond_ = -1;
};

}  // namespace

int RunFollow(const std::string& folder, const AlertSettings& settings) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) {
    std::cerr << "stormstat: " << folder << ": " << FileErrorText(folder, errno) << '\n';
    return 2;
  }
  if (!S_ISDIR(info.st_mode)) {
    std::cerr << "stormstat: " << folder << ": not a folder (--follow watches the folder of the day files)\n";
    return 2;
  }
  if (!isatty(STDOUT_FILENO)) {
    std::cerr << "stormstat: --follow draws on a terminal; standard output is none\n";
    return 2;
  }
  LiveEngine engine(folder, settings);
  if (!engine.CatchSignals({SIGINT, SIGTERM, SIGHUP, SIGQUIT}, {SIGWINCH, SIGTSTP, SIGCONT})) {
    std::cerr << "stormstat: " << ErrorText(errno) << '\n';
    return 2;
  }
  TerminalView view(engine);
  engine.Subscribe(view);
  view.Enter();
  const LiveEngine::Ending ending = engine.Run();
  view.Restore();
  std::cerr << engine.Follower().Messages();
  if (!ending.failure.empty()) std::cerr << "stormstat: " << ending.failure << '\n';
  if (ending.signal != 0) {
    signal(ending.signal, SIG_DFL);
    raise(ending.signal);
  }
  return engine.Follower().SkippedLines() > 0 ? 1 : 0;
}

}  // namespace stormstat
