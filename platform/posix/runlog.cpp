// The run log on Linux: stormlog.runs in the folder of the day files, one
// record a line (stormlog(1) gives the format), each appended and closed
// before the program goes on, its sync handed to the syncer as a day-file
// line's is (the records of the end are synced on the spot).
//
// The stamps are taken from the PC clock the day files are stamped with
// (the bench's simulated one where it runs), with the UTC offset the time
// zone's rules give that local time, so a reader can set the two side by
// side. A signal may end the run at any moment: what its handler needs
// (path, port words, the last stamp seen) lies ready in fixed buffers.
#include "platform/runlog.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/clock.h"
#include "platform/hosttime.h"
#include "platform/posix/clock.h"
#include "platform/posix/ports.h"
#include "platform/posix/runlog.h"
#include "platform/posix/syncer.h"
#include "platform/posix/textfiles.h"
#include "platform/program.h"
#include "platform/textfile.h"

namespace platform::posix::runlog {
namespace {

constexpr const char kFileName[] = "stormlog.runs";
constexpr uint64_t kMicrosPerSecond = 1000000;
constexpr uint64_t kHourMicros = 3600 * kMicrosPerSecond;
constexpr size_t kMaxRecord = 160;

// The local time and its offset at a moment of the monotonic clock.
struct Stamp {
  int64_t localSeconds = 0;
  int32_t offsetSeconds = 0;
  uint64_t atMicros = 0;
};

char path[files::kMaxPathLength] = {};
char portWords[32] = {};  // "LPT1 378h"
volatile sig_atomic_t recording = 0;
Stamp lastSeen;
uint64_t lastRecordMicros = 0;
uint64_t runningEveryMicros = kHourMicros;
// The clock is read at most this often: a pass is a few port accesses.
uint64_t lookEveryMicros = kMicrosPerSecond;

int64_t LocalSeconds(const platform::CalendarDate& date, const platform::TimeOfDay& time) {
  return DaysFromCivil(date.year, date.month, date.day) * 86400 + (time.hour * 60 + time.minute) * 60 + time.second;
}

// The broken-down local time mktime reads, summer time as `summer` says
// (-1: the zone decides).
tm BrokenDown(const platform::CalendarDate& date, const platform::TimeOfDay& time, int summer) {
  tm local{};
  local.tm_year = date.year - 1900;
  local.tm_mon = date.month - 1;
  local.tm_mday = date.day;
  local.tm_hour = time.hour;
  local.tm_min = time.minute;
  local.tm_sec = time.second;
  local.tm_isdst = summer;
  return local;
}

// The moment a local time stands for with summer time off (0) or on (1):
// false when the zone's rules give no such reading.
bool ReadingOf(const platform::CalendarDate& date, const platform::TimeOfDay& time, int summer, time_t& at) {
  tm local = BrokenDown(date, time, summer);
  at = mktime(&local);
  return at != static_cast<time_t>(-1) && local.tm_isdst == summer && local.tm_hour == time.hour &&
         local.tm_min == time.minute && local.tm_mday == date.day;
}

// A clock that knows no summer time (the bench's PC, as a DOS PC's) reads
// a local time the spring change skips, and the hour the autumn change
// repeats once: its reading is taken as the moment it stands for (a
// skipped time as the hour skipped later, a repeated one in the pass that
// does not go back before `notBefore`) and stamped as that moment's local
// time with its offset, so no stamp names a time that does not exist and
// an end never comes before its start.
void StampOfLocal(const platform::CalendarDate& date, const platform::TimeOfDay& time, int64_t notBefore,
                  Stamp& stamp) {
  time_t readings[2];
  int count = 0;
  for (const int summer : {1, 0}) {
    time_t at = 0;
    if (ReadingOf(date, time, summer, at)) readings[count++] = at;
  }
  time_t at = 0;
  if (count == 0) {
    // Skipped: the offset before the change, which mktime then carries on.
    tm local = BrokenDown(date, time, -1);
    at = mktime(&local);
  } else {
    if (count == 2 && readings[1] < readings[0]) std::swap(readings[0], readings[1]);
    at = count == 2 && readings[0] < notBefore ? readings[1] : readings[0];
  }
  tm local{};
  if (at == static_cast<time_t>(-1) || localtime_r(&at, &local) == nullptr) {
    stamp.localSeconds = LocalSeconds(date, time);
    stamp.offsetSeconds = 0;
    return;
  }
  stamp.localSeconds = static_cast<int64_t>(at) + local.tm_gmtoff;
  stamp.offsetSeconds = static_cast<int32_t>(local.tm_gmtoff);
}

Stamp ReadStamp() {
  Stamp stamp;
  stamp.atMicros = platform::HostMicros();
  if (!platform::posix::clock::ReadsHost()) {
    // The simulated PC's clock: date and time read so that midnight between
    // them cannot give yesterday's date with today's time.
    platform::CalendarDate date = platform::ReadDate();
    platform::TimeOfDay time = platform::ReadTime();
    const platform::CalendarDate again = platform::ReadDate();
    if (again.day != date.day) {
      date = again;
      time = platform::ReadTime();
    }
    const int64_t lastTrue = lastSeen.atMicros != 0 ? lastSeen.localSeconds - lastSeen.offsetSeconds : INT64_MIN;
    StampOfLocal(date, time, lastTrue, stamp);
    return stamp;
  }
  // The host's clock: one reading gives the time and the offset in force,
  // right in the hour that repeats at the end of summer time too.
  const platform::pcclock::Reading now = platform::HostLocalTimeWithOffset(stamp.offsetSeconds);
  stamp.localSeconds = LocalSeconds(now.date, now.time);
  return stamp;
}

size_t Append(char* out, size_t size, size_t length, const char* text) {
  while (*text != '\0' && length + 1 < size) out[length++] = *text++;
  out[length] = '\0';
  return length;
}

// stamp, word, port words, reason: one line with its LF.
size_t BuildRecord(const Stamp& stamp, const char* word, const char* reason, char (&line)[kMaxRecord]) {
  size_t length = FormatStamp(stamp.localSeconds, stamp.offsetSeconds, line, sizeof line);
  length = Append(line, sizeof line, length, " ");
  length = Append(line, sizeof line, length, word);
  length = Append(line, sizeof line, length, " ");
  length = Append(line, sizeof line, length, portWords);
  if (reason != nullptr && reason[0] != '\0') {
    length = Append(line, sizeof line, length, " ");
    length = Append(line, sizeof line, length, reason);
  }
  return Append(line, sizeof line, length, "\n");
}

// Only system calls, so that a signal handler may write too. The DOS error
// number of the failed step, 0 when the line is in the file; a line that did
// not fit whole is taken off again. `syncLater`: the sync goes to the syncer
// (the poll must not wait for it), else it is made here (the run is ending).
uint16_t WriteRecord(const char* line, size_t length, bool syncLater = false) {
  int fd;
  do {
    fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return files::DosErrorOf(errno, files::Step::kOpen);
  const off_t end = lseek(fd, 0, SEEK_END);
  uint16_t error = platform::kDosOk;
  size_t done = 0;
  while (done < length) {
    const ssize_t written = write(fd, line + done, length - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = written < 0 ? files::DosErrorOf(errno, files::Step::kWrite) : platform::kDosDiskFull;
      break;
    }
    done += static_cast<size_t>(written);
  }
  if (error != platform::kDosOk && end >= 0 && ftruncate(fd, end) != 0) {
    // The error goes to the caller already.
  }
  if (error == platform::kDosOk && syncLater) {
    syncer::HandOver(fd, path, end == 0);
    return error;
  }
  while (error == platform::kDosOk && fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno != EINVAL && errno != EROFS) error = files::DosErrorOf(errno, files::Step::kClose);
    break;
  }
  if (close(fd) != 0 && errno != EINTR && error == platform::kDosOk) {
    error = files::DosErrorOf(errno, files::Step::kClose);
  }
  if (error == platform::kDosOk && end == 0) {
    // A new file's name is on the disk once its folder is synced.
    char folder[files::kMaxPathLength];
    std::memcpy(folder, path, sizeof folder);
    char* slash = std::strrchr(folder, '/');
    if (slash != nullptr) {
      *slash = '\0';
      const int dir = ::open(slash == folder ? "/" : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        fsync(dir);
        close(dir);
      }
    }
  }
  return error;
}

// A record the program waits for: a failure stops it as a day-file step's.
void WriteOrStop(const Stamp& stamp, const char* word, const char* reason, lpt::TextView step) {
  char line[kMaxRecord];
  const size_t length = BuildRecord(stamp, word, reason, line);
  // A sync that failed since the last file step is this step's failure.
  uint16_t error = files::TakeFailedSync();
  if (error != platform::kDosOk) platform::RuntimeStop(error, step);
  error = WriteRecord(line, length, true);
  lastSeen = stamp;
  lastRecordMicros = stamp.atMicros;
  if (error == platform::kDosOk) return;
  recording = 0;  // the stop must not try again what just failed
  files::SetLastPath(path);
  platform::RuntimeStop(error, step);
}

void AppendDecimal(char* out, size_t& length, uint64_t value, int width) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count < width) digits[count++] = '0';
  while (count > 0) out[length++] = digits[--count];
}

