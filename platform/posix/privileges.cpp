#include "platform/posix/privileges.h"

#include <pwd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/portcalls.h"

namespace platform::posix::ports::privileges {
namespace {

constexpr uid_t kRoot = 0;
constexpr uid_t kNobodyFallback = 65534;

// A decimal id that is not root.
bool ParseId(const char* text, unsigned long& id) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  id = strtoul(text, &end, 10);
  return errno == 0 && *end == '\0' && id != kRoot && id < 0xFFFFFFFFul;
}

Start ReadStart() {
  const calls::Table& sys = calls::Use();
  Start start;
  start.realUid = sys.getuid();
  start.realGid = sys.getgid();
  start.sudoUid = getenv("SUDO_UID");
  start.sudoGid = getenv("SUDO_GID");
  const char* drive = getenv("LPT_DRIVE_C");
  if (drive == nullptr || *drive == '\0') drive = getenv("HOME");
  struct stat info{};
  if (drive != nullptr && stat(drive, &info) == 0) {
    start.driveOwnerKnown = true;
    start.driveOwner = {info.st_uid, info.st_gid};
  }
  start.nobody = {kNobodyFallback, kNobodyFallback};
  if (const passwd* nobody = getpwnam("nobody")) start.nobody = {nobody->pw_uid, nobody->pw_gid};
  return start;
}

}  // namespace

bool ChooseIdentity(const Start& start, Identity& chosen) {
  unsigned long uid = 0;
  unsigned long gid = 0;
  // SUDO_* count only when root started us: a user could set them for a setuid binary.
  if (start.realUid == kRoot && ParseId(start.sudoUid, uid)) {
    if (!ParseId(start.sudoGid, gid)) gid = start.nobody.gid;
    chosen = {static_cast<uid_t>(uid), static_cast<gid_t>(gid)};
    return true;
  }
  if (start.realUid != kRoot) {
    chosen = {start.realUid, start.realGid};
    return true;
  }
  if (start.driveOwnerKnown && start.driveOwner.uid != kRoot) {
    chosen = start.driveOwner;
    return true;
  }
  chosen = start.nobody;
  return false;
}

bool DropRoot(WithoutUser withoutUser, const char* access, const char* fix, const Failure& failure) {
  const calls::Table& sys = calls::Use();
  if (sys.geteuid() != kRoot && sys.getuid() != kRoot) return true;
  Identity target;
  if (!ChooseIdentity(ReadStart(), target) && withoutUser == WithoutUser::kStayRoot) return true;
  // Groups first: once the user id has changed they can no longer be set.
  errno = EPERM;  // what is left to say when the calls succeed and root stays
  if (sys.setgroupsOf(target.uid, target.gid) != 0 || sys.setresgid(target.gid, target.gid, target.gid) != 0 ||
      sys.setresuid(target.uid, target.uid, target.uid) != 0 || sys.geteuid() == kRoot || sys.getuid() == kRoot) {
    const int error = errno;
    return failure.Report(kExitAccessFailed, "%s: cannot give up root (to user %u): %s: %s", access,
                          static_cast<unsigned>(target.uid), strerror(error), fix);
  }
  return true;
}

}  // namespace platform::posix::ports::privileges
