/*
 * Bytes written to a FIFO become bench commands that run on the program's own thread. A reader
 * thread assembles lines, stamps each with its arrival time and puts it in a ring guarded by a
 * mutex; Poll, on the program's thread, takes lines out in order and hands them to Command.
 * Command splits a line into words, checks them against the current plug and then changes the
 * receiver, the devices, the open status or the pending freeze. Open must precede the reader's
 * work, and Close joins the thread before its descriptors go away.
 */
#include "bench/control.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "bench/bench.h"
#include "bench/board.h"
#include "bench/receiver.h"
#include "bench/state.h"
#include "platform/hosttime.h"

namespace bench::control {
namespace {

constexpr size_t kReadChunk = 256;
constexpr uint32_t kLongestStrikeMs = 60000;
// Lines that arrived and wait for the next register access; a writer far
// ahead of the program waits for room.
constexpr uint32_t kMaxArrived = 64;

// One queued line with the moment it was completed. An overlong line keeps its place in the queue
// with tooLong set, so it is reported in order rather than run in truncated form.
struct Arrived {
  uint64_t atMicros = 0;
  bool tooLong = false;
  char line[kMaxLineLength + 1] = {};
};

// The FIFO is read by a thread of its own, so that a command has the moment
// it came, not the moment of the next register access (which may be a rest
// or a dialog later). The thread only reads and stamps; the lines are
// carried out on the program's thread, at its next access.
char fifoPath[4096] = {};
int fifo = -1;
// Close writes a byte to end [1]; the reader polls end [0] beside the FIFO, so it can be woken
// while no writer is active.
int stopPipe[2] = {-1, -1};
pthread_t reader;
bool readerRunning = false;

// Guards the ring, firstArrived and stopping once the reader runs.
pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t roomCame = PTHREAD_COND_INITIALIZER;
Arrived arrived[kMaxArrived];
uint32_t firstArrived = 0;
// Changed only under the lock while the reader runs, but atomic so that Poll can test for an empty
// queue without taking it.
std::atomic<uint32_t> arrivedCount{0};
std::atomic<uint32_t> linesArrived{0};
bool stopping = false;

// The reader's line being put together.
char line[kMaxLineLength + 1];
size_t lineLength = 0;
bool lineTooLong = false;

// Together with commandStamped this belongs to the program's thread: CarryOut sets the pair and
// CommandMicros uses it up.
uint64_t commandMicros = 0;  // the moment of the command being carried out
bool commandStamped = false;
uint32_t freezeMs = 0;

void SleepMs(uint32_t ms) {
  timespec hang{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // A signal cuts nanosleep short and leaves the remaining time in hang, so the loop sleeps only
  // the rest.
  while (nanosleep(&hang, &hang) != 0 && errno == EINTR) {
  }
}

void (*hangFor)(uint32_t ms) = SleepMs;

void Report(const char* text) { fprintf(stderr, "LPT_BENCH control: %s\n", text); }

// On the reader's thread: the line is complete, stamped now.
void Queue() {
  // Taken before the wait for room: a line held up by a full ring still carries its arrival time,
  // not the time a slot came free.
  const uint64_t now = platform::HostMicros();
  pthread_mutex_lock(&lock);
  while (arrivedCount.load() == kMaxArrived && !stopping) pthread_cond_wait(&roomCame, &lock);
  if (!stopping) {
    // The next free slot, wrapping round: with firstArrived 62 and 5 lines waiting, 67 % 64 gives
    // slot 3.
    Arrived& slot = arrived[(firstArrived + arrivedCount.load()) % kMaxArrived];
    slot.atMicros = now;
    slot.tooLong = lineTooLong;
    std::memcpy(slot.line, line, lineLength);
    slot.line[lineLength] = '\0';
    arrivedCount.fetch_add(1);
    linesArrived.fetch_add(1);
  }
  pthread_mutex_unlock(&lock);
  lineLength = 0;
  lineTooLong = false;
}

void Take(char c) {
  if (c == '\n') {
    Queue();
  } else if (lineLength < kMaxLineLength) {
    line[lineLength++] = c;
  } else {
    // The excess characters are dropped up to the line end; the first 127 stay in the buffer, but
    // the flag keeps them from being run.
    lineTooLong = true;
  }
}

bool OpenFifo(char* message, size_t messageSize) {
  // With O_NONBLOCK the open succeeds at once even if no writer has the FIFO open; a blocking open
  // would hold up the program's start.
  const int fd = open(fifoPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    snprintf(message, messageSize, "LPT_BENCH: control=%s: %s%s", fifoPath, strerror(error),
             error == ENOENT ? " (make it with mkfifo)" : "");
    return false;
  }
  struct stat info{};
  if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
    close(fd);
    snprintf(message, messageSize, "LPT_BENCH: control=%s is not a FIFO (make one with mkfifo)", fifoPath);
    return false;
  }
  fifo = fd;
  return true;
}

void* ReadFifo(void*) {
  char chunk[kReadChunk];
  for (;;) {
    pollfd waits[2] = {{fifo, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return nullptr;
    }
    // Looked at before the FIFO, so pending input cannot delay a stop.
    if (waits[1].revents != 0) return nullptr;
    const ssize_t got = read(fifo, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got > 0) {
      // A read may end in the middle of a line; the unfinished part stays in line and lineLength
      // until later bytes complete it.
      for (ssize_t k = 0; k < got; ++k) Take(chunk[k]);
      continue;
    }
    // The writer left: what it left without a line end counts, and a FIFO
    // opened afresh waits quietly for the next writer.
    if (lineLength > 0 || lineTooLong) Queue();
    // On the old descriptor poll would go on reporting the hang-up, and this loop would spin until
    // another writer came.
    close(fifo);
    char message[160];
    if (!OpenFifo(message, sizeof message)) {
      Report(message);
      return nullptr;
    }
  }
}

void CarryOut(const Arrived& command) {
  char message[160];
  commandMicros = command.atMicros;
  commandStamped = true;
  if (command.tooLong) {
    Report("line longer than 127 characters ignored");
    commandStamped = false;
    return;
  }
  size_t length = strlen(command.line);
  char text[kMaxLineLength + 1];
  std::memcpy(text, command.line, length + 1);
  // Lets lines ending in CR LF through; otherwise the CR would count as part of the last word.
  if (length > 0 && text[length - 1] == '\r') text[--length] = '\0';
  if (!Command(text, message, sizeof message)) Report(message);
  // Commands such as device do not ask for the time, so a stamp left set here would wrongly date a
  // later strike made directly through Command.
  commandStamped = false;
}

}  // namespace

bool Open(const char* path, char* message, size_t messageSize) {
  Close();
  if (strlen(path) >= sizeof fifoPath) {
    snprintf(message, messageSize, "LPT_BENCH: control=: the path is too long");
    return false;
  }
  // Kept because the reader opens the FIFO again by path each time a writer leaves.
  strcpy(fifoPath, path);
  if (!OpenFifo(message, messageSize)) return false;
  // The queue state can be reset without the lock, as Close has joined any earlier reader and the
  // new one is not yet started.
  lineLength = 0;
  lineTooLong = false;
  firstArrived = 0;
  arrivedCount.store(0);
  linesArrived.store(0);
  stopping = false;
  if (pipe2(stopPipe, O_CLOEXEC) != 0) {
    snprintf(message, messageSize, "LPT_BENCH: control=%s: %s", path, strerror(errno));
    close(fifo);
    fifo = -1;
    return false;
  }
  // The program's signals are not the reader's to take.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  // A new thread inherits the mask of its creator, so signals are blocked around pthread_create
  // and the caller's mask is put back afterwards.
  pthread_sigmask(SIG_BLOCK, &all, &before);
  readerRunning = pthread_create(&reader, nullptr, ReadFifo, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!readerRunning) {
    snprintf(message, messageSize, "LPT_BENCH: control=%s: no thread to read it", path);
    Close();
    return false;
  }
  return true;
}

void Close() {
  if (readerRunning) {
    pthread_mutex_lock(&lock);
    // The reader can be waiting in two places: for room in Queue, which the flag and broadcast
    // end, or in poll, which the pipe byte ends. Both are needed for the join to return.
    stopping = true;
    pthread_cond_broadcast(&roomCame);
    pthread_mutex_unlock(&lock);
    const char stop = 's';
    if (write(stopPipe[1], &stop, 1) != 1) {
      // The pipe is new and empty: a write cannot fail here.
    }
    pthread_join(reader, nullptr);
    readerRunning = false;
  }
  for (int& end : stopPipe) {
    if (end >= 0) close(end);
    end = -1;
  }
  if (fifo >= 0) close(fifo);
  fifo = -1;
  // Lines still waiting are dropped, not carried out.
  arrivedCount.store(0);
  freezeMs = 0;
}

void Poll(uint64_t) {
  if (arrivedCount.load(std::memory_order_acquire) == 0) return;
  for (;;) {
    pthread_mutex_lock(&lock);
    if (arrivedCount.load() == 0) {
      pthread_mutex_unlock(&lock);
      return;
    }
    // Copied out so that the command runs without the lock and the reader may reuse the slot
    // meanwhile.
    const Arrived command = arrived[firstArrived];
    firstArrived = (firstArrived + 1) % kMaxArrived;
    arrivedCount.fetch_sub(1);
    pthread_cond_signal(&roomCame);
    pthread_mutex_unlock(&lock);
    CarryOut(command);
  }
}

uint32_t LinesArrived() { return linesArrived.load(); }

void HangIfFrozen() {
  if (freezeMs == 0) return;
  const uint32_t ms = freezeMs;
  // Cleared before the hang, so one freeze command holds up one access.
  freezeMs = 0;
  hangFor(ms);
}

namespace {
void Freeze(uint32_t ms) { freezeMs = ms; }
}  // namespace

uint64_t CommandMicros() {
  const bool stamped = commandStamped;
  commandStamped = false;
  return stamped ? commandMicros : platform::HostMicros();
}

}  // namespace bench::control

namespace bench {

void SetHangFunction(void (*hang)(uint32_t ms)) { control::hangFor = hang != nullptr ? hang : control::SleepMs; }

}  // namespace bench

namespace bench {
namespace {

constexpr size_t kMaxWords = 4;

struct Words {
  const char* word[kMaxWords] = {};
  size_t length[kMaxWords] = {};
  size_t count = 0;
  bool tooMany = false;

