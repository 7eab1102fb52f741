/*
 * Holds a DOS-like disk in memory: a file is a string under its upper-case path, and a handle is
 * an index into the list of opened paths. Create and open go through StartOpening and OpenHandle;
 * writes and closes find the path again through the handle. InjectedFailure makes a step fail when
 * a test asked for it, and lastPath keeps the name a step was working on even if that step fails.
 * ResetFiles brings back the empty disk with its start folder.
 */
#include "platform/fake/files.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/fake/hosttext.h"
#include "platform/fake/clock.h"
#include "platform/fake/machine.h"
#include "platform/textfile.h"

namespace platform::fake {
namespace {

const char kStartFolder[] = "C:\\ZORODAVI";

struct OpenFile {
  std::string path;
  bool open = false;
};

// Folders and files are keyed in upper case, so a lookup has to pass through Upper first. used
// counts the bytes of file data against space and has to follow each change in a file's size.
struct Disk {
  std::set<std::string> folders{kStartFolder};
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> fileNames;  // upper-case key -> name as created
  std::vector<OpenFile> handles;
  std::map<std::string, uint16_t> failNext;
  size_t space = SIZE_MAX;
  size_t used = 0;
  std::string lastPath;
};

Disk disk;
uint64_t closeMicros = 0;

std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// "C:\A\B.TXT" gives "C:\A". A path without a backslash gives an empty string, which fails the
// folder check unless a test added such a folder.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool FolderExists(const std::string& folder) { return disk.folders.count(Upper(folder)) != 0; }

// A failure serves once: it is erased when reported, so a retry of the same step goes through.
// Callers test the result directly, which relies on kDosOk being zero.
uint16_t InjectedFailure(const std::string& step) {
  const auto it = disk.failNext.find(step);
  if (it == disk.failNext.end()) return platform::kDosOk;
  const uint16_t error = it->second;
  disk.failNext.erase(it);
  return error;
}

bool ValidHandle(platform::FileHandle handle) {
  return handle >= 0 && static_cast<size_t>(handle) < disk.handles.size() &&
         disk.handles[static_cast<size_t>(handle)].open;
}

// The start of a step that opens a file by name: the name kept for a
// runtime stop's report line, a failure the test asked for, the folder.
uint16_t StartOpening(lpt::TextView path, const char* step, std::string& key) {
  disk.lastPath = Bytes(path);
  // Comes before the folder check, so the requested error wins even when the folder is missing.
  // key is set only on success.
  if (const uint16_t error = InjectedFailure(step)) return error;
  if (!FolderExists(FolderOf(disk.lastPath))) return platform::kDosPathNotFound;
  key = Upper(disk.lastPath);
  return platform::kDosOk;
}

uint16_t OpenHandle(const std::string& path, platform::FileHandle& handle) {
  // Slots are not reused: handles count up from 0, and a closed one stays invalid until
  // ResetFiles.
  disk.handles.push_back(OpenFile{path, true});
  handle = static_cast<platform::FileHandle>(disk.handles.size() - 1);
  return platform::kDosOk;
}

}  // namespace

void ResetFiles() {
  disk = Disk{};
  closeMicros = 0;
}

const std::string& LastFilePath() { return disk.lastPath; }

void AddFolder(const std::string& dosFolder) { disk.folders.insert(Upper(dosFolder)); }
void RemoveFolder(const std::string& dosFolder) { disk.folders.erase(Upper(dosFolder)); }
std::map<std::string, std::string> Files() {
  std::map<std::string, std::string> out;
  for (const auto& [key, content] : disk.files) out[disk.fileNames[key]] = content;
  return out;
}
std::string FileContent(const std::string& dosPath) {
  const auto it = disk.files.find(Upper(dosPath));
  return it == disk.files.end() ? std::string() : it->second;
}
void FailNextFileStep(const std::string& step, uint16_t dosError) { disk.failNext[step] = dosError; }
void SetDiskSpace(size_t bytes) { disk.space = bytes; }

void SetCloseMicros(uint64_t micros) { closeMicros = micros; }

}  // namespace platform::fake

