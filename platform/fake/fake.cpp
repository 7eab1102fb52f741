#include "platform/fake/fake.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <set>

#include "platform/fake/lines.h"
#include "platform/biosdata.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/hosttime.h"
#include "platform/keyboard.h"
#include "platform/pcclock.h"
#include "platform/portbackend.h"
#include "platform/portio.h"
#include "platform/program.h"
#include "platform/speaker.h"
#include "platform/textfile.h"
#include "platform/textscreen.h"
#include "platform/videobios.h"

namespace fake {
namespace {

struct ScheduledKey {
  uint64_t at;
  uint8_t code;
};

struct Scheduled {
  uint64_t at;
  uint64_t order;
  std::function<void()> action;
};

struct OpenFile {
  std::string path;
  bool open = false;
};

// Thrown to leave the program's body when it ends; caught by Run().
struct Ended {
  RunResult result;
};

extern const platform::PortBackend kOwnPorts;

struct Machine {
  uint64_t now = 0;
  uint64_t idleLimitMicros = 60'000'000;
  uint64_t lastActivity = 0;
  uint64_t scheduleOrder = 0;
  std::vector<Scheduled> actions;
  std::deque<ScheduledKey> keys;
  bool inAction = false;
  bool pollJumps = true;

  uint8_t bios[256] = {};
  const platform::PortBackend* ports = &kOwnPorts;
  std::map<uint16_t, uint8_t> portValues;
  std::function<uint8_t(uint16_t)> portReader;
  std::vector<PortAccess> trace;

  uint8_t cursorStart = 6;
  uint8_t cursorEnd = 7;
  size_t cursorShapeCalls = 0;
  size_t bells = 0;
  std::vector<Tone> tones;

  platform::pcclock::Reading clockStart{};
  uint64_t clockSetAt = 0;