  // Words point into the line and are not terminated, so the length must match first: "err" does
  // not pass for "error".
  bool Is(size_t i, const char* text) const {
    return i < count && length[i] == strlen(text) && strncasecmp(word[i], text, length[i]) == 0;
  }
};

Words SplitWords(const char* line) {
  Words words;
  for (const char* c = line; *c != '\0';) {
    if (*c == ' ' || *c == '\t') {
      ++c;
      continue;
    }
    const char* begin = c;
    while (*c != '\0' && *c != ' ' && *c != '\t') ++c;
    if (words.count == kMaxWords) {
      words.tooMany = true;
      break;
    }
    words.word[words.count] = begin;
    words.length[words.count++] = static_cast<size_t>(c - begin);
  }
  return words;
}

// Hex numbers may carry a 0x prefix, as they are often copied from code.
bool ParseNumber(const Words& words, size_t i, int base, uint32_t highest, uint32_t& number) {
  if (i >= words.count) return false;
  const char* word = words.word[i];
  size_t from = 0;
  if (base == 16 && words.length[i] > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) from = 2;
  // At most eight digits, so the value fits 32 bits in either base: 99999999 or FFFFFFFF. "0x5A"
  // skips its prefix and gives 5 * 16 + 10 = 90.
  if (words.length[i] == from || words.length[i] - from > 8) return false;
  number = 0;
  for (size_t k = from; k < words.length[i]; ++k) {
    const char c = word[k];
    uint32_t digit = 99;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    if (digit >= static_cast<uint32_t>(base)) return false;
    number = number * static_cast<uint32_t>(base) + digit;
  }
  return number <= highest;
}

// Returns false so that callers can refuse and return in one statement; the quoted line is cut to
// 60 characters.
bool Refuse(char* message, size_t messageSize, const char* line, const char* why) {
  snprintf(message, messageSize, "'%.60s': %s", line, why);
  return false;
}

bool StrikeCommand(const Words& w, const char* line, char* message, size_t size) {
  uint32_t strength = 0;
  uint32_t ms = receiver::kDefaultStrikeMicros / 1000;
  if (w.count < 2 || w.count > 3 || !ParseNumber(w, 1, 10, receiver::kMaxCount, strength)) {
    return Refuse(message, size, line, "use strike STRENGTH [MS] with STRENGTH 0..127");
  }
  if (w.count == 3 && (!ParseNumber(w, 2, 10, control::kLongestStrikeMs, ms) || ms == 0)) {
    return Refuse(message, size, line, "MS must be 1..60000");
  }
  // "strike 42 5" arrives here as strength 42 for 5000 microseconds. The longest, 60000 ms,
  // becomes 60000000 and still fits 32 bits.
  receiver::Strike(control::CommandMicros(), static_cast<uint8_t>(strength), ms * 1000);
  return true;
}

bool DeviceCommand(const Words& w, const char* line, char* message, size_t size) {
  uint32_t select = 0;
  uint32_t byte = 0;
  if (w.count != 3 || !ParseNumber(w, 1, 10, board::kSelectLines - 1, select)) {
    return Refuse(message, size, line, "use device SEL BYTE with SEL 0..13 and BYTE hex, or none");
  }
  if (select == board::kReceiverLine) return Refuse(message, size, line, "select line 14 is the receiver's");
  if (w.Is(2, "none")) {
    board::RemoveDevice(static_cast<uint8_t>(select));
    return true;
  }
  if (!ParseNumber(w, 2, 16, 0xFF, byte)) return Refuse(message, size, line, "BYTE must be hex 00..FF");
  board::SetDevice(static_cast<uint8_t>(select), static_cast<uint8_t>(byte));
  return true;
}

}  // namespace

bool Command(const char* line, char* message, size_t messageSize) {
  const Words w = SplitWords(line);
  // Tested before tooMany, so a comment may have any number of words.
  if (w.count == 0 || w.word[0][0] == '#') return true;  // blank lines and comments
  if (w.tooMany) return Refuse(message, messageSize, line, "too many words");
  const settings::Plug plug = state::CurrentPlug();
  if (w.Is(0, "strike") || w.Is(0, "error") || w.Is(0, "device")) {
    if (plug != settings::Plug::kBoard) return Refuse(message, messageSize, line, "needs plug=board");
    if (w.Is(0, "strike")) return StrikeCommand(w, line, message, messageSize);
    if (w.Is(0, "device")) return DeviceCommand(w, line, message, messageSize);
    if (w.count == 2 && (w.Is(1, "high") || w.Is(1, "low"))) {
      receiver::HoldErrorHigh(w.Is(1, "high"));
      return true;
    }
    return Refuse(message, messageSize, line, "use error high or error low");
  }
  if (w.Is(0, "status")) {
    uint32_t status = 0;
    if (plug != settings::Plug::kNone) return Refuse(message, messageSize, line, "needs plug=none");
    if (w.count != 2 || !ParseNumber(w, 1, 16, 0xFF, status)) {
      return Refuse(message, messageSize, line, "use status BYTE with BYTE hex 00..FF");
    }
    state::SetOpenStatus(static_cast<uint8_t>(status));
    return true;
  }
  if (w.Is(0, "freeze")) {
    uint32_t ms = 0;
    if (w.count != 2 || !ParseNumber(w, 1, 10, control::kLongestStrikeMs, ms) || ms == 0) {
      return Refuse(message, messageSize, line, "use freeze MS with MS 1..60000");
    }
    // Only noted here. When the command came through Poll in a register access, that same access
    // hangs once the waiting lines are done; of several freezes in one batch the last counts.
    control::Freeze(ms);
    return true;
  }
  return Refuse(message, messageSize, line, "unknown command (strike, error, device, status, freeze)");
}

}  // namespace bench
