#include "platform/trace/vcd.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform::vcd {
namespace {

constexpr char kFirstCode = '!';
constexpr uint16_t kCodeRange = '~' - '!' + 1;  // the printable characters VCD allows
constexpr size_t kStampRoom = 24;                // "#" + 20 digits + "\n"
constexpr size_t kChangeRoom = 4;                // level, two-character code, "\n"

size_t Length(const char* text) { return std::strlen(text); }

// As much of `data` onto the file as it takes: the bytes written, fewer
// than `length` (and errno set) when a write fails.
size_t WriteSome(int fd, const char* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = write(fd, data + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool WriteAll(int fd, const char* data, size_t length) { return WriteSome(fd, data, length) == length; }

void Append(Writer& w, const char* text, size_t length) {
  if (w.used + length > kBufferSize) return;  // cannot happen: room is made before each group
  std::memcpy(w.buffer + w.used, text, length);
  w.used += length;
}

void Append(Writer& w, const char* text) { Append(w, text, Length(text)); }

void AppendNumber(Writer& w, uint64_t value) {
  char digits[21];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char text[21];
  for (size_t i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  Append(w, text, n);
}

void AppendLevel(Writer& w, int8_t level, uint16_t wire) {
  char line[kChangeRoom + 1];
  line[0] = level == kUnknown ? 'x' : (level != 0 ? '1' : '0');
  WireCode(wire, line + 1);
  const size_t length = Length(line);
  line[length] = '\n';
  Append(w, line, length + 1);
}

// The groups completed so far become what a signal handler may write.
void Commit(Writer& w) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  w.committed = w.used;
  w.committedStamp = w.lastStamp;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Where the last group that starts before `limit` begins in the buffer (a
// stamp line), 0 when none does.
size_t GroupStartBefore(const Writer& w, size_t limit) {
  for (size_t i = limit; i > 0; --i) {
    if (w.buffer[i - 1] == '\n' && i < limit && w.buffer[i] == '#') return i;
  }
  return 0;
}

bool EndsWith(int fd, off_t end, const char* reason) {
  static constexpr char kHead[] = "$comment the trace ends here: it could not be written on (";
  static constexpr char kTail[] = "); the program ran on $end\n";
  return ftruncate(fd, end) == 0 && lseek(fd, end, SEEK_SET) == end && WriteAll(fd, kHead, sizeof kHead - 1) &&
         WriteAll(fd, reason, Length(reason)) && WriteAll(fd, kTail, sizeof kTail - 1);
}

// A write failed after `wrote` bytes of the buffer: the file is cut back
// to a whole group, so that a reader meets no half record, with a comment
// that says why it ends. On a full disk the comment fits only where the cut
// frees a block, so earlier groups are tried too. Only calls that a signal
// handler may make.
void EndAtWriteError(Writer& w, size_t wrote, int error) {
  constexpr size_t kBlockBytes = 4096;
  constexpr int kTries = 4;
  w.writeError = error;
  w.ended = true;
  const char* reason = strerrordesc_np(error);
  size_t cut = GroupStartBefore(w, wrote);
  for (int attempt = 0; attempt < kTries && cut > 0; ++attempt) {
    if (EndsWith(w.fd, static_cast<off_t>(w.writtenBytes + cut), reason)) break;
    cut = GroupStartBefore(w, cut > kBlockBytes ? cut - kBlockBytes : 0);
  }
  if (cut == 0 && !EndsWith(w.fd, static_cast<off_t>(w.writtenBytes), reason)) {
    (void)!ftruncate(w.fd, static_cast<off_t>(w.writtenBytes));
  }
  w.used = w.committed = 0;
}

// Writes the completed part of the buffer; a failure ends the trace.
bool Flush(Writer& w) {
  if (w.fd < 0) return false;
  const size_t length = w.committed;
  errno = 0;
  const size_t wrote = WriteSome(w.fd, w.buffer, length);
  if (wrote < length) {
    // A write of 0 bytes sets no errno: a device that takes nothing.
    EndAtWriteError(w, wrote, errno != 0 ? errno : ENOSPC);
    return false;
  }
  w.writtenBytes += length;
  w.used -= length;
  if (w.used > 0) std::memmove(w.buffer, w.buffer + length, w.used);
  Commit(w);
  return true;
}

size_t GroupRoom(const Writer& w) { return kStampRoom + static_cast<size_t>(w.wires) * kChangeRoom; }

// The size limit is met at `nanos`: the group under way is dropped; a stamp
// of that moment gives the last changes a length to be seen by, and the
// comment says why the file ends.
void EndAtLimit(Writer& w, uint64_t nanos) {
  w.used = w.committed;
  w.lastStamp = w.committedStamp;
  if (w.definitionsEnded) {
    Append(w, "#");
    AppendNumber(w, nanos > w.lastStamp ? nanos : w.lastStamp + 1);
    Append(w, "\n");
  }
  Append(w, w.limitComment);
  Commit(w);
  w.limitReached = true;
  w.ended = true;
  Flush(w);
}

// Room is kept for the end that the limit writes.
bool WithinLimit(const Writer& w) {
  return w.writtenBytes + w.used + kStampRoom + Length(w.limitComment) <= w.limitBytes;
}

}  // namespace

void WireCode(uint16_t wire, char* code) {
  size_t n = 0;
  if (wire >= kCodeRange) code[n++] = static_cast<char>(kFirstCode + wire / kCodeRange - 1);
  code[n++] = static_cast<char>(kFirstCode + wire % kCodeRange);
  code[n] = '\0';
}

bool Create(Writer& w, const char* path, uint64_t limitBytes, const char* limitComment, int& error) {
  // Without O_NONBLOCK a FIFO nobody reads would hold the program at its
  // start; with it, it is refused. Writes then block as usual.
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd < 0) {
    error = errno;
    return false;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  w.fd = fd;
  w.limitBytes = limitBytes;
  w.limitComment = limitComment;
  w.writtenBytes = 0;
  w.used = w.committed = 0;
  w.wires = 0;
  w.definitionsEnded = w.ended = w.limitReached = w.groupStamped = w.anyStamp = false;
  w.writeError = 0;
  w.lastStamp = w.oldestUnwrittenNanos = 0;
  w.closing = 0;
  return true;
}

void Section(Writer& w, const char* keyword, const char* text) {
  if (w.definitionsEnded || w.used + Length(keyword) + Length(text) + 8 > kBufferSize) return;
  Append(w, "$");
  Append(w, keyword);
  Append(w, " ");
  Append(w, text);
  Append(w, " $end\n");
}

void BeginScope(Writer& w, const char* name) { Section(w, "scope module", name); }

void EndScope(Writer& w) {
  if (!w.definitionsEnded) Append(w, "$upscope $end\n");
}

uint16_t AddWire(Writer& w, const char* name, int8_t initialLevel) {
  if (w.definitionsEnded || w.wires >= kMaxWires || Length(name) > kMaxNameLength) return kMaxWires;
  const uint16_t wire = w.wires++;
  w.levels[wire] = initialLevel;
  char code[3];
  WireCode(wire, code);
  Append(w, "$var wire 1 ");
  Append(w, code);
  Append(w, " ");
  Append(w, name);
  Append(w, " $end\n");
  return wire;
}

void EndDefinitions(Writer& w) {
  if (w.definitionsEnded) return;
  Append(w, "$enddefinitions $end\n#0\n$dumpvars\n");
  for (uint16_t wire = 0; wire < w.wires; ++wire) AppendLevel(w, w.levels[wire], wire);
  Append(w, "$end\n");
  w.definitionsEnded = true;
  w.anyStamp = true;
  w.lastStamp = 0;
  if (!WithinLimit(w)) return EndAtLimit(w, 0);
  Commit(w);
  Flush(w);
}

void BeginChanges(Writer& w, uint64_t nanos) {
  w.groupStamped = false;
  w.groupNanos = nanos;
  if (w.ended || !w.definitionsEnded) return;
  if (kBufferSize - w.used < GroupRoom(w) + kStampRoom + Length(w.limitComment)) Flush(w);
}

void Change(Writer& w, uint16_t wire, bool level) {
  if (w.ended || !w.definitionsEnded || wire >= w.wires) return;
  const int8_t value = level ? 1 : 0;
  if (w.levels[wire] == value) return;
  if (!w.groupStamped) {
    const uint64_t stamp = (w.anyStamp && w.groupNanos <= w.lastStamp) ? w.lastStamp + 1 : w.groupNanos;
    if (w.used == 0) w.oldestUnwrittenNanos = stamp;
    Append(w, "#");
    AppendNumber(w, stamp);
    Append(w, "\n");
    w.lastStamp = stamp;
    w.anyStamp = true;
    w.groupStamped = true;
  }
  w.levels[wire] = value;
  AppendLevel(w, value, wire);
}

void EndChanges(Writer& w) {
  if (w.ended || !w.groupStamped) return;
  w.groupStamped = false;
  if (!WithinLimit(w)) return EndAtLimit(w, w.lastStamp);
  Commit(w);
}

void FlushIfOlder(Writer& w, uint64_t nowNanos, uint64_t maxAgeNanos) {
  if (w.ended || w.committed == 0 || nowNanos - w.oldestUnwrittenNanos < maxAgeNanos) return;
  Flush(w);
}

void Close(Writer& w, uint64_t nanos) {
  if (w.fd < 0 || w.closing != 0) return;
  w.closing = 1;
  w.used = w.committed;  // a group a signal interrupted is left out
  w.lastStamp = w.committedStamp;
  if (!w.ended && w.definitionsEnded && nanos > w.lastStamp) {
    Append(w, "#");
    AppendNumber(w, nanos);
    Append(w, "\n");
    if (!WithinLimit(w)) {
      EndAtLimit(w, nanos);
    } else {
      Commit(w);
    }
  }
  if (!w.ended || w.committed > 0) Flush(w);
  w.ended = true;
  close(w.fd);
  w.fd = -1;
}

}  // namespace platform::vcd
