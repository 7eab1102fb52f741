// DOS text files on Linux. "c:\" is the directory of LPT_DRIVE_C (default:
// the home directory); folders are never created. A file is in the file
// system when FileClose returns 0; its sync to the medium (and its folder's,
// for a file that was created) is handed to the syncer, and a sync that
// failed is the error of the next create or open (the runtime stop names it
// "sync").
//
// errno to DOS error number, by step:
//
//   errno                    open (create, append)       write   sync (fsync, close)
//   ENOENT                   3; 2 on append when the     -       -
//                            folder is there
//   ENOTDIR, ENAMETOOLONG,   3                           -       -
//   ELOOP
//   EACCES, EPERM, EROFS,    5                           5       5
//   EISDIR, ETXTBSY, EEXIST
//   EMFILE, ENFILE           4                           4       4
//   EBADF                    6                           6       6
//   ENOSPC, EDQUOT, EFBIG    101                         101     101
//   EIO                      5                           101     101
//   anything else            5                           101     101
//   EINTR                    tried again                 again   fsync again, close done
//   EINVAL, EROFS on fsync   -                           -       0 (nothing to sync)
//
// A short write is carried on until all is written or an error comes; a
// write that takes nothing is 101. A mapped path that is refused (another
// drive, "..", no directory for drive C:) is 3; more than 16 open files 4; a
// handle this module did not give out 6.
#include "platform/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/plaintext.h"
#include "platform/posix/programend.h"
#include "platform/posix/settings.h"
#include "platform/posix/syncer.h"
#include "platform/posix/textfiles.h"
#include "platform/posix/utf8.h"
#include "platform/program.h"

