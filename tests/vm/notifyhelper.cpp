// The service manager's end of the notify protocol, for the emulated PC
// (which has no systemd): a datagram socket at PATH that anybody may send
// to, each message printed as it comes, with the seconds since the start,
// until one says STOPPING=1 or SECONDS have passed.
//
//   vm_notifyhelper PATH SECONDS     prints "0.512 READY=1|STATUS=..."
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double Seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vm_notifyhelper PATH SECONDS\n");
    return 2;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::strlen(argv[1]) >= sizeof address.sun_path) return 2;
  std::strcpy(address.sun_path, argv[1]);
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  unlink(argv[1]);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || chmod(argv[1], 0666) != 0) {
    std::perror("vm_notifyhelper");
    return 1;
  }
  std::printf("listening\n");
  std::fflush(stdout);
  const double start = Seconds();
  const double end = start + std::atof(argv[2]);
  char message[4096];
  for (double now = start; now < end; now = Seconds()) {
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>((end - now) * 1000) + 1) <= 0) continue;
    const ssize_t got = recv(fd, message, sizeof message - 1, 0);
    if (got <= 0) continue;
    message[got] = '\0';
    for (char* c = message; *c != '\0'; ++c) {
      if (*c == '\n') *c = '|';
    }
    std::printf("%.3f %s\n", Seconds() - start, message);
    std::fflush(stdout);
    if (std::strstr(message, "STOPPING=1") != nullptr) break;
  }
  close(fd);
  unlink(argv[1]);
  return 0;
}
