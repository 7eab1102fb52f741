// The keyboard on a terminal: the terminal's bytes, decoded into PC key
// codes, queued until the program reads them. The poll loops ask "key
// waiting?" on every pass, so the terminal is looked at only about once a
// millisecond and the answer comes from memory in between. Every other wait
// sleeps in poll(2) until a key, a resize or the end of the wait.
#include "platform/keyboard.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>

#include "platform/posix/clock.h"
#include "platform/posix/keydecoder.h"
#include "platform/posix/keyinput.h"
#include "platform/posix/ports.h"
#include "platform/posix/programend.h"
#include "platform/posix/terminal.h"
#include "platform/statuschange.h"
#include "platform/posix/utf8.h"

namespace {

constexpr uint64_t kLookIntervalNs = 1000000;  // 1 ms
// How long the rest of an escape sequence may take before a lone Esc counts
// as the Esc key: sequences come in one write, a person needs far longer.
constexpr uint64_t kEscapeWaitNs = 25000000;
constexpr uint64_t kForever = UINT64_MAX;

int inputFd = 0;
platform::posix::keys::KeyDecoder decoder;
uint64_t lastLookNs = 0;
uint64_t lastByteNs = 0;
uint64_t restEndNs = 0;  // where the last rest of a poll loop was to end
bool inputEnded = false;
bool singleByteLocale = false;  // of LC_CTYPE when the input was set

// Sleeps until input is there, the terminal was resized, `edgeFd` (when
// not -1) became readable, or `timeoutNs` passed (kForever: no limit); true
// when input is there.
// A terminal that has not yet taken the last frame gets the rest (and then
// the screen as it is) as soon as it can take it.
bool WaitForInput(uint64_t timeoutNs, int edgeFd = -1) {
  pollfd fds[4] = {{inputFd, POLLIN, 0},
                   {platform::posix::term::WakeFd(), POLLIN, 0},
                   {platform::posix::term::OutputWaitFd(), POLLOUT, 0},
                   {edgeFd, POLLIN, 0}};
  timespec timeout{static_cast<time_t>(timeoutNs / 1000000000u), static_cast<long>(timeoutNs % 1000000000u)};
  const int ready = ppoll(fds, 4, timeoutNs == kForever ? nullptr : &timeout, nullptr);
  if (ready <= 0) return false;
  if (fds[1].revents != 0) platform::posix::term::DrainWake();
  if (fds[2].revents != 0) platform::posix::term::Flush();
  return fds[0].revents != 0;
}

// While the terminal is too small to show the screen, keys must not act
// unseen: each one rings the bell instead.
void RefuseKeys() {
  while (decoder.HasKey()) {
    if (decoder.Pop() == 0) decoder.Pop();
    platform::posix::term::Bell();
  }
}

// A terminal in a single-byte locale (Latin-1) sends an umlaut as one byte
// of that set; the decoder takes UTF-8.
void FeedByte(unsigned char byte) {
  const wint_t wide = byte >= 0x80 && singleByteLocale ? std::btowc(byte) : WEOF;
  if (wide == WEOF) {
    decoder.Feed(byte);
    return;
  }
  char utf8[8];
  size_t length = 0;
  platform::posix::utf8::AppendCodePoint(static_cast<uint32_t>(wide), utf8, sizeof utf8, length);
  for (size_t i = 0; i < length; ++i) decoder.Feed(static_cast<uint8_t>(utf8[i]));
}

// Reads what has come in, without waiting; false when nothing was there.
bool ReadInput(uint64_t nowNs) {
  const uint16_t room = decoder.InputRoom();
  if (room == 0) return false;  // the rest waits in the terminal's buffer
  unsigned char bytes[64];
  const size_t wanted = room < sizeof bytes ? room : sizeof bytes;
  const ssize_t count = read(inputFd, bytes, wanted);
  if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
    inputEnded = true;
    return false;
  }
  if (count < 0) return false;
  for (ssize_t i = 0; i < count; ++i) FeedByte(bytes[i]);
  lastByteNs = nowNs;
  // An Esc that came alone is the Esc key, and as quick as any other.
  if (decoder.EscPending() && !WaitForInput(0)) decoder.SettleLoneEsc();
  // Ctrl-C arrives as a byte only where the terminal's signal keys are off.
  if (decoder.TakeInterrupt()) raise(SIGINT);
  if (platform::posix::term::TooSmall()) RefuseKeys();
  return true;
}

uint64_t EscapeWaitLeft(uint64_t nowNs) {
  const uint64_t waited = nowNs - lastByteNs;
  return waited >= kEscapeWaitNs ? 0 : kEscapeWaitNs - waited;
}

void ExpireEscapeIfDue(uint64_t nowNs) {
  if (decoder.Pending() && EscapeWaitLeft(nowNs) == 0) decoder.Expire();
}