namespace platform::posix::files {
namespace {

using platform::FileHandle;
using platform::kDosAccessDenied;
using platform::kDosDiskFull;
using platform::kDosFileNotFound;
using platform::kDosInvalidHandle;
using platform::kDosOk;
using platform::kDosPathNotFound;
using platform::kDosTooManyFiles;

constexpr int kMaxOpenFiles = 16;
constexpr FileHandle kFirstHandle = 5;  // after DOS's five standard handles

struct OpenFile {
  int fd = -1;
  bool created = false;
  char path[kMaxPathLength] = {};
};

OpenFile openFiles[kMaxOpenFiles];
char lastPath[kMaxPathLength] = {};
bool syncFailureTold = false;
WriteFunction writeFunction = nullptr;
// A DOS folder placed in a directory of its own (stormlog --folder DIR).
char placedDosFolder[kMaxPathLength] = {};
uint16_t placedDosLength = 0;
char placedDirectory[kMaxPathLength] = {};

bool SameLetterIgnoringCase(uint8_t a, uint8_t b) {
  if (a >= 'A' && a <= 'Z') a = static_cast<uint8_t>(a - 'A' + 'a');
  if (b >= 'A' && b <= 'Z') b = static_cast<uint8_t>(b - 'A' + 'a');
  return a == b || ((a == '\\' || a == '/') && (b == '\\' || b == '/'));
}

// Where `dosPath` lies in the placed folder: the index after the folder's
// name (at its '\\' or the end), else 0.
uint16_t InPlacedFolder(lpt::TextView dosPath) {
  if (placedDosLength == 0 || dosPath.length < placedDosLength) return 0;
  for (uint16_t i = 0; i < placedDosLength; ++i) {
    if (!SameLetterIgnoringCase(dosPath[i], static_cast<uint8_t>(placedDosFolder[i]))) return 0;
  }
  if (dosPath.length > placedDosLength && dosPath[placedDosLength] != '\\' && dosPath[placedDosLength] != '/') return 0;
  return placedDosLength;
}

// Paths here are at most kMaxPathLength - 1 long (MapDosPath sees to it).
void CopyPath(char (&to)[kMaxPathLength], const char* from) {
  const size_t length = strnlen(from, kMaxPathLength - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

void Remember(const char* path) { CopyPath(lastPath, path); }


// Maps the path and remembers it: the Linux path, or the DOS path as given
// when it cannot be mapped.
uint16_t MapAndRemember(lpt::TextView dosPath, char* mapped) {
  const uint16_t error = MapDosPath(dosPath, DriveCDirectory(), mapped, kMaxPathLength);
  if (error == kDosOk) {
    Remember(mapped);
  } else {
    size_t length = 0;
    lastPath[0] = '\0';
    platform::posix::utf8::AppendCp437(dosPath, true, lastPath, sizeof lastPath, length);
  }
  return error;
}

bool IsNameCharacter(uint8_t c) {
  if (platform::plaintext::IsControlByte(c)) return false;
  return std::strchr(":*?\"<>|", c) == nullptr;
}

OpenFile* FileOf(FileHandle handle) {
  const int index = handle - kFirstHandle;
  if (index < 0 || index >= kMaxOpenFiles || openFiles[index].fd < 0) return nullptr;
  return &openFiles[index];
}

int FreeSlot() {
  for (int i = 0; i < kMaxOpenFiles; ++i) {
    if (openFiles[i].fd < 0) return i;
  }
  return -1;
}

bool FolderExists(const char* path) {
  char folder[kMaxPathLength];
  FolderOf(path, folder);
  struct stat info {};
  return stat(folder, &info) == 0 && S_ISDIR(info.st_mode);
}

uint16_t Open(lpt::TextView dosPath, int flags, bool append, FileHandle& handle) {
  handle = -1;
  const uint16_t failedSync = TakeFailedSync();
  if (failedSync != kDosOk) return failedSync;
  char mapped[kMaxPathLength];
  const uint16_t error = MapAndRemember(dosPath, mapped);
  if (error != kDosOk) return error;
  const int slot = FreeSlot();
  if (slot < 0) return kDosTooManyFiles;
  int fd;
  do {
    fd = open(mapped, flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT && append && FolderExists(mapped)) return kDosFileNotFound;
    return DosErrorOf(errno, Step::kOpen);
  }
  OpenFile& file = openFiles[slot];
  file.fd = fd;
  file.created = !append;
  CopyPath(file.path, mapped);
  handle = static_cast<FileHandle>(kFirstHandle + slot);
  return kDosOk;
}

uint16_t WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = writeFunction != nullptr ? writeFunction(fd, bytes, count) : write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return DosErrorOf(errno, Step::kWrite);
    }
    if (written == 0) return kDosDiskFull;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return kDosOk;
}

}  // namespace

const char* DriveCDirectory() {
  const char* drive = std::getenv("LPT_DRIVE_C");
  if (drive != nullptr && *drive != '\0') return drive;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  return nullptr;
}

uint16_t MapDosPath(lpt::TextView dosPath, const char* driveC, char* out, size_t outSize) {
  if (outSize == 0) return kDosPathNotFound;
  out[0] = '\0';
  uint16_t start = 3;
  const uint16_t placed = InPlacedFolder(dosPath);
  if (placed != 0) {
    driveC = placedDirectory;
    start = static_cast<uint16_t>(placed + 1);
  }
  if (driveC == nullptr || *driveC == '\0') return kDosPathNotFound;
  if (dosPath.length < 3 || (dosPath[0] != 'c' && dosPath[0] != 'C') || dosPath[1] != ':' ||
      (dosPath[2] != '\\' && dosPath[2] != '/')) {
    return kDosPathNotFound;
  }
  size_t length = std::strlen(driveC);
  while (length > 1 && driveC[length - 1] == '/') --length;
  if (length + 1 > outSize) return kDosPathNotFound;
  std::memcpy(out, driveC, length);
  out[length] = '\0';

  int names = placed != 0 ? 1 : 0;  // the placed folder is a directory of its own
  while (start <= dosPath.length) {
    uint16_t end = start;
    while (end < dosPath.length && dosPath[end] != '\\' && dosPath[end] != '/') ++end;
    const uint16_t nameLength = static_cast<uint16_t>(end - start);
    const lpt::TextView name(dosPath.chars + start, nameLength);
    if (nameLength == 0 || name == "..") {
      out[0] = '\0';
      return kDosPathNotFound;
    }
    if (!(name == ".")) {
      if (length == 0 || out[length - 1] != '/') {
        if (!platform::posix::utf8::AppendCodePoint('/', out, outSize, length)) break;
      }
      for (uint16_t i = 0; i < nameLength; ++i) {
        if (!IsNameCharacter(name[i])) {
          out[0] = '\0';
          return kDosPathNotFound;
        }
        if (!platform::posix::utf8::AppendCodePoint(lpt::UnicodeFromCp437(name[i]), out, outSize, length)) {
          out[0] = '\0';
          return kDosPathNotFound;
        }
      }
      ++names;
    }
    start = static_cast<uint16_t>(end + 1);
  }
  if (names == 0) {
    out[0] = '\0';
    return kDosPathNotFound;
  }
  return kDosOk;
}

uint16_t DosErrorOf(int errorNumber, Step step) {
  switch (errorNumber) {
    case 0: return kDosOk;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return step == Step::kOpen ? kDosPathNotFound : kDosAccessDenied;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST: return kDosAccessDenied;
    case EMFILE:
    case ENFILE: return kDosTooManyFiles;
    case EBADF: return kDosInvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDosDiskFull;
    default: return step == Step::kOpen ? kDosAccessDenied : kDosDiskFull;
  }
}

const char* LastPath() { return lastPath; }

uint16_t TakeFailedSync() {
  char path[kMaxPathLength];
  const uint16_t error = platform::posix::syncer::TakeFailure(path);
  if (error != kDosOk) {
    Remember(path);
    syncFailureTold = true;
  }
  return error;
}

bool SyncFailureTold() { return syncFailureTold; }

void StopOnFailedSync() {
  platform::posix::syncer::Finish();
  const uint16_t error = TakeFailedSync();
  if (error != kDosOk) platform::RuntimeStop(error, "sync");
}

void SetLastPath(const char* path) { Remember(path); }

namespace {

constexpr const char* kHomeFolders[] = {"/home", "/root", "/run/user"};

bool UnderHome(const char* path) {
  for (const char* top : kHomeFolders) {
    const size_t length = std::strlen(top);
    if (std::strncmp(path, top, length) == 0 && (path[length] == '/' || path[length] == '\0')) return true;
  }
  return false;
}

// Run by systemd (which gives every unit's process INVOCATION_ID), a folder
// the program may not reach or write is the unit's sandbox more often than
// the folder's mode: the settings of the unit to change, or nullptr. A
// folder both read-only to the unit and not the unit user's is told both at
// once (the kernel names only the mode).
const char* UnitFix(const char* real, const char* path, int error, char* fix, size_t fixSize) {
  if (std::getenv("INVOCATION_ID") == nullptr) return nullptr;
  const char* unit = platform::posix::settings::ProgramName();
  struct statvfs mount {};
  const bool readOnly = error == EROFS || (statvfs(real, &mount) == 0 && (mount.f_flag & ST_RDONLY) != 0);
  const bool notTheUsers = error == EACCES || error == EPERM;
  if (UnderHome(real)) {
    std::snprintf(fix, fixSize, "the unit hides /home (ProtectHome=): override it (sudo systemctl edit %s) with "
                  "ProtectHome=tmpfs, BindPaths=%s and User= the folder's owner", unit, path);
  } else if (readOnly && notTheUsers) {
    std::snprintf(fix, fixSize, "the unit may write only its own folders, and its user (a user of its own, in group "
                  "lp) not this one: override it (sudo systemctl edit %s) with ReadWritePaths=%s, and chgrp lp and "
                  "chmod 2775 the folder (or User= its owner)", unit, path);
  } else if (readOnly) {
    std::snprintf(fix, fixSize, "the unit may write only its own folders: override it (sudo systemctl edit %s) "
                  "with ReadWritePaths=%s", unit, path);
  } else if (notTheUsers) {
    std::snprintf(fix, fixSize, "the unit's user (a user of its own, in group lp) may not write it: chgrp lp and "
                  "chmod 2775 the folder, or override the unit (sudo systemctl edit %s) with User= its owner", unit);
  } else {
    return nullptr;
  }
  return fix;
}

}  // namespace

uint16_t CheckFolder(lpt::TextView dosFolder, char* message, size_t messageSize) {
  char mapped[kMaxPathLength];
  const char* driveC = DriveCDirectory();
  if (driveC == nullptr && !FolderPlaced()) {
    std::snprintf(message, messageSize, "no directory stands for drive C: (LPT_DRIVE_C and HOME are not set); "
                  "set LPT_DRIVE_C");
    return kDosPathNotFound;
  }
  char shown[kMaxPathLength];
  size_t length = 0;
  if (MapDosPath(dosFolder, driveC, mapped, sizeof mapped) != kDosOk) {
    platform::posix::utf8::AppendCp437(dosFolder, true, shown, sizeof shown, length);
    std::snprintf(message, messageSize, "the folder %s cannot be reached under LPT_DRIVE_C", shown);
    return kDosPathNotFound;
  }
  // The path comes from the environment: no control byte of it reaches the terminal.
  platform::plaintext::AppendPlain(mapped, shown, sizeof shown, length);
  const char* name = std::strrchr(shown, '/');
  name = name != nullptr ? name + 1 : shown;
  struct stat info {};
  // With --folder the folder is named directly, else through drive C:.
  const char* other = FolderPlaced() ? "name another with --folder" : "set LPT_DRIVE_C to another directory";
  char fix[kMaxPathLength + 200];
  if (stat(mapped, &info) != 0 && (errno == EACCES || errno == EPERM)) {
    const int error = errno;
    const char* unitFix = UnitFix(mapped, shown, error, fix, sizeof fix);
    std::snprintf(message, messageSize, "the folder %s may not be reached (%s): %s%s", shown, std::strerror(error),
                  unitFix != nullptr ? unitFix : "allow it, or ", unitFix != nullptr ? "" : other);
    return kDosAccessDenied;
  }
  if (!S_ISDIR(info.st_mode)) {
    if (FolderPlaced()) {
      std::snprintf(message, messageSize, "the folder %s does not exist: create it (mkdir), or %s", shown, other);
    } else {
      std::snprintf(message, messageSize, "the folder %s does not exist: create it (mkdir), or set LPT_DRIVE_C to "
                    "the directory that holds %s", shown, name);
    }
    return kDosPathNotFound;
  }
  // For the ids the program runs with (root is given up before this).
  if (faccessat(AT_FDCWD, mapped, W_OK | X_OK, AT_EACCESS) != 0) {
    const int error = errno;
    const char* unitFix = UnitFix(mapped, shown, error, fix, sizeof fix);
    std::snprintf(message, messageSize, "the folder %s may not be written (%s): %s%s", shown, std::strerror(error),
                  unitFix != nullptr ? unitFix : "allow it (chmod u+w), or ", unitFix != nullptr ? "" : other);
    return kDosAccessDenied;
  }
  return kDosOk;
}

void SetWriteFunction(WriteFunction write) { writeFunction = write; }

bool PlaceFolder(lpt::TextView dosFolder, const char* directory) {
  const size_t length = directory != nullptr ? std::strlen(directory) : 0;
  if (length == 0) {
    placedDosLength = 0;
    return directory == nullptr;
  }
  if (length >= kMaxPathLength || dosFolder.length >= kMaxPathLength) return false;
  std::memcpy(placedDirectory, directory, length + 1);
  std::memcpy(placedDosFolder, dosFolder.chars, dosFolder.length);
  placedDosLength = dosFolder.length;
  return true;
}

bool FolderPlaced() { return placedDosLength != 0; }

namespace {
const char* requiredFolderDirectory = nullptr;
}  // namespace

void PlaceRequiredFolder(const char* directory) { requiredFolderDirectory = directory; }

void FolderOf(const char* path, char (&folder)[kMaxPathLength]) {
  CopyPath(folder, path);
  char* slash = std::strrchr(folder, '/');
  if (slash == nullptr) {
    std::strcpy(folder, ".");
  } else if (slash == folder) {
    slash[1] = '\0';
  } else {
    *slash = '\0';
  }
}

}  // namespace platform::posix::files