namespace platform {

using platform::fake::disk;

bool FileExists(lpt::TextView path) { return disk.files.count(platform::fake::Upper(platform::fake::Bytes(path))) != 0; }

uint16_t FileCreate(lpt::TextView path, FileHandle& handle) {
  std::string key;
  if (const uint16_t error = platform::fake::StartOpening(path, "create", key)) return error;
  // The old content is given back before it is cleared: with 1000 bytes used, recreating a
  // 300-byte file leaves 700. For a new file the lookup adds an empty entry, and nothing is
  // subtracted.
  disk.used -= std::min(disk.used, disk.files[key].size());
  disk.files[key].clear();
  disk.fileNames[key] = disk.lastPath;
  return platform::fake::OpenHandle(key, handle);
}

uint16_t FileOpenAppend(lpt::TextView path, FileHandle& handle) {
  std::string key;
  if (const uint16_t error = platform::fake::StartOpening(path, "open", key)) return error;
  // Appending never creates a file. No position is kept either, as FileWriteLine adds to the end
  // of the string.
  if (disk.files.count(key) == 0) return kDosFileNotFound;
  return platform::fake::OpenHandle(key, handle);
}

uint16_t FileWriteLine(FileHandle handle, lpt::TextView text) {
  if (!platform::fake::ValidHandle(handle)) return kDosInvalidHandle;
  const std::string& key = disk.handles[static_cast<size_t>(handle)].path;
  disk.lastPath = disk.fileNames[key];
  if (const uint16_t error = platform::fake::InjectedFailure("write")) return error;
  const std::string line = platform::fake::Bytes(text) + "\r\n";
  // The line goes in whole or not at all: with space 10 and 4 used, a text of 5 characters needs 7
  // with its line end, and 11 > 10 leaves the file and used unchanged.
  if (disk.used + line.size() > disk.space) return kDosDiskFull;
  // A folder removed while the file is open loses the file, as on a disk
  // whose directory went away; the write itself fails.
  if (!platform::fake::FolderExists(platform::fake::FolderOf(disk.lastPath))) return kDosPathNotFound;
  disk.files[key] += line;
  disk.used += line.size();
  return kDosOk;
}

uint16_t FileClose(FileHandle handle) {
  if (!platform::fake::ValidHandle(handle)) return kDosInvalidHandle;
  disk.lastPath = disk.fileNames[disk.handles[static_cast<size_t>(handle)].path];
  // Marked closed before the failure check, so a close that reports an error still gives up the
  // handle, and closing again returns kDosInvalidHandle.
  disk.handles[static_cast<size_t>(handle)].open = false;
  // Scheduled actions may run here, so a close failure requested by one of them still hits this
  // close.
  platform::fake::Advance(platform::fake::closeMicros);
  if (const uint16_t error = platform::fake::InjectedFailure("close")) return error;
  return kDosOk;
}

uint16_t FileDelete(lpt::TextView path) {
  const std::string name = platform::fake::Bytes(path);
  disk.lastPath = name;
  if (const uint16_t error = platform::fake::InjectedFailure("delete")) return error;
  const std::string key = platform::fake::Upper(name);
  const auto it = disk.files.find(key);
  if (it == disk.files.end()) return kDosFileNotFound;
  // The size must be read before erase, which invalidates the iterator.
  disk.used -= std::min(disk.used, it->second.size());
  disk.files.erase(it);
  disk.fileNames.erase(key);
  return kDosOk;
}

void RequireFolder(lpt::TextView dosFolder) {
  const std::string folder = platform::fake::Bytes(dosFolder);
  if (platform::fake::FolderExists(folder)) return;
  // There is no error to return, so a missing folder ends the run, with the DOS error number as
  // its exit code.
  platform::fake::RunResult result;
  result.end = platform::fake::RunResult::End::EndProgram;
  result.exitCode = kDosPathNotFound;
  result.reportLine = "no folder " + folder;
  platform::fake::EndRun(result);
}

}  // namespace platform