void Look(uint64_t nowNs) {
  if (!inputEnded && WaitForInput(0)) ReadInput(nowNs);
  ExpireEscapeIfDue(nowNs);
}

void SleepNs(uint64_t ns) {
  timespec left{static_cast<time_t>(ns / 1000000000u), static_cast<long>(ns % 1000000000u)};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Waits until a key is waiting or the moment `deadlineNs` (kForever: no
// limit) has come; true when a key is waiting. With the input ended a
// wait without limit ends the program.
bool WaitForKeyUntil(uint64_t deadlineNs) {
  while (!decoder.HasKey()) {
    platform::posix::term::Flush();
    uint64_t now = platform::posix::clock::MonotonicNanos();
    if (inputEnded) {
      decoder.Expire();  // an Esc that came last is still a key
      if (decoder.HasKey()) break;
      if (deadlineNs == kForever) platform::posix::program::EndOnInputEnded();
      if (now < deadlineNs) SleepNs(deadlineNs - now);
      return false;
    }
    if (now >= deadlineNs) return false;
    uint64_t timeout = deadlineNs == kForever ? kForever : deadlineNs - now;
    if (decoder.Pending() && EscapeWaitLeft(now) < timeout) timeout = EscapeWaitLeft(now);
    // A resize ends the wait early; the next turn draws again.
    const bool waiting = WaitForInput(timeout);
    now = platform::posix::clock::MonotonicNanos();
    if (waiting) ReadInput(now);
    ExpireEscapeIfDue(now);
  }
  return true;
}

}  // namespace

namespace platform::posix::keys {

void SetInputFd(int fd) {
  inputFd = fd;
  singleByteLocale = MB_CUR_MAX == 1;
  inputEnded = false;
  decoder = KeyDecoder();
}

}  // namespace platform::posix::keys

namespace platform {

bool KeyPressed() {
  if (decoder.HasKey()) return true;
  const uint64_t now = platform::posix::clock::MonotonicNanos();
  if (now - lastLookNs < kLookIntervalNs) return false;
  lastLookNs = now;
  Look(now);
  if (decoder.HasKey()) return true;
  // The program goes on polling: let the screen catch up now and then.
  platform::posix::term::FlushIfDue(now);
  return false;
}

bool KeyPressedAfterRest(uint16_t microseconds) {
  if (decoder.HasKey()) return true;
  uint64_t now = platform::posix::clock::MonotonicNanos();
  platform::posix::term::FlushIfDue(now);
  // Rests end on a grid of the period, so the loop keeps its pace however
  // late the kernel wakes it; after a pause (a key, a command) the grid
  // starts afresh.
  const uint64_t period = uint64_t{microseconds} * 1000u;
  if (restEndNs + period <= now || restEndNs > now + period) restEndNs = now;
  restEndNs += period;
  uint64_t rest = restEndNs > now ? restEndNs - now : 0;
  if (decoder.Pending() && EscapeWaitLeft(now) < rest) rest = EscapeWaitLeft(now);
  if (inputEnded) {
    SleepNs(rest);
  } else if (WaitForInput(rest)) {
    ReadInput(platform::posix::clock::MonotonicNanos());
  }
  now = platform::posix::clock::MonotonicNanos();
  lastLookNs = now;
  ExpireEscapeIfDue(now);
  return decoder.HasKey();
}

bool KeyPressedOrStatusChange(uint16_t milliseconds) {
  const StatusEdges* edges = platform::posix::ports::Active().edges;
  const int edgeFd = edges != nullptr ? edges->fd() : -1;
  if (edgeFd < 0 || inputEnded) return KeyPressed();
  if (decoder.HasKey()) return true;
  if (edges->waiting()) return KeyPressed();  // the status read is due now
  platform::posix::term::Flush();
  uint64_t now = platform::posix::clock::MonotonicNanos();
  uint64_t timeout = uint64_t{milliseconds} * 1000000u;
  if (decoder.Pending() && EscapeWaitLeft(now) < timeout) timeout = EscapeWaitLeft(now);
  if (WaitForInput(timeout, edgeFd)) ReadInput(platform::posix::clock::MonotonicNanos());
  now = platform::posix::clock::MonotonicNanos();
  lastLookNs = now;
  ExpireEscapeIfDue(now);
  return decoder.HasKey();
}

bool KeyPressedWithin(uint16_t milliseconds) {
  return WaitForKeyUntil(platform::posix::clock::MonotonicNanos() + uint64_t{milliseconds} * 1000000u);
}

void WaitUntilKeyPressed() { WaitForKeyUntil(kForever); }

uint8_t ReadKey() {
  WaitForKeyUntil(kForever);
  return decoder.Pop();
}

}  // namespace platform
