// The keyboard on a terminal: the terminal's bytes, decoded into PC key
// codes, queued until the program reads them. The poll loops ask "key
// waiting?" on every pass, so the terminal is looked at only about once a
// millisecond and the answer comes from memory in between.
#include "platform/keyboard.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/keydecoder.h"
#include "platform/posix/keyinput.h"
#include "platform/posix/programend.h"
#include "platform/posix/terminal.h"

namespace {

constexpr uint64_t kLookIntervalNs = 1000000;  // 1 ms
// How long the rest of an escape sequence may take before a lone Esc counts
// as the Esc key: sequences come in one write, a person needs far longer.
constexpr uint64_t kEscapeWaitNs = 25000000;

int inputFd = 0;
posixkeys::KeyDecoder decoder;
uint64_t lastLookNs = 0;
uint64_t lastByteNs = 0;
bool inputEnded = false;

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
  for (ssize_t i = 0; i < count; ++i) decoder.Feed(bytes[i]);
  lastByteNs = nowNs;
  // Ctrl-C arrives as a byte only where the terminal's signal keys are off.
  if (decoder.TakeInterrupt()) raise(SIGINT);
  return true;
}

bool InputWaiting(int timeoutMs) {
  pollfd input{inputFd, POLLIN, 0};
  return poll(&input, 1, timeoutMs) > 0;
}

void ExpireEscapeIfDue(uint64_t nowNs) {
  if (decoder.Pending() && nowNs - lastByteNs >= kEscapeWaitNs) decoder.Expire();
}

void Look(uint64_t nowNs) {
  if (!inputEnded && InputWaiting(0)) ReadInput(nowNs);
  ExpireEscapeIfDue(nowNs);
}

}  // namespace

namespace posixkeys {

void SetInputFd(int fd) {
  inputFd = fd;
  inputEnded = false;
  decoder = KeyDecoder();
}

uint64_t CoarseNowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace posixkeys

namespace platform {

bool KeyPressed() {
  if (decoder.HasKey()) return true;
  const uint64_t now = posixkeys::CoarseNowNs();
  if (now - lastLookNs < kLookIntervalNs) return false;
  lastLookNs = now;
  Look(now);
  if (decoder.HasKey()) return true;
  // The program goes on polling: let the screen catch up now and then.
  posixterm::FlushIfDue(now);
  return false;
}

uint8_t ReadKey() {
  while (!decoder.HasKey()) {
    posixterm::Flush();
    if (inputEnded) {
      decoder.Expire();  // an Esc that came last is still a key
      if (decoder.HasKey()) break;
      posixprogram::EndOnInputEnded();
    }
    int timeoutMs = -1;
    if (decoder.Pending()) {
      const uint64_t waited = posixkeys::CoarseNowNs() - lastByteNs;
      timeoutMs = waited >= kEscapeWaitNs ? 0 : static_cast<int>((kEscapeWaitNs - waited) / 1000000) + 1;
    }
    // A signal (a resize) ends the wait early; the loop then draws again.
    const bool waiting = InputWaiting(timeoutMs);
    const uint64_t now = posixkeys::CoarseNowNs();
    if (waiting) ReadInput(now);
    ExpireEscapeIfDue(now);
  }
  return decoder.Pop();
}

}  // namespace platform
