// The test double of the platform: a PC that a test sets up and drives in
// virtual time. Keys and other happenings are scheduled at virtual moments;
// delays, port accesses and key polls move the clock on; every port access
// is traced in order; the screen, the bell, tones, the cursor shape and the
// files can be looked at afterwards. A program's end (EndProgram,
// RuntimeStop, the end of the script) returns to the test through Run().
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/portbackend.h"
#include "platform/text.h"

namespace fake {

// Virtual time each operation costs, so that busy loops make progress.
constexpr uint64_t kPortAccessMicros = 1;
constexpr uint64_t kKeyPollMicros = 1;

// A fresh machine: blank screen in 07h, cursor (1, 1), shape 6..7, no keys,
// virtual time 0, clock 1999-07-14 12:00:00.00, no ports in the BIOS table,
// its own registers (port reads answer FFh), empty files with the folder
// "c:\Zorodavi" present, idle limit 60 s.
void Reset();

// ---- time ----
uint64_t Now();                       // virtual microseconds
void Advance(uint64_t micros);        // runs what falls due on the way
// Runs `action` when virtual time reaches `atMicros` (at once if passed).
void At(uint64_t atMicros, std::function<void()> action);
// The run ends (as "script ended") once nothing more is scheduled and the
// program has waited this long for a key without one coming.
void SetIdleLimitMs(uint64_t ms);
// A key poll that finds nothing due jumps to the next scheduled moment (on
// by default), so waiting costs no real time. Off: each poll moves the clock
// by kKeyPollMicros only, for hardware that changes on its own (the bench's
// random storm).
void SetPollJumps(bool on);

// ---- BIOS table and ports ----
// Equipment byte bits 7..6 = count; base words for LPT1..LPT3.
void SetBiosPorts(uint8_t count, uint16_t base1 = 0, uint16_t base2 = 0, uint16_t base3 = 0);
// Port I/O goes to `backend` (the bench's: bench::kPortBackend) instead of
// the fake's own registers below; its BIOS table and, where it has one, its
// clock then stand in too. The test opens and releases the backend itself
// (for the bench: bench::Configure, bench::Reset). Every access is still
// traced and costs kPortAccessMicros.
void UseBackend(const platform::PortBackend& backend);
// The fake's own registers, the backend after Reset.
const platform::PortBackend& OwnPorts();
// With its own registers: what a read of `address` gives (latest value set,
// else FFh); and an optional function that answers reads (wins when set).
void SetPortValue(uint16_t address, uint8_t value);
void SetPortReader(std::function<uint8_t(uint16_t address)> reader);

struct PortAccess {
  bool write;
  uint16_t address;
  uint8_t value;
  uint64_t micros;
  bool operator==(const PortAccess&) const = default;
};
const std::vector<PortAccess>& Trace();
void ClearTrace();
// Only the writes, as (address, value) pairs, in order.
std::vector<std::pair<uint16_t, uint8_t>> Writes();

// ---- keys ----
// Keys arrive in order, each once the virtual time has reached its moment.
void PushKey(uint8_t code);                    // a plain character code
void PushExtended(uint8_t secondCode);         // 0 then the second code
void PushText(const std::string& asciiKeys);   // one key per character
void PushKeyAt(uint64_t atMicros, uint8_t code);
void PushExtendedAt(uint64_t atMicros, uint8_t secondCode);
// Keys not yet read by the program.
size_t PendingKeys();

// ---- screen ----
uint8_t CharAt(int column, int row);
uint8_t AttrAt(int column, int row);
// Row as UTF-8 text (code page 437 shown as Unicode), all 80 columns.
std::string RowText(int row);
// `length` columns of a row from `column` on, as UTF-8.
std::string TextAt(int column, int row, int length);
// The whole screen, 25 rows joined by '\n', trailing blanks cut per row.
std::string ScreenText();
int CursorColumn();
int CursorRow();
uint8_t CurrentAttr();
bool CursorHidden();
void CursorShape(uint8_t& start, uint8_t& end);
size_t CursorShapeCalls();

// ---- sound ----
size_t BellCount();
struct Tone {
  uint16_t frequencyHz;
  uint64_t startMicros;
  uint64_t endMicros;  // 0 while it sounds
};
const std::vector<Tone>& Tones();

// ---- clock ----
void SetClock(const platform::CalendarDate& date, const platform::TimeOfDay& time);

// ---- files (in memory, by DOS path, case-insensitive like DOS) ----
void AddFolder(const std::string& dosFolder);    // e.g. "c:\\Zorodavi"
void RemoveFolder(const std::string& dosFolder);
// Files present, and their bytes.
std::map<std::string, std::string> Files();
std::string FileContent(const std::string& dosPath);
// The next file step of that kind ("create", "open", "write", "close")
// fails with the DOS error number; steps of other kinds are untouched.
void FailNextFileStep(const std::string& step, uint16_t dosError);
// Every step after this many bytes of file data fails with 101 (disk full).
void SetDiskSpace(size_t bytes);

// ---- running a program ----
struct RunResult {
  enum class End { Returned, EndProgram, RuntimeStop, ScriptEnded } end = End::Returned;
  int exitCode = 0;         // EndProgram's code, RuntimeStop's number, 0 after a return
  std::string stopStep;     // RuntimeStop's step text
  std::string reportLine;   // "Runtime error N at STEP." for a runtime stop
};
// Runs the body (a program's main routine, or any code under test) until it
// returns or ends. A run that asks for a key when none will come ends as
// ScriptEnded.
RunResult Run(const std::function<void()>& body);

}  // namespace fake
