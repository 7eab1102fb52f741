// Text files through the DOS handle services. DOS takes an ASCIIZ path, so
// each path is copied into a buffer with its terminating zero first.
#include "platform/textfile.h"

#include "platform/dos/dos.h"

namespace platform {
namespace {

constexpr uint8_t kCreateFile = 0x3C;
constexpr uint8_t kOpenFile = 0x3D;
constexpr uint8_t kCloseFile = 0x3E;
constexpr uint8_t kWriteFile = 0x40;
constexpr uint8_t kMoveFilePointer = 0x42;
constexpr uint8_t kFileAttributes = 0x43;
constexpr uint8_t kDeleteFile = 0x41;

constexpr uint8_t kOpenForWriting = 0x01;
constexpr uint8_t kFromEnd = 0x02;
constexpr uint8_t kGetAttributes = 0x00;
constexpr uint16_t kNormalFile = 0x0000;
constexpr uint16_t kDirectoryAttribute = 0x0010;

constexpr uint16_t kDosPathLimit = 128;  // with its terminating zero

char pathBuffer[kDosPathLimit];
char lineBuffer[lpt::kMaxTextLength + 2];

// False when the path does not fit what DOS accepts.
bool CopyPath(lpt::TextView path) {
  if (path.length >= kDosPathLimit) return false;
  for (uint16_t i = 0; i < path.length; ++i) pathBuffer[i] = path.chars[i];
  pathBuffer[path.length] = '\0';
  return true;
}

uint16_t OpenOrCreate(uint16_t ax, uint16_t cx, lpt::TextView path, FileHandle& handle) {
  if (!CopyPath(path)) return kDosPathNotFound;
  dos::Registers r;
  r.ax = ax;
  r.cx = cx;
  r.dx = dos::OffsetOf(pathBuffer);
  dos::Interrupt<dos::kDosServices>(r);
  if (r.carry) return r.ax;
  handle = static_cast<FileHandle>(r.ax);
  return kDosOk;
}

}  // namespace

bool FileExists(lpt::TextView path) {
  if (!CopyPath(path)) return false;
  dos::Registers r;
  r.ax = dos::WithHigh(kFileAttributes, kGetAttributes);
  r.dx = dos::OffsetOf(pathBuffer);
  dos::Interrupt<dos::kDosServices>(r);
  return !r.carry && (r.cx & kDirectoryAttribute) == 0;
}

uint16_t FileCreate(lpt::TextView path, FileHandle& handle) {
  return OpenOrCreate(dos::WithHigh(kCreateFile, 0), kNormalFile, path, handle);
}

uint16_t FileOpenAppend(lpt::TextView path, FileHandle& handle) {
  FileHandle opened = -1;
  const uint16_t error =
      OpenOrCreate(dos::WithHigh(kOpenFile, kOpenForWriting), 0, path, opened);
  if (error != kDosOk) return error;
  dos::Registers r;
  r.ax = dos::WithHigh(kMoveFilePointer, kFromEnd);
  r.bx = static_cast<uint16_t>(opened);
  dos::Interrupt<dos::kDosServices>(r);  // CX:DX = 0, the end itself
  if (r.carry) {
    const uint16_t seekError = r.ax;
    FileClose(opened);
    return seekError;
  }
  handle = opened;
  return kDosOk;
}

// One write for text and line end, so a full disk never leaves half a line
// end behind a whole text.
uint16_t FileWriteLine(FileHandle handle, lpt::TextView text) {
  const uint16_t length = text.length > lpt::kMaxTextLength ? lpt::kMaxTextLength : text.length;
  for (uint16_t i = 0; i < length; ++i) lineBuffer[i] = text.chars[i];
  lineBuffer[length] = '\r';
  lineBuffer[length + 1] = '\n';
  dos::Registers r;
  r.ax = dos::WithHigh(kWriteFile, 0);
  r.bx = static_cast<uint16_t>(handle);
  r.cx = static_cast<uint16_t>(length + 2);
  r.dx = dos::OffsetOf(lineBuffer);
  dos::Interrupt<dos::kDosServices>(r);
  if (r.carry) return r.ax;
  if (r.ax != length + 2) return kDosDiskFull;  // DOS reports a full disk as a short count
  return kDosOk;
}

uint16_t FileClose(FileHandle handle) {
  dos::Registers r;
  r.ax = dos::WithHigh(kCloseFile, 0);
  r.bx = static_cast<uint16_t>(handle);
  dos::Interrupt<dos::kDosServices>(r);
  return r.carry ? r.ax : kDosOk;
}

uint16_t FileDelete(lpt::TextView path) {
  if (!CopyPath(path)) return kDosPathNotFound;
  dos::Registers r;
  r.ax = dos::WithHigh(kDeleteFile, 0);
  r.dx = dos::OffsetOf(pathBuffer);
  dos::Interrupt<dos::kDosServices>(r);
  return r.carry ? r.ax : kDosOk;
}

void RequireFolder(lpt::TextView) {}

}  // namespace platform
