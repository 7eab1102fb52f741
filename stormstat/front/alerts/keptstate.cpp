/*
 * Keeps the alert state and strike time last told in a small text file, one for each pair of day
 * folder and station. KeptStatePath names the file inside the folder from AlertStateFolder, and
 * reading and writing take that path along with the same day folder. The folder's canonical name
 * goes into the hash of the file name and into the file itself, so that a read notices when two
 * folders share a hash. A write fills a temporary file and renames it, so a reader finds either
 * the old content or the new.
 */
#include "stormstat/front/alerts/keptstate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "stormstat/front/alerts/stablehash.h"
#include "stormstat/lib/sources.h"

namespace stormstat {
namespace {

constexpr size_t kLongestStateFile = 8192;
constexpr const char* kStateFolderName = "stormstat";

// The folder as the one name it has, so that "days" and "./days/" share
// their file.
std::string CanonicalFolder(const std::string& folder) {
  // realpath allocates the result, which is ours to free. A folder it cannot resolve, such as one
  // that does not exist, keeps the name as given.
  char* real = realpath(folder.c_str(), nullptr);
  if (real == nullptr) return folder;
  std::string name = real;
  free(real);
  return name;
}

// Makes each leading part in turn: for "/a/b/c" that is "/a", "/a/b" and "/a/b/c". The search
// starts at 1 so that a leading slash yields no empty name. Parts already there are left with the
// mode they have.
bool MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// Compares with the names AlertStateName gives, which WriteKeptState writes; a changed name makes
// the files kept so far unreadable.
bool ParseState(const std::string& word, AlertState& state) {
  for (const AlertState candidate : {AlertState::Quiet, AlertState::Storm, AlertState::AllClear}) {
    if (word == AlertStateName(candidate)) {
      state = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string AlertStateFolder() {
  const char* systemd = getenv("STATE_DIRECTORY");
  // Relative values are passed over, here and below. systemd may list several folders, and the
  // first is taken: "/var/lib/a:/var/lib/b" gives "/var/lib/a".
  if (systemd != nullptr && systemd[0] == '/') {
    const std::string all = systemd;
    return all.substr(0, all.find(':'));
  }
  const char* xdg = getenv("XDG_STATE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/" + kStateFolderName;
  const char* home = getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/" + kStateFolderName;
  return "";
}

std::string KeptStatePath(const std::string& stateFolder, const std::string& folder, const std::string& station) {
  if (stateFolder.empty()) return "";
  char name[32];
  // The newline keeps the two parts distinct: without it, folder "/a" with station "bc" would hash
  // like "/ab" with "c".
  std::snprintf(name, sizeof name, "alert-%08x.state", StableHash(CanonicalFolder(folder) + "\n" + station));
  return stateFolder + "/" + name;
}

bool ReadKeptState(const std::string& path, const std::string& folder, AlertTold& told, std::string& error) {
  error.clear();
  // With O_NONBLOCK, opening a named pipe at this path does not wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    // No file is the usual case at a first start, so it is no error.
    if (errno != ENOENT) error = path + ": " + ErrorText(errno);
    return false;
  }
  char buffer[kLongestStateFile];
  size_t got = 0;
  for (;;) {
    const ssize_t part = read(fd, buffer + got, sizeof buffer - got);
    if (part < 0 && errno == EINTR) continue;
    if (part <= 0) break;
    got += static_cast<size_t>(part);
    if (got == sizeof buffer) break;
  }
  close(fd);
  // folder PATH / state WORD / last_strike MS, one a line.
  const std::string text(buffer, got);
  std::string keptFolder, word;
  long long lastStrike = -1;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    const size_t space = line.find(' ');
    // Only the first space divides, so a folder name with spaces comes back whole. Lines with
    // other keys are ignored.
    const std::string key = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "folder") keptFolder = value;
    if (key == "state") word = value;
    if (key == "last_strike") {
      char* stop = nullptr;
      lastStrike = std::strtoll(value.c_str(), &stop, 10);
      // An empty value, "12x" and "-5" all become -1, refused below; 0 is valid and stands for no
      // strike told.
      if (value.empty() || *stop != '\0' || lastStrike < 0) lastStrike = -1;
    }
  }
  AlertTold read;
  if (keptFolder != CanonicalFolder(folder)) return false;  // another folder's, by a rare chance
  if (!ParseState(word, read.state) || lastStrike < 0) {
    error = path + ": not a state this program wrote; taken as nothing told";
    return false;
  }
  read.lastStrike = lastStrike;
  told = read;
  return true;
}

bool WriteKeptState(const std::string& path, const std::string& folder, const AlertTold& told, std::string& error) {
  // `path` is one from KeptStatePath. Its empty result fails here with an error, since mkdir
  // refuses an empty name.
  const std::string stateFolder = path.substr(0, path.rfind('/'));
  if (!MakeFolders(stateFolder)) {
    error = stateFolder + ": " + ErrorText(errno);
    return false;
  }
  const std::string text = "folder " + CanonicalFolder(folder) + "\nstate " + std::string(AlertStateName(told.state)) +
                           "\nlast_strike " + std::to_string(told.lastStrike) + "\n";
  // In the same folder, because rename works only within one file system; the pid keeps two
  // processes from writing one temporary file.
  const std::string temporary = path + ".new" + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = temporary + ": " + ErrorText(errno);
    return false;
  }
  // The fsync comes before the rename, or a power cut could leave the new name on a file whose
  // content never reached the disk.
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  // Saved at once, as close may change errno.
  const int writeError = errno;
  if (close(fd) != 0 || !written) {
    error = temporary + ": " + ErrorText(written ? errno : writeError);
    unlink(temporary.c_str());
    return false;
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    error = path + ": " + ErrorText(errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace stormstat
