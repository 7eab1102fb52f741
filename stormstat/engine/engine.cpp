/*
 * Runs the live loop: follows the folder, updates the alert and tells the subscribers. Run makes a
 * Turn, then sleeps in poll until a signal, a folder change, a subscriber's descriptor or the next
 * wanted turn. Signals reach the loop as bytes in a pipe, so subscribers hear of them outside the
 * handler. CatchSignals must come before Run for signals to arrive that way.
 */
#include "stormstat/engine/engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "stormstat/engine/folderwatch.h"
#include "stormstat/lib/sources.h"

namespace stormstat {
namespace {

// Signals are the process's, not an engine's: one pipe, one handler.
int SignalPipe[2] = {-1, -1};
bool EndsRun[NSIG] = {};

// May interrupt any code, so it does no more than write one byte, and it restores errno for the
// code it interrupted. The pipe is non-blocking: when full, the byte is lost instead of the
// handler hanging.
extern "C" void OnSignal(int signal) {
  const int saved = errno;
  const char code = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t ignored = write(SignalPipe[1], &code, 1);
  errno = saved;
}

bool Install(int signal) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(signal, &action, nullptr) == 0;
}

// A turn at least on each second of true time, which a change of summer
// time leaves alone; just after it, so that the clock shown has moved on.
constexpr int64_t kSecondTurnDelay = 2;

}  // namespace

LiveEngine::LiveEngine(std::string folder, const AlertSettings& settings, std::function<TrueMillis()> clock,
                       std::function<int64_t()> monotonic)
    : folder_(std::move(folder)),
      clock_(std::move(clock)),
      follower_(folder_),
      alert_(follower_, settings, std::move(monotonic)) {
  follower_.Listen(
      [this] {
        for (LiveSubscriber* subscriber : subscribers_) subscriber->DayOpened(follower_.Day());
      },
      [this](const LiveEvent& event) {
        for (LiveSubscriber* subscriber : subscribers_) subscriber->TodayEvent(event);
      });
}

LiveEngine::~LiveEngine() {
  if (watch_ >= 0) close(watch_);
}

// Keeps a bare pointer: the subscriber must outlive the engine's use of it.
void LiveEngine::Subscribe(LiveSubscriber& subscriber) { subscribers_.push_back(&subscriber); }

LiveNews LiveEngine::Turn(TrueMillis now) {
  LiveNews news;
  news.now = now;
  {
    // Covers the update and the report together. It is released before Turned is called, so a slow
    // subscriber does not hold up others waiting for the mutex.
    const std::lock_guard lock(mutex_);
    news.first = !started_;
    started_ = true;
    news.changed = follower_.Update(now);
    StormAlert::News alert = alert_.Update(now);
    news.strikes = std::move(alert.strikes);
    news.changes = std::move(alert.changes);
    news.late = std::move(alert.late);
    news.lateLeftOut = alert.lateLeftOut;
    news.changed = news.changed || !news.changes.empty();
    news.report = alert_.Report(now);
  }
  for (LiveSubscriber* subscriber : subscribers_) subscriber->Turned(news);
  return news;
}

bool LiveEngine::CatchSignals(std::initializer_list<int> ending, std::initializer_list<int> told) {
  if (SignalPipe[0] < 0 && pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  for (const int signal : ending) {
    // Set before the handler is installed, so a signal arriving at once is already sorted as
    // ending.
    EndsRun[signal] = true;
    if (!Install(signal)) return false;
  }
  for (const int signal : told) {
    EndsRun[signal] = false;
    if (!Install(signal)) return false;
  }
  // A journal or a broker that goes away is an error of a write, not death.
  ::signal(SIGPIPE, SIG_IGN);
  return true;
}

void LiveEngine::ActAsDefault(int signal) {
  ::signal(signal, SIG_DFL);
  // With a stop signal such as SIGTSTP, raise returns when the process is continued, and the
  // handler is then put back. A signal that kills by default does not return.
  raise(signal);
  Install(signal);
}

int64_t LiveEngine::Wait(TrueMillis now) const {
  // At 250 ms past a second this gives 750 + 2 = 752 ms. Subscribers can shorten it; a negative
  // wish means none. The clamp turns 0 into 1 ms.
  int64_t wait = 1000 - now % 1000 + kSecondTurnDelay;
  for (const LiveSubscriber* subscriber : subscribers_) {
    const int64_t wanted = subscriber->NextTurnIn(now);
    if (wanted >= 0) wait = std::min(wait, wanted);
  }
  return std::clamp<int64_t>(wait, 1, 1000 + kSecondTurnDelay);
}

LiveEngine::Ending LiveEngine::Run() {
  // Without inotify, the turn on each second is also the look at the files.
  if (watch_ < 0) watch_ = WatchFolder(folder_);
  Ending ending;
  std::vector<pollfd> fds;
  while (!stopped_) {
    const TrueMillis now = clock_();
    Turn(now);
    if (stopped_) break;
    // Slot 0 is the signal pipe, slot 1 the folder watch, and subscriber i has slot i + 2, which
    // the loop below relies on. poll skips negative descriptors, so a failed watch needs no
    // special case.
    fds.assign({{SignalPipe[0], POLLIN, 0}, {watch_, POLLIN, 0}});
    for (const LiveSubscriber* subscriber : subscribers_) fds.push_back({subscriber->Descriptor(), POLLIN, 0});
    if (poll(fds.data(), fds.size(), static_cast<int>(Wait(now))) < 0 && errno != EINTR) {
      ending.failure = ErrorText(errno);
      break;
    }
    if (fds[0].revents & POLLIN) {
      char code = 0;
      // Empties the pipe until read fails for lack of data. If several ending signals are waiting,
      // the last one is reported.
      while (read(SignalPipe[0], &code, 1) == 1) {
        const int signal = static_cast<unsigned char>(code);
        if (signal < NSIG && EndsRun[signal]) {
          ending.signal = signal;
          stopped_ = true;
        } else {
          for (LiveSubscriber* subscriber : subscribers_) subscriber->Signalled(signal);
        }
      }
    }
    if (fds[1].revents & POLLIN) DrainFolderEvents(watch_);
    for (size_t i = 0; i < subscribers_.size(); ++i) {
      // poll reports hang-ups and errors unasked; unless the subscriber is told, the loop would
      // wake for them again and again.
      if (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) subscribers_[i]->Readable();
    }
  }
  return ending;
}

}  // namespace stormstat
