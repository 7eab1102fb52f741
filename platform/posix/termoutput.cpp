#include "platform/posix/termoutput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform::posix::termout {
namespace {

FILE* drawFile = nullptr;  // ncurses writes here
int drawFd = -1;
int terminalFd = -1;
int sendFd = -1;
bool ownDescriptor = false;  // sendFd was opened here, not borrowed
int savedFlags = 0;
volatile bool flagsChanged = false;
std::string pending;
size_t sent = 0;  // of pending

// A descriptor of our own on the terminal: O_NONBLOCK on it leaves the
// shell's descriptor, shared with us since the fork, as it was.
int OpenOwnDescriptor(int fd) {
  if (!isatty(fd)) return -1;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
}

void Forget() {
  pending.clear();
  sent = 0;
}

}  // namespace

FILE* Open(int fd, char* message, size_t messageSize) {
  Close();
  drawFd = memfd_create("lpt-screen", MFD_CLOEXEC);
  if (drawFd >= 0) drawFile = fdopen(drawFd, "w");
  if (drawFile == nullptr) {
    if (drawFd >= 0) close(drawFd);
    drawFd = -1;
    std::snprintf(message, messageSize, "no memory file for the screen: %s", std::strerror(errno));
    return nullptr;
  }
  terminalFd = fd;
  sendFd = OpenOwnDescriptor(fd);
  ownDescriptor = sendFd >= 0;
  if (!ownDescriptor) {
    // A pipe or a file: its flags are changed for the run and given back.
    sendFd = fd;
    savedFlags = fcntl(fd, F_GETFL);
    if (savedFlags >= 0 && (savedFlags & O_NONBLOCK) == 0) {
      flagsChanged = fcntl(fd, F_SETFL, savedFlags | O_NONBLOCK) == 0;
    }
  }
  Forget();
  return drawFile;
}

void Collect() {
  if (drawFile == nullptr) return;
  std::fflush(drawFile);
  const off_t end = lseek(drawFd, 0, SEEK_CUR);
  if (end <= 0) return;
  const size_t before = pending.size();
  pending.resize(before + static_cast<size_t>(end));
  const ssize_t got = pread(drawFd, &pending[before], static_cast<size_t>(end), 0);
  pending.resize(before + (got > 0 ? static_cast<size_t>(got) : 0));
  if (ftruncate(drawFd, 0) != 0) {
    // The file keeps its bytes; the offset going back is what counts.
  }
  lseek(drawFd, 0, SEEK_SET);
}

void Append(const char* bytes, size_t length) {
  Collect();  // behind what ncurses drew before
  pending.append(bytes, length);
}

bool Send() {
  Collect();
  if (sent < pending.size() && sendFd >= 0) {
    const ssize_t written = write(sendFd, pending.data() + sent, pending.size() - sent);
    if (written > 0) {
      sent += static_cast<size_t>(written);
    } else if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      Forget();  // the terminal is gone; nothing will ever take these bytes
    }
  }
  if (sent < pending.size()) return false;
  Forget();
  return true;
}

bool Behind() { return sent < pending.size(); }

int BehindFd() { return Behind() ? sendFd : -1; }

void SendAll(int timeoutMs) {
  int left = timeoutMs;
  constexpr int kStepMs = 50;
  while (!Send() && left > 0) {
    pollfd writable{sendFd, POLLOUT, 0};
    poll(&writable, 1, kStepMs);
    left -= kStepMs;
  }
}

void Close() {
  RestoreFlagsNow();
  if (ownDescriptor && sendFd >= 0) close(sendFd);
  sendFd = -1;
  ownDescriptor = false;
  if (drawFile != nullptr) std::fclose(drawFile);
  drawFile = nullptr;
  drawFd = -1;
  Forget();
}

void WriteNow(const char* bytes, size_t length) {
  if (sendFd < 0) return;
  const ssize_t written = write(sendFd, bytes, length);
  (void)written;  // nothing more can be done from a signal handler
}

void RestoreFlagsNow() {
  if (!flagsChanged) return;
  flagsChanged = false;
  fcntl(terminalFd, F_SETFL, savedFlags);
}

}  // namespace platform::posix::termout