struct SignalWord {
  int number;
  const char* name;
};

constexpr SignalWord kSignalWords[] = {
    {SIGTERM, "TERM"}, {SIGINT, "INT"}, {SIGHUP, "HUP"}, {SIGQUIT, "QUIT"}, {SIGSEGV, "SEGV"},
    {SIGBUS, "BUS"},   {SIGFPE, "FPE"}, {SIGILL, "ILL"}, {SIGABRT, "ABRT"}, {SIGSYS, "SYS"},
    {SIGTRAP, "TRAP"}, {SIGXCPU, "XCPU"}, {SIGXFSZ, "XFSZ"},
};

}  // namespace

int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  // Counted from 1 March, so the leap day falls at the end of a year.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

size_t FormatStamp(int64_t localSeconds, int32_t offsetSeconds, char* out, size_t size) {
  constexpr size_t kLength = 25;  // 2026-12-25T19:03:47+01:00
  if (size < kLength + 1) return 0;
  int64_t days = localSeconds / 86400;
  int64_t seconds = localSeconds % 86400;
  if (seconds < 0) {
    seconds += 86400;
    --days;
  }
  // The inverse of DaysFromCivil.
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const unsigned day = static_cast<unsigned>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  const unsigned month = static_cast<unsigned>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  if (year < 0 || year > 9999) year = year < 0 ? 0 : 9999;

  size_t length = 0;
  AppendDecimal(out, length, static_cast<uint64_t>(year), 4);
  out[length++] = '-';
  AppendDecimal(out, length, month, 2);
  out[length++] = '-';
  AppendDecimal(out, length, day, 2);
  out[length++] = 'T';
  AppendDecimal(out, length, static_cast<uint64_t>(seconds / 3600), 2);
  out[length++] = ':';
  AppendDecimal(out, length, static_cast<uint64_t>(seconds / 60 % 60), 2);
  out[length++] = ':';
  AppendDecimal(out, length, static_cast<uint64_t>(seconds % 60), 2);
  out[length++] = offsetSeconds < 0 ? '-' : '+';
  const uint32_t offset = static_cast<uint32_t>(offsetSeconds < 0 ? -offsetSeconds : offsetSeconds);
  AppendDecimal(out, length, offset / 3600 % 100, 2);
  out[length++] = ':';
  AppendDecimal(out, length, offset / 60 % 60, 2);
  out[length] = '\0';
  return length;
}

