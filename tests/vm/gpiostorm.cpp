// A storm on the GPIO simulator's Error line for the logger in the emulated
// PC: COUNT pulses, each HIGH_US high, LOW_US apart, made by the line's
// pull, on a clock of absolute deadlines so the helper's own lateness does
// not slow the storm. Each edge is waited for in /proc/interrupts (the
// interrupt of the consumer named CONSUMER): the simulator merges pull
// writes that come faster than its irq work into one edge, which would be
// the helper's fault, not the logger's. Prints the pulses made, the time
// they took and how many pulses came late.
//
// usage: vm_gpiostorm PULL_FILE CONSUMER COUNT HIGH_US LOW_US
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long kEdgeWaitLimitMs = 2000;

uint64_t NowNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

void SleepUntil(uint64_t nanos) {
  const timespec at{static_cast<time_t>(nanos / 1000000000u), static_cast<long>(nanos % 1000000000u)};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
}

// The count of the interrupt whose line ends with the consumer's name, -1
// when there is none.
long EdgeInterrupts(const char* consumer) {
  FILE* file = std::fopen("/proc/interrupts", "r");
  if (file == nullptr) return -1;
  char line[512];
  long count = -1;
  const size_t length = std::strlen(consumer);
  while (std::fgets(line, sizeof line, file) != nullptr) {
    size_t end = std::strlen(line);
    while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == ' ')) --end;
    if (end <= length || line[end - length - 1] != ' ' || std::strncmp(line + end - length, consumer, length) != 0) {
      continue;
    }
    const char* colon = std::strchr(line, ':');
    if (colon != nullptr) count = std::strtol(colon + 1, nullptr, 10);
  }
  std::fclose(file);
  return count;
}

bool Edge(int fd, const char* level, const char* consumer) {
  const long before = EdgeInterrupts(consumer);
  if (pwrite(fd, level, std::strlen(level), 0) <= 0) return false;
  const uint64_t limit = NowNanos() + kEdgeWaitLimitMs * 1000000u;
  while (EdgeInterrupts(consumer) <= before) {
    if (NowNanos() > limit) return false;
    usleep(50);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s PULL_FILE CONSUMER COUNT HIGH_US LOW_US\n", argv[0]);
    return 2;
  }
  const int fd = open(argv[1], O_WRONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  const char* consumer = argv[2];
  const long count = std::atol(argv[3]);
  const uint64_t high = static_cast<uint64_t>(std::atol(argv[4])) * 1000u;
  const uint64_t low = static_cast<uint64_t>(std::atol(argv[5])) * 1000u;
  const uint64_t start = NowNanos();
  uint64_t due = start;
  long made = 0;
  long late = 0;  // pulses that began more than a low phase after their moment
  for (; made < count; ++made) {
    if (NowNanos() > due + low) late++;
    if (!Edge(fd, "pull-up", consumer)) break;
    SleepUntil(due += high);
    if (!Edge(fd, "pull-down", consumer)) break;
    SleepUntil(due += low);
  }
  const long ms = static_cast<long>((NowNanos() - start) / 1000000u);
  std::printf("pulses %ld in %ld ms, %ld late\n", made, ms, late);
  return made == count ? 0 : 1;
}
