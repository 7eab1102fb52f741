// Wires for the GPIO simulator in the emulated PC: each OUT:IN pair makes
// the pull of simulated line IN follow the level the program drives on
// line OUT, as a loopback plug's wire would, until the helper is killed.
// The simulator tells no output change, so the helper looks every 200 us;
// the program under test gives the inputs time to follow (LPT_GPIO's
// settle).
//
// usage: vm_gpiowire SIM_CHIP_DIR OUT:IN...   (SIM_CHIP_DIR holds sim_gpioN/)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxWires = 17;
constexpr useconds_t kLookMicros = 200;

struct Wire {
  int valueFd = -1;
  int pullFd = -1;
  char level = '?';
};

int OpenAttribute(const char* dir, int line, const char* name, int flags) {
  char path[512];
  std::snprintf(path, sizeof path, "%s/sim_gpio%d/%s", dir, line, name);
  const int fd = open(path, flags);
  if (fd < 0) std::perror(path);
  return fd;
}

void Follow(Wire& wire) {
  char text[4] = {};
  if (pread(wire.valueFd, text, sizeof text - 1, 0) <= 0 || text[0] == wire.level) return;
  const char* pull = text[0] == '1' ? "pull-up" : "pull-down";
  if (pwrite(wire.pullFd, pull, std::strlen(pull), 0) > 0) wire.level = text[0];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SIM_CHIP_DIR OUT:IN...\n", argv[0]);
    return 2;
  }
  Wire wires[kMaxWires];
  int count = 0;
  for (int i = 2; i < argc && count < kMaxWires; ++i) {
    int out = -1;
    int in = -1;
    if (std::sscanf(argv[i], "%d:%d", &out, &in) != 2) {
      std::fprintf(stderr, "%s: not OUT:IN\n", argv[i]);
      return 2;
    }
    wires[count].valueFd = OpenAttribute(argv[1], out, "value", O_RDONLY);
    wires[count].pullFd = OpenAttribute(argv[1], in, "pull", O_WRONLY);
    if (wires[count].valueFd < 0 || wires[count].pullFd < 0) return 1;
    ++count;
  }
  std::printf("wired %d\n", count);
  std::fflush(stdout);
  for (;;) {
    for (int i = 0; i < count; ++i) Follow(wires[i]);
    usleep(kLookMicros);
  }
}