namespace platform {

using platform::posix::files::FileOf;

bool FileExists(lpt::TextView path) {
  char mapped[platform::posix::files::kMaxPathLength];
  if (platform::posix::files::MapDosPath(path, platform::posix::files::DriveCDirectory(), mapped, sizeof mapped) != kDosOk) {
    return false;
  }
  struct stat info {};
  return stat(mapped, &info) == 0 && !S_ISDIR(info.st_mode);
}

uint16_t FileCreate(lpt::TextView path, FileHandle& handle) {
  return platform::posix::files::Open(path, O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC | O_NOCTTY, false, handle);
}

uint16_t FileOpenAppend(lpt::TextView path, FileHandle& handle) {
  return platform::posix::files::Open(path, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY, true, handle);
}

uint16_t FileWriteLine(FileHandle handle, lpt::TextView text) {
  platform::posix::files::OpenFile* file = FileOf(handle);
  if (file == nullptr) return kDosInvalidHandle;
  platform::posix::files::Remember(file->path);
  // The line and its end in one write (a text has at most 255 characters).
  char line[lpt::kMaxTextLength + 2];
  std::memcpy(line, text.chars, text.length);
  line[text.length] = '\r';
  line[text.length + 1] = '\n';
  const off_t end = lseek(file->fd, 0, SEEK_END);
  const uint16_t error = platform::posix::files::WriteAll(file->fd, line, text.length + 2u);
  // A disk that fills in the middle of a line must not leave half of it
  // behind for the next line to be appended to.
  if (error != kDosOk && end >= 0 && ftruncate(file->fd, end) != 0) {
    // Nothing more can be done: the error already goes to the caller.
  }
  return error;
}

uint16_t FileClose(FileHandle handle) {
  platform::posix::files::OpenFile* file = FileOf(handle);
  if (file == nullptr) return kDosInvalidHandle;
  platform::posix::files::Remember(file->path);
  const int fd = file->fd;
  file->fd = -1;  // the handle is gone whatever the result
  // Written is in the file for every reader now; the medium may take its
  // time, off the poll path.
  platform::posix::syncer::HandOver(fd, file->path, file->created);
  return kDosOk;
}

uint16_t FileDelete(lpt::TextView path) {
  char mapped[platform::posix::files::kMaxPathLength];
  const uint16_t error = platform::posix::files::MapDosPath(path, platform::posix::files::DriveCDirectory(), mapped, sizeof mapped);
  if (error != kDosOk) return error;
  platform::posix::files::Remember(mapped);
  if (unlink(mapped) == 0) return kDosOk;
  return errno == ENOENT ? kDosFileNotFound : platform::posix::files::DosErrorOf(errno, platform::posix::files::Step::kOpen);
}

void RequireFolder(lpt::TextView dosFolder) {
  char message[2 * platform::posix::files::kMaxPathLength + 512];
  if (platform::posix::files::requiredFolderDirectory != nullptr &&
      !platform::posix::files::PlaceFolder(dosFolder, platform::posix::files::requiredFolderDirectory)) {
    std::snprintf(message, sizeof message, "%s: the folder's name is too long",
                  platform::posix::settings::ProgramName());
    platform::posix::program::End(kDosPathNotFound, message);
  }
  const uint16_t error = platform::posix::files::CheckFolder(dosFolder, message, sizeof message);
  if (error == kDosOk) return;
  char line[sizeof message + 64];
  std::snprintf(line, sizeof line, "%s: %s", platform::posix::settings::ProgramName(), message);
  platform::posix::program::End(error, line);
}

}  // namespace platform
