// Giving up root once direct port access is granted: the I/O permission
// bits survive the change of user, so nothing else needs root.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "platform/posix/portfailure.h"

namespace platform::posix::ports::privileges {

struct Identity {
  uid_t uid = 0;
  gid_t gid = 0;
};

// What the program was started with and what it could become.
struct Start {
  uid_t realUid = 0;
  gid_t realGid = 0;
  const char* sudoUid = nullptr;  // SUDO_UID, SUDO_GID as sudo left them
  const char* sudoGid = nullptr;
  bool driveOwnerKnown = false;   // the owner of the folder that is drive C:
  Identity driveOwner;
  Identity nobody;
};

// The user to run as: the one sudo was called by; the caller of a setuid
// binary; when root logged in itself, the owner of drive C:'s folder, so the
// logs stay writable. False when none of them is a user: `chosen` is then
// nobody.
bool ChooseIdentity(const Start& start, Identity& chosen);

// What to do as root when there is no user to become.
enum class WithoutUser : uint8_t { kBecomeNobody, kStayRoot };

// Drops root when the program runs with it; false (with the message) when
// root could not be given up, in which case the program must not go on.
// `access` names the way to the ports and `fix` what the user can do, for
// that message.
bool DropRoot(WithoutUser withoutUser, const char* access, const char* fix, const Failure& failure);

}  // namespace platform::posix::ports::privileges
