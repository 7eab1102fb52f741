/*
 * Turns lines of text into changes on the simulated bench, read from a FIFO or passed straight to
 * Command. Poll reads what is there without waiting, Take gathers the bytes into a line and
 * CarryOut gives the finished line to Command, which splits it into words and acts on the
 * receiver, the devices or the open status. An unfinished line stays in the shared buffer from one
 * poll to the next. A freeze is only noted by Command; the sleep happens when HangIfFrozen is next
 * called.
 */
#include "bench/control.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Four chunks of this size make 1024 bytes the most that one poll takes in.
constexpr size_t kReadChunk = 256;
constexpr int kChunksPerPoll = 4;  // bounds one poll's work; the rest waits a millisecond
// Limits freeze as well as strike. In microseconds it is 60,000,000, which still fits the 32-bit
// product in StrikeCommand.
constexpr uint32_t kLongestStrikeMs = 60000;

int fifo = -1;
uint64_t lastPollMicros = 0;
// Lets the first poll through at once; a clock that starts near zero would otherwise look as if
// the interval had not yet passed.
bool polledOnce = false;
char line[kMaxLineLength + 1];
size_t lineLength = 0;
bool lineTooLong = false;
uint32_t freezeMs = 0;

void SleepMs(uint32_t ms) {
  timespec hang{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // An interrupted nanosleep writes the time left back into `hang`, so a signal neither shortens
  // the hang nor starts it over.
  while (nanosleep(&hang, &hang) != 0 && errno == EINTR) {
  }
}

void (*hangFor)(uint32_t ms) = SleepMs;

void Report(const char* text) { fprintf(stderr, "LPT_BENCH control: %s\n", text); }

// An overlong line is dropped whole, since its first 127 characters might form a valid but
// different command. A carriage return before the line end is removed first, so CRLF text works.
void CarryOut() {
  line[lineLength] = '\0';
  if (lineLength > 0 && line[lineLength - 1] == '\r') line[--lineLength] = '\0';
  char message[160];
  if (lineTooLong) {
    Report("line longer than 127 characters ignored");
  } else if (!Command(line, message, sizeof message)) {
    Report(message);
  }
  lineLength = 0;
  lineTooLong = false;
}

// The 127th character still fits; the 128th sets the flag, and the rest is swallowed up to the
// next line end. One byte of the buffer stays free for the terminator.
void Take(char c) {
  if (c == '\n') {
    CarryOut();
  } else if (lineLength < kMaxLineLength) {
    line[lineLength++] = c;
  } else {
    lineTooLong = true;
  }
}

}  // namespace

bool Open(const char* path, char* message, size_t messageSize) {
  Close();
  // Without O_NONBLOCK, opening a FIFO for reading would wait until some writer opened it.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because later library calls may change errno.
    const int error = errno;
    snprintf(message, messageSize, "LPT_BENCH: control=%s: %s%s", path, strerror(error),
             error == ENOENT ? " (make it with mkfifo)" : "");
    return false;
  }
  struct stat info{};
  // Checks the descriptor rather than the path, so the test is about the very file that was
  // opened.
  if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
    close(fd);
    snprintf(message, messageSize, "LPT_BENCH: control=%s is not a FIFO (make one with mkfifo)", path);
    return false;
  }
  fifo = fd;
  // The first poll of a new FIFO is not held back, and a partial line left from an earlier one is
  // not joined to its first command.
  polledOnce = false;
  lineLength = 0;
  lineTooLong = false;
  return true;
}

void Close() {
  if (fifo >= 0) close(fifo);
  fifo = -1;
  // A freeze still pending goes too, so it cannot hang an access after a Reset.
  freezeMs = 0;
}

void Poll(uint64_t nowMicros) {
  if (fifo < 0) return;
  if (polledOnce && nowMicros - lastPollMicros < kPollIntervalMicros) return;
  polledOnce = true;
  lastPollMicros = nowMicros;
  char chunk[kReadChunk];
  for (int i = 0; i < kChunksPerPoll; ++i) {
    const ssize_t got = read(fifo, chunk, sizeof chunk);
    // Zero bytes mean that no writer has the FIFO open, so a partial line is complete as it
    // stands. With a writer present but silent, read returns -1 and the partial line waits for its
    // rest.
    if (got == 0 && lineLength > 0) CarryOut();  // the writer left without a line end
    if (got <= 0) return;                         // no writer, or nothing yet
    for (ssize_t k = 0; k < got; ++k) Take(chunk[k]);
  }
}

void HangIfFrozen() {
  if (freezeMs == 0) return;
  const uint32_t ms = freezeMs;
  // Cleared before the sleep, so one freeze delays one access.
  freezeMs = 0;
  hangFor(ms);
}

namespace {
void Freeze(uint32_t ms) { freezeMs = ms; }
}  // namespace

}  // namespace bench::control

namespace bench {

void SetHangFunction(void (*hang)(uint32_t ms)) { control::hangFor = hang != nullptr ? hang : control::SleepMs; }

}  // namespace bench

namespace bench {
namespace {

// One more than the longest command needs, so a command with a single extra word still gets its
// own usage message.
constexpr size_t kMaxWords = 4;

// The words point into the caller's line and are not terminated, so they need their lengths and
// must not outlive that line.
struct Words {
  const char* word[kMaxWords] = {};
  size_t length[kMaxWords] = {};
  size_t count = 0;
  bool tooMany = false;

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
  // A bare `0x` keeps its prefix and is then refused at the x. In `0x7F` the digits start at index
  // 2 and give 7 * 16 + 15 = 127.
  if (base == 16 && words.length[i] > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) from = 2;
  // Eight digits at most keep the sum within 32 bits in either base: FFFFFFFF just fits.
  if (words.length[i] == from || words.length[i] - from > 8) return false;
  number = 0;
  for (size_t k = from; k < words.length[i]; ++k) {
    const char c = word[k];
    // 99 is above both bases, so a character that is no digit fails the test below.
    uint32_t digit = 99;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    if (digit >= static_cast<uint32_t>(base)) return false;
    number = number * static_cast<uint32_t>(base) + digit;
  }
  return number <= highest;
}

// Always returns false, so a caller can report and fail in one statement.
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
  receiver::Strike(platform::HostMicros(), static_cast<uint8_t>(strength), ms * 1000);
  return true;
}

bool DeviceCommand(const Words& w, const char* line, char* message, size_t size) {
  uint32_t select = 0;
  uint32_t byte = 0;
  // Lets 14 through so that the next test can refuse it with a message of its own.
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

// The plug is checked before the arguments: strike, error and device need the board, status needs
// an empty port, and freeze works with any plug. Each argument is checked before anything is
// changed.
bool Command(const char* line, char* message, size_t messageSize) {
  const Words w = SplitWords(line);
  // Tested before the word limit, so a comment may have any number of words.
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
    control::Freeze(ms);
    return true;
  }
  return Refuse(message, messageSize, line, "unknown command (strike, error, device, status, freeze)");
}

}  // namespace bench
