// A storm on the GPIO simulator's Error line for the logger in the emulated
// PC: COUNT pulses, each HIGH_US high, LOW_US apart, made by the line's
// pull, on a clock of absolute deadlines so the test's own lateness does not
// stretch the storm. Prints the pulses made and the time they took.
//
// usage: vm_gpiostorm PULL_FILE COUNT HIGH_US LOW_US
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Advance(timespec& at, long micros) {
  at.tv_nsec += micros * 1000;
  at.tv_sec += at.tv_nsec / 1000000000;
  at.tv_nsec %= 1000000000;
}

bool Pull(int fd, const char* level) { return pwrite(fd, level, std::strlen(level), 0) > 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s PULL_FILE COUNT HIGH_US LOW_US\n", argv[0]);
    return 2;
  }
  const int fd = open(argv[1], O_WRONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  const long count = std::atol(argv[2]);
  const long high = std::atol(argv[3]);
  const long low = std::atol(argv[4]);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  timespec at = start;
  long made = 0;
  for (; made < count; ++made) {
    if (!Pull(fd, "pull-up")) break;
    Advance(at, high);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    if (!Pull(fd, "pull-down")) break;
    Advance(at, low);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
  }
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  const long ms = (end.tv_sec - start.tv_sec) * 1000 + (end.tv_nsec - start.tv_nsec) / 1000000;
  std::printf("pulses %ld in %ld ms\n", made, ms);
  return made == count ? 0 : 1;
}
