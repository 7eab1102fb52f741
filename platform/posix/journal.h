// Priorities for lines that reach the journal through standard output or
// standard error, as a service's lines do: the "<N>" prefix systemd reads
// off a line. Given only where the stream is the journal's (JOURNAL_STREAM
// names it), so a terminal, a pipe or a file never sees one.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace platform::posix::journal {

enum class Priority : int { kError = 3, kWarning = 4, kNotice = 5, kInfo = 6 };

// True when `fd` is the stream systemd connected to the journal
// (JOURNAL_STREAM=DEVICE:INODE of that stream).
inline bool IsJournal(int fd) {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (stream == nullptr) return false;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  char rest = '\0';
  if (std::sscanf(stream, "%llu:%llu%c", &device, &inode, &rest) != 2) return false;
  struct stat info {};
  return fstat(fd, &info) == 0 && static_cast<unsigned long long>(info.st_dev) == device &&
         static_cast<unsigned long long>(info.st_ino) == inode;
}

// "<N>" before a line to `fd`, or "" where `fd` is no journal stream.
inline const char* Prefix(int fd, Priority priority) {
  static const char* const kPrefixes[] = {"<0>", "<1>", "<2>", "<3>", "<4>", "<5>", "<6>", "<7>"};
  return IsJournal(fd) ? kPrefixes[static_cast<int>(priority)] : "";
}

inline const char* Prefix(FILE* stream, Priority priority) { return Prefix(fileno(stream), priority); }

}  // namespace platform::posix::journal