void SetRunningInterval(uint64_t micros) {
  runningEveryMicros = micros;
  lookEveryMicros = micros < kMicrosPerSecond ? micros : kMicrosPerSecond;
}

bool Open() { return recording != 0; }

void End(const char* reason) {
  if (recording == 0) return;
  recording = 0;
  char line[kMaxRecord];
  const size_t length = BuildRecord(ReadStamp(), "end", reason, line);
  WriteRecord(line, length);
}

void EndFromSignal(int signalNumber) {
  if (recording == 0) return;
  recording = 0;
  Stamp stamp = lastSeen;
  const uint64_t now = platform::HostMicros();
  if (now > stamp.atMicros) stamp.localSeconds += static_cast<int64_t>((now - stamp.atMicros) / kMicrosPerSecond);
  char reason[16] = "signal ";
  Append(reason, sizeof reason, 7, SignalName(signalNumber));
  char line[kMaxRecord];
  const size_t length = BuildRecord(stamp, "end", reason, line);
  WriteRecord(line, length);
}

const char* SignalName(int signalNumber) {
  for (const SignalWord& word : kSignalWords) {
    if (word.number == signalNumber) return word.name;
  }
  return "other";
}

}  // namespace platform::posix::runlog

namespace platform {

void RunLogStart(lpt::TextView dosFolder, int16_t portNumber, uint16_t base) {
  using namespace platform::posix;
  // "c:\Zorodavi" + "\stormlog.runs", mapped as the day files' paths are.
  char dosPath[files::kMaxPathLength];
  size_t length = 0;
  for (uint16_t i = 0; i < dosFolder.length && length + 1 < sizeof dosPath; ++i) dosPath[length++] = static_cast<char>(dosFolder[i]);
  dosPath[length++] = '\\';
  for (const char* p = runlog::kFileName; *p != '\0' && length + 1 < sizeof dosPath; ++p) dosPath[length++] = *p;
  const uint16_t error = files::MapDosPath(lpt::TextView(dosPath, static_cast<uint16_t>(length)),
                                           files::DriveCDirectory(), runlog::path, sizeof runlog::path);
  if (error != kDosOk) {
    files::SetLastPath(dosPath);
    platform::RuntimeStop(error, "open run log");
  }
  const char* access = ports::Active().name != nullptr ? ports::Active().name : "unknown";
  std::snprintf(runlog::portWords, sizeof runlog::portWords, "LPT%d %Xh", portNumber, static_cast<unsigned>(base));
  runlog::recording = 1;
  runlog::WriteOrStop(runlog::ReadStamp(), "start", access, "write run log");
}

void RunLogPass() {
  using namespace platform::posix::runlog;
  if (recording == 0) return;
  const uint64_t now = platform::HostMicros();
  if (now - lastSeen.atMicros < lookEveryMicros) return;
  if (now - lastRecordMicros >= runningEveryMicros) {
    WriteOrStop(ReadStamp(), "running", nullptr, "write run log");
  } else {
    lastSeen = ReadStamp();
  }
}

void RunLogMissed(uint8_t count, lpt::TextView during) {
  using namespace platform::posix::runlog;
  if (recording == 0) return;
  char reason[48];
  size_t length = static_cast<size_t>(std::snprintf(reason, sizeof reason, "%u ", static_cast<unsigned>(count)));
  for (uint16_t i = 0; i < during.length && length + 1 < sizeof reason; ++i) reason[length++] = static_cast<char>(during[i]);
  reason[length] = '\0';
  WriteOrStop(ReadStamp(), "missed", reason, "write run log");
}

void RunLogEndByKey() {
  platform::posix::files::StopOnFailedSync();
  platform::posix::runlog::End("F10");
}

}  // namespace platform
