/*
 * Gathers the system calls of the port code in one table of function pointers, so that they can be
 * swapped as a whole. Callers go through Use(), which gives the real calls until Replace puts
 * another table in place and again after Restore.
 */
#include "platform/posix/portcalls.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace platform::posix::ports::calls {
namespace {

int SystemOpen(const char* path, int flags) { return ::open(path, flags); }

int SystemClose(int fd) { return ::close(fd); }

int SystemIoctl(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }

int SystemIoperm(unsigned long from, unsigned long count, int on) {
#ifdef SYS_ioperm
  return static_cast<int>(syscall(SYS_ioperm, from, count, on));
#else
  (void)from;
  (void)count;
  (void)on;
  // Fails the way the missing system call would, with -1 and errno set.
  errno = ENOSYS;
  return -1;
#endif
}

#if defined(__x86_64__) || defined(__i386__)
uint8_t SystemInb(uint16_t port) {
  uint8_t value;
  // The CPU faults on this unless the process was granted the port, for example by ioperm.
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void SystemOutb(uint16_t port, uint8_t value) { asm volatile("outb %0, %1" : : "a"(value), "Nd"(port)); }
#else
uint8_t SystemInb(uint16_t) { return 0xFF; }
void SystemOutb(uint16_t, uint8_t) {}
#endif

uid_t SystemGetuid() { return ::getuid(); }
uid_t SystemGeteuid() { return ::geteuid(); }
gid_t SystemGetgid() { return ::getgid(); }

// Changing groups needs privilege, so this has to come before the user id is given up.
int SystemSetgroupsOf(uid_t uid, gid_t gid) {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    // pw_name points into buffer, so it is used before the function returns.
    return initgroups(found->pw_name, gid);
  }
  // A user without a passwd entry keeps only gid as supplementary group.
  return setgroups(1, &gid);
}

int SystemSetresgid(gid_t real, gid_t effective, gid_t saved) { return ::setresgid(real, effective, saved); }
int SystemSetresuid(uid_t real, uid_t effective, uid_t saved) { return ::setresuid(real, effective, saved); }

// Filled by position: the order must match the members of Table.
const Table kSystem = {SystemOpen,   SystemClose,   SystemIoctl,     SystemIoperm,
                       SystemInb,    SystemOutb,    SystemGetuid,    SystemGeteuid,
                       SystemGetgid, SystemSetgroupsOf, SystemSetresgid, SystemSetresuid};

const Table* current = &kSystem;
Table replacement;

}  // namespace

const Table& Use() { return *current; }

void Replace(const Table& table) {
  // Copied, so the caller's table need not outlive the call.
  replacement = table;
  current = &replacement;
}

void Restore() { current = &kSystem; }

}  // namespace platform::posix::ports::calls
