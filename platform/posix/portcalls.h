// The system calls behind real port access, in one table, so the tests can
// stand in for the kernel and watch which calls are made in which order.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace platform::posix::ports::calls {

struct Table {
  int (*open)(const char* path, int flags);
  int (*close)(int fd);
  int (*ioctl)(int fd, unsigned long request, void* argument);
  int (*ioperm)(unsigned long from, unsigned long count, int on);
  uint8_t (*inb)(uint16_t port);
  void (*outb)(uint16_t port, uint8_t value);
  uid_t (*getuid)();
  uid_t (*geteuid)();
  gid_t (*getgid)();
  // The supplementary groups of user `uid` (none for an unknown user), then gid.
  int (*setgroupsOf)(uid_t uid, gid_t gid);
  int (*setresgid)(gid_t real, gid_t effective, gid_t saved);
  int (*setresuid)(uid_t real, uid_t effective, uid_t saved);
};

// The table in use: the system's, unless a test put its own in place.
const Table& Use();

// For tests: `table` stays in use until Restore.
void Replace(const Table& table);
void Restore();

}  // namespace platform::posix::ports::calls
