#include "stormstat/front/follow.h"

#include <fcntl.h>
#include <poll.h>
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

#include "stormstat/engine/folderwatch.h"
#include "stormstat/engine/live.h"
#include "stormstat/engine/stormalert.h"
#include "stormstat/lib/sources.h"

namespace stormstat {
namespace {

constexpr int64_t kShortestRedrawGap = 200;
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

int SignalPipe[2] = {-1, -1};

extern "C" void OnSignal(int signal) {
  const int saved = errno;
  const char code = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t ignored = write(SignalPipe[1], &code, 1);
  errno = saved;
}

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

bool SetUpSignals() {
  if (SignalPipe[0] < 0 && pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndSignals) sigaction(signal, &action, nullptr);
  for (const int signal : {SIGWINCH, SIGTSTP, SIGCONT}) sigaction(signal, &action, nullptr);
  return true;
}

}  // namespace

int RunFollow(const std::string& folder, const AlertSettings& settings) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) {
    std::cerr << "stormstat: " << folder << ": " << ErrorText(errno) << '\n';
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
  if (!SetUpSignals()) {
    std::cerr << "stormstat: " << ErrorText(errno) << '\n';
    return 2;
  }
  const int watch = WatchFolder(folder);
  DayFollower follower(folder);
  StormAlert alert(follower, settings);
  Terminal terminal;
  bool keys = terminal.Enter();

  int endSignal = 0;
  bool quit = false;
  bool dirty = true, redrawAll = true;
  // The gap between redraws on a clock that never steps; the redraw for
  // the clock on the second of true time, which a change of summer time
  // leaves alone.
  int64_t lastDraw = MonotonicMillis() - kShortestRedrawGap;
  TrueMillis lastSecond = -1;
  while (!quit && endSignal == 0) {
    const TrueMillis now = TrueNow();
    const int64_t paced = MonotonicMillis();
    // Without inotify, the once-a-second wake is also the look at the file.
    dirty = follower.Update(now) || dirty;
    dirty = !alert.Update(now).changes.empty() || dirty;
    const bool due = paced - lastDraw >= kShortestRedrawGap;
    if (due && (dirty || now / 1000 != lastSecond)) {
      terminal.Draw(LiveScreen(follower, now, &alert.Machine()), redrawAll);
      lastDraw = paced;
      lastSecond = now / 1000;
      dirty = redrawAll = false;
    }
    // Sleep until the clock's next second, or until a held-back redraw.
    int64_t wait = 1000 - now % 1000 + 2;
    if (dirty) wait = std::min(wait, kShortestRedrawGap - (paced - lastDraw));
    pollfd fds[3] = {{SignalPipe[0], POLLIN, 0}, {watch, POLLIN, 0}, {keys ? STDIN_FILENO : -1, POLLIN, 0}};
    if (poll(fds, 3, static_cast<int>(std::clamp<int64_t>(wait, 1, 1000))) < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      char code = 0;
      while (read(SignalPipe[0], &code, 1) == 1) {
        if (code == SIGWINCH) {
          redrawAll = dirty = true;
        } else if (code == SIGTSTP) {
          // Ctrl-Z: the shell gets its terminal back while the view is
          // stopped, and the view its modes when it goes on.
          terminal.Restore();
          signal(SIGTSTP, SIG_DFL);
          raise(SIGTSTP);
          SetUpSignals();
          keys = terminal.Enter() && keys;
          redrawAll = dirty = true;
        } else if (code == SIGCONT) {
          keys = terminal.Enter() && keys;
          redrawAll = dirty = true;
        } else {
          endSignal = code;
        }
      }
    }
    if (fds[1].revents & POLLIN) DrainFolderEvents(watch);
    if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) {
      char key = 0;
      const ssize_t got = read(STDIN_FILENO, &key, 1);
      if (got <= 0) {
        keys = false;  // input gone: only a signal ends the view now
      } else if (key == 'q' || key == 'Q') {
        quit = true;
      }
    }
  }
  terminal.Restore();
  if (watch >= 0) close(watch);
  std::cerr << follower.Messages();
  if (endSignal != 0) {
    signal(endSignal, SIG_DFL);
    raise(endSignal);
  }
  return follower.SkippedLines() > 0 ? 1 : 0;
}

}  // namespace stormstat