  std::set<std::string> folders;
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> fileNames;  // upper-case key -> name as created
  std::vector<OpenFile> handles;
  std::map<std::string, uint16_t> failNext;
  size_t diskSpace = SIZE_MAX;
  size_t diskUsed = 0;
  std::string lastPath;
};

Machine machine;

std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string FromView(lpt::TextView view) {
  std::string s;
  for (uint16_t i = 0; i < view.length; ++i) s.push_back(static_cast<char>(view[i]));
  return s;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Runs every scheduled action that is due at the current time, earliest
// first; an action may schedule more.
void RunDueActions() {
  if (machine.inAction) return;
  machine.inAction = true;
  for (;;) {
    auto next = std::min_element(machine.actions.begin(), machine.actions.end(),
                                 [](const Scheduled& a, const Scheduled& b) {
                                   return a.at != b.at ? a.at < b.at : a.order < b.order;
                                 });
    if (next == machine.actions.end() || next->at > machine.now) break;
    auto action = std::move(next->action);
    machine.actions.erase(next);
    machine.lastActivity = machine.now;
    action();
  }
  machine.inAction = false;
}

uint64_t NextActionTime() {
  uint64_t next = UINT64_MAX;
  for (const auto& a : machine.actions) next = std::min(next, a.at);
  return next;
}

uint64_t NextDueMoment() {
  uint64_t next = NextActionTime();
  if (!machine.keys.empty()) next = std::min(next, machine.keys.front().at);
  return next;
}

[[noreturn]] void EndScript() {
  RunResult result;
  result.end = RunResult::End::ScriptEnded;
  throw Ended{result};
}

bool KeyDue() { return !machine.keys.empty() && machine.keys.front().at <= machine.now; }

// Nothing is due: jump to the next scheduled moment, or end the run when
// nothing more will ever come.
void WaitForNextMoment() {
  const uint64_t next = NextDueMoment();
  if (next == UINT64_MAX) {
    Advance(machine.idleLimitMicros);
    EndScript();
  }
  if (next > machine.now) Advance(next - machine.now);
}

void PushKeyCode(uint64_t at, uint8_t code) {
  // Keys keep their order: one cannot overtake an earlier one.
  if (!machine.keys.empty()) at = std::max(at, machine.keys.back().at);
  machine.keys.push_back(ScheduledKey{at, code});
}

uint64_t LastKeyTime() { return machine.keys.empty() ? machine.now : machine.keys.back().at; }

// The fake's own registers: reads answer as the test set them, writes are
// only traced.
uint8_t ReadOwnPort(uint16_t address) {
  if (machine.portReader) return machine.portReader(address);
  const auto it = machine.portValues.find(address);
  return it != machine.portValues.end() ? it->second : 0xFF;
}

void WriteOwnPort(uint16_t, uint8_t) {}
bool OpenOwnPorts(const char*, char*, size_t, int&) { return true; }
void ReleaseOwnPorts() {}
platform::PortTable OwnTable() { return platform::PortTable{}; }  // the test sets the BIOS table itself

const platform::PortBackend kOwnPorts = {
    "fake", OpenOwnPorts, ReadOwnPort, WriteOwnPort, ReleaseOwnPorts, OwnTable, nullptr, nullptr, 0, 0,
};

}  // namespace

void Reset() {
  machine = Machine{};
  platform::textscreen::Reset();
  machine.clockStart.date = platform::CalendarDate{1999, 7, 14};
  machine.clockStart.time = platform::TimeOfDay{12, 0, 0, 0};
  machine.folders.insert("C:\\ZORODAVI");
  ResetLines();
}

uint64_t Now() { return machine.now; }

void Advance(uint64_t micros) {
  const uint64_t target = machine.now + micros;
  for (;;) {
    const uint64_t next = NextActionTime();
    if (next > target) break;
    if (next > machine.now) machine.now = next;
    RunDueActions();
    if (machine.inAction) break;  // an action that advances time itself
  }
  machine.now = std::max(machine.now, target);
  RunDueActions();
}

void At(uint64_t atMicros, std::function<void()> action) {
  machine.actions.push_back(Scheduled{atMicros, machine.scheduleOrder++, std::move(action)});
}

void SetIdleLimitMs(uint64_t ms) { machine.idleLimitMicros = ms * 1000; }
void SetPollJumps(bool on) { machine.pollJumps = on; }

void SetBiosPorts(uint8_t count, uint16_t base1, uint16_t base2, uint16_t base3) {
  machine.bios[platform::kBiosEquipmentHigh] = static_cast<uint8_t>(count << 6);
  const uint16_t bases[3] = {base1, base2, base3};
  for (int i = 0; i < 3; ++i) {
    machine.bios[platform::kBiosLptBases + 2 * i] = static_cast<uint8_t>(bases[i] & 0xFF);
    machine.bios[platform::kBiosLptBases + 2 * i + 1] = static_cast<uint8_t>(bases[i] >> 8);
  }
}

void UseBackend(const platform::PortBackend& backend) {
  machine.ports = &backend;
  if (&backend == &kOwnPorts) return;
  const platform::PortTable table = backend.table();
  SetBiosPorts(table.count, table.base[0], table.base[1], table.base[2]);
}

const platform::PortBackend& OwnPorts() { return kOwnPorts; }

void SetPortValue(uint16_t address, uint8_t value) { machine.portValues[address] = value; }
void SetPortReader(std::function<uint8_t(uint16_t)> reader) { machine.portReader = std::move(reader); }

const std::vector<PortAccess>& Trace() { return machine.trace; }
void ClearTrace() { machine.trace.clear(); }

std::vector<std::pair<uint16_t, uint8_t>> Writes() {
  std::vector<std::pair<uint16_t, uint8_t>> writes;
  for (const auto& a : machine.trace) {
    if (a.write) writes.emplace_back(a.address, a.value);
  }
  return writes;
}

void PushKey(uint8_t code) { PushKeyCode(LastKeyTime(), code); }
void PushExtended(uint8_t secondCode) {
  PushKeyCode(LastKeyTime(), 0);
  PushKeyCode(LastKeyTime(), secondCode);
}
void PushText(const std::string& asciiKeys) {
  for (char c : asciiKeys) PushKey(static_cast<uint8_t>(c));
}
void PushKeyAt(uint64_t atMicros, uint8_t code) { PushKeyCode(atMicros, code); }
void PushExtendedAt(uint64_t atMicros, uint8_t secondCode) {
  PushKeyCode(atMicros, 0);
  PushKeyCode(atMicros, secondCode);
}
size_t PendingKeys() { return machine.keys.size(); }

uint8_t CharAt(int column, int row) {
  return platform::textscreen::At(static_cast<int16_t>(column), static_cast<int16_t>(row)).character;
}
uint8_t AttrAt(int column, int row) {
  return platform::textscreen::At(static_cast<int16_t>(column), static_cast<int16_t>(row)).attribute;
}
std::string TextAt(int column, int row, int length) {
  std::string out;
  for (int c = column; c < column + length; ++c) AppendUtf8(out, lpt::UnicodeFromCp437(CharAt(c, row)));
  return out;
}
std::string RowText(int row) { return TextAt(1, row, platform::textscreen::kColumns); }
std::string ScreenText() {
  std::string out;
  for (int row = 1; row <= platform::textscreen::kRows; ++row) {
    std::string line = RowText(row);
    line.erase(line.find_last_not_of(' ') + 1);
    if (row > 1) out.push_back('\n');
    out += line;
  }
  return out;
}
int CursorColumn() { return platform::textscreen::Column(); }
int CursorRow() { return platform::textscreen::Row(); }
uint8_t CurrentAttr() { return platform::textscreen::Attribute(); }
bool CursorHidden() { return machine.cursorStart > machine.cursorEnd || (machine.cursorStart & 0x20) != 0; }
void CursorShape(uint8_t& start, uint8_t& end) {
  start = machine.cursorStart;
  end = machine.cursorEnd;
}
size_t CursorShapeCalls() { return machine.cursorShapeCalls; }

size_t BellCount() { return machine.bells; }
const std::vector<Tone>& Tones() { return machine.tones; }

void SetClock(const platform::CalendarDate& date, const platform::TimeOfDay& time) {
  machine.clockStart.date = date;
  machine.clockStart.time = time;
  machine.clockSetAt = machine.now;
}

void AddFolder(const std::string& dosFolder) { machine.folders.insert(Upper(dosFolder)); }
void RemoveFolder(const std::string& dosFolder) { machine.folders.erase(Upper(dosFolder)); }
std::map<std::string, std::string> Files() {
  std::map<std::string, std::string> out;
  for (const auto& [key, content] : machine.files) out[machine.fileNames[key]] = content;
  return out;
}
std::string FileContent(const std::string& dosPath) {
  const auto it = machine.files.find(Upper(dosPath));
  return it == machine.files.end() ? std::string() : it->second;
}
void FailNextFileStep(const std::string& step, uint16_t dosError) { machine.failNext[step] = dosError; }
void SetDiskSpace(size_t bytes) { machine.diskSpace = bytes; }

RunResult Run(const std::function<void()>& body) {
  try {
    body();
  } catch (const Ended& ended) {
    return ended.result;
  }
  return RunResult{};
}

}  // namespace fake

// ---- the platform services, as the core sees them ----

namespace {

using fake::machine;

uint16_t InjectedFailure(const std::string& step) {
  const auto it = machine.failNext.find(step);
  if (it == machine.failNext.end()) return platform::kDosOk;
  const uint16_t error = it->second;
  machine.failNext.erase(it);
  return error;
}

bool ValidHandle(platform::FileHandle handle) {
  return handle >= 0 && static_cast<size_t>(handle) < machine.handles.size() &&
         machine.handles[static_cast<size_t>(handle)].open;
}

uint16_t OpenHandle(const std::string& path, platform::FileHandle& handle) {
  machine.handles.push_back(fake::OpenFile{path, true});
  handle = static_cast<platform::FileHandle>(machine.handles.size() - 1);
  return platform::kDosOk;
}

}  // namespace

namespace platform {

uint64_t HostMicros() { return fake::Now(); }

void ClearScreen() { textscreen::Clear(); }
void GotoXY(int16_t column, int16_t row) { textscreen::Goto(column, row); }
int16_t CursorColumn() { return textscreen::Column(); }
int16_t CursorRow() { return textscreen::Row(); }
void WriteChars(lpt::TextView text) { textscreen::Write(text); }
uint8_t TextAttr() { return textscreen::Attribute(); }
void SetTextAttr(uint8_t attribute) { textscreen::SetAttribute(attribute); }
void Bell() { ++machine.bells; }
void LineEnd() { textscreen::NewLine(); }

bool KeyPressed() {
  fake::Advance(fake::kKeyPollMicros);
  if (fake::KeyDue()) return true;
  if (machine.pollJumps) {
    fake::WaitForNextMoment();
    return fake::KeyDue();
  }
  if (fake::NextDueMoment() == UINT64_MAX && machine.now - machine.lastActivity > machine.idleLimitMicros) {
    fake::EndScript();
  }
  return false;
}

uint8_t ReadKey() {
  while (!fake::KeyDue()) fake::WaitForNextMoment();
  const uint8_t code = machine.keys.front().code;
  machine.keys.pop_front();
  machine.lastActivity = machine.now;
  return code;
}

void WaitUntilKeyPressed() {
  while (!KeyPressed()) {
  }
}

// Virtual time runs on to the key, or to the end of the delay; as for a
// poll, the run ends there when no key will ever come.
bool KeyPressedWithin(uint16_t milliseconds) {
  const uint64_t end = machine.now + uint64_t{milliseconds} * 1000;
  while (!fake::KeyDue() && machine.now < end) {
    const uint64_t next = std::max(std::min(fake::NextDueMoment(), end), machine.now + 1);
    fake::Advance(next - machine.now);
  }
  if (fake::KeyDue()) return true;
  if (fake::NextDueMoment() == UINT64_MAX &&
      (machine.pollJumps || machine.now - machine.lastActivity > machine.idleLimitMicros)) {
    fake::Advance(machine.pollJumps ? machine.idleLimitMicros : 0);
    fake::EndScript();
  }
  return false;
}

// Polls jump to the next happening already: a rest would change nothing.
bool KeyPressedAfterRest(uint16_t) { return KeyPressed(); }

void ReadCursorShape(uint8_t& start, uint8_t& end) {
  start = machine.cursorStart;
  end = machine.cursorEnd;
}

void SetCursorShape(uint8_t start, uint8_t end) {
  machine.cursorStart = start;
  machine.cursorEnd = end;
  ++machine.cursorShapeCalls;
}

uint8_t BiosDataByte(uint16_t offset) { return offset < 256 ? machine.bios[offset] : 0; }
uint16_t BiosDataWord(uint16_t offset) {
  return static_cast<uint16_t>(BiosDataByte(offset) | (BiosDataByte(static_cast<uint16_t>(offset + 1)) << 8));
}

// Every access costs virtual time and is traced, whichever backend answers.
uint8_t PortRead(uint16_t address) {
  fake::Advance(fake::kPortAccessMicros);
  const uint8_t value = machine.ports->read(address);
  machine.trace.push_back(fake::PortAccess{false, address, value, machine.now});
  return value;
}

void PortWrite(uint16_t address, uint8_t value) {
  fake::Advance(fake::kPortAccessMicros);
  machine.ports->write(address, value);
  machine.trace.push_back(fake::PortAccess{true, address, value, machine.now});
}

void SpeakerOn(uint16_t frequencyHz) { machine.tones.push_back(fake::Tone{frequencyHz, machine.now, 0}); }
void SpeakerOff() {
  if (!machine.tones.empty() && machine.tones.back().endMicros == 0) machine.tones.back().endMicros = machine.now;
}
void DelayMs(uint16_t milliseconds) { fake::Advance(uint64_t{milliseconds} * 1000); }

TimeOfDay ReadTime() {
  if (const auto simulated = machine.ports->readTime) return simulated();
  return pcclock::Advance(machine.clockStart, machine.now - machine.clockSetAt).time;
}

CalendarDate ReadDate() {
  if (const auto simulated = machine.ports->readDate) return simulated();
  return pcclock::Advance(machine.clockStart, machine.now - machine.clockSetAt).date;
}

bool FileExists(lpt::TextView path) { return machine.files.count(fake::Upper(fake::FromView(path))) != 0; }

uint16_t FileCreate(lpt::TextView path, FileHandle& handle) {
  const std::string name = fake::FromView(path);
  machine.lastPath = name;
  if (const uint16_t error = InjectedFailure("create")) return error;
  if (machine.folders.count(fake::Upper(fake::FolderOf(name))) == 0) return kDosPathNotFound;
  const std::string key = fake::Upper(name);
  machine.diskUsed -= std::min(machine.diskUsed, machine.files[key].size());
  machine.files[key].clear();
  machine.fileNames[key] = name;
  return OpenHandle(key, handle);
}

uint16_t FileOpenAppend(lpt::TextView path, FileHandle& handle) {
  const std::string name = fake::FromView(path);
  machine.lastPath = name;
  if (const uint16_t error = InjectedFailure("open")) return error;
  if (machine.folders.count(fake::Upper(fake::FolderOf(name))) == 0) return kDosPathNotFound;
  const std::string key = fake::Upper(name);
  if (machine.files.count(key) == 0) return kDosFileNotFound;
  return OpenHandle(key, handle);
}

uint16_t FileWriteLine(FileHandle handle, lpt::TextView text) {
  if (!ValidHandle(handle)) return kDosInvalidHandle;
  const std::string& key = machine.handles[static_cast<size_t>(handle)].path;
  machine.lastPath = machine.fileNames[key];
  if (const uint16_t error = InjectedFailure("write")) return error;
  const std::string line = fake::FromView(text) + "\r\n";
  if (machine.diskUsed + line.size() > machine.diskSpace) return kDosDiskFull;
  // A folder removed while the file is open loses the file, as on a disk
  // whose directory went away; the write itself fails.
  if (machine.folders.count(fake::Upper(fake::FolderOf(machine.lastPath))) == 0) return kDosPathNotFound;
  machine.files[key] += line;
  machine.diskUsed += line.size();
  return kDosOk;
}

uint16_t FileClose(FileHandle handle) {
  if (!ValidHandle(handle)) return kDosInvalidHandle;
  machine.lastPath = machine.fileNames[machine.handles[static_cast<size_t>(handle)].path];
  machine.handles[static_cast<size_t>(handle)].open = false;
  if (const uint16_t error = InjectedFailure("close")) return error;
  return kDosOk;
}

uint16_t FileDelete(lpt::TextView path) {
  const std::string name = fake::FromView(path);
  machine.lastPath = name;
  if (const uint16_t error = InjectedFailure("delete")) return error;
  const std::string key = fake::Upper(name);
  const auto it = machine.files.find(key);
  if (it == machine.files.end()) return kDosFileNotFound;
  machine.diskUsed -= std::min(machine.diskUsed, it->second.size());
  machine.files.erase(it);
  machine.fileNames.erase(key);
  return kDosOk;
}

void RequireFolder(lpt::TextView dosFolder) {
  const std::string folder = fake::FromView(dosFolder);
  if (machine.folders.count(fake::Upper(folder)) != 0) return;
  fake::RunResult result;
  result.end = fake::RunResult::End::EndProgram;
  result.exitCode = kDosPathNotFound;
  result.reportLine = "no folder " + folder;
  throw fake::Ended{result};
}

[[noreturn]] void EndProgram(uint8_t exitCode) {
  fake::RunResult result;
  result.end = fake::RunResult::End::EndProgram;
  result.exitCode = exitCode;
  throw fake::Ended{result};
}

[[noreturn]] void RuntimeStop(uint16_t errorNumber, lpt::TextView step) {
  fake::RunResult result;
  result.end = fake::RunResult::End::RuntimeStop;
  result.exitCode = errorNumber;
  result.stopStep = fake::FromView(step);
  result.reportLine = "Runtime error " + std::to_string(errorNumber) + " at " + result.stopStep + " " +
                      machine.lastPath + ".";
  throw fake::Ended{result};
}

}  // namespace platform
