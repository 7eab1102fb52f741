// RUNKEYS PROGRAM.COM SCRIPT.KEY: runs a program under test with a keyboard
// script. The INT 16h hook hands the program the script's keys when it asks
// for one, and copies the text screen at the script's marks. After the
// program ends the copies are written to NAME.SCR (4000 bytes: character,
// attribute), the last screen to FINAL.SCR, and RESULT.TXT tells the exit
// code, whether the script ran dry while the program still waited (hung),
// the BIOS cursor place and shape (at the end and at each copy) and how far
// the script got.
//
// Script lines (one a line, # starts a comment):
//   text CHARS    the characters, one key each
//   key NAME      enter esc tab bksp space f1..f10 up down left right home
//                 end pgup pgdn ins del; e0up e0down ... (the grey keys as
//                 an enhanced keyboard marks them); or four hex digits (AX)
//   idle N        N more "key waiting?" calls answered with no key
//   ticks N       no key until N clock ticks (55 ms) have passed
//   snap NAME     copy the screen at the next keyboard call
#include "platform/dos/dos.h"

using platform::dos::FarReadByte;
using platform::dos::FarReadDword;
using platform::dos::FarReadWord;
using platform::dos::HighByte;
using platform::dos::Interrupt;
using platform::dos::kDosServices;
using platform::dos::LowByte;
using platform::dos::OffsetOf;
using platform::dos::Registers;
using platform::dos::WithHigh;

extern "C" {
void KeyHook();
uint16_t RunChild(const char* path, void* parameterBlock);
void HandleKeyCall();
[[noreturn]] void DosStart();
// HandleKeyCall takes the function from the high byte of the child's AX here, and leaves the key's
// AX in the same place.
uint16_t hookAx;
// Set to 1 to answer a "key waiting?" call with no key.
uint8_t hookZero;
// Set to 1 when the script gives no answer: another INT 16h function, or a real key in the BIOS
// buffer.
uint8_t hookChain;
uint32_t oldKeyVector;  // offset in the low word, segment in the high word
}

namespace {

constexpr uint8_t kKeyboardVector = 0x16;
constexpr uint16_t kTextSegment = 0xB800;
constexpr uint16_t kScreenBytes = 4000;
constexpr uint16_t kBiosKeyHead = 0x1A;
constexpr uint16_t kBiosKeyTail = 0x1C;
constexpr uint16_t kBiosTickCount = 0x6C;
constexpr uint16_t kCommandTail = 0x80;
constexpr uint32_t kGraceTicks = 55;  // 3 s before a waiting program is given up

constexpr uint8_t kSetVector = 0x25;
constexpr uint8_t kGetVector = 0x35;
constexpr uint8_t kCreateFile = 0x3C;
constexpr uint8_t kOpenFile = 0x3D;
constexpr uint8_t kCloseFile = 0x3E;
constexpr uint8_t kReadFile = 0x3F;
constexpr uint8_t kWriteFile = 0x40;
constexpr uint8_t kTerminate = 0x4C;
constexpr uint8_t kChildReturnCode = 0x4D;
constexpr uint8_t kHungExitCode = 0xFF;

enum class Step : uint8_t { kKey, kIdle, kTicks, kSnap };

// What value holds depends on the step: the AX of a key, a number of calls or a number of ticks.
// The snapshot index matters for kSnap alone.
struct ScriptItem {
  Step step;
  uint8_t snapshot;
  uint16_t value;
};

// AX as INT 16h returns it, scan code in the high byte and character in the low byte.
struct KeyName {
  const char* name;
  uint16_t ax;
};

// Keys without a character have 00 in the low byte, and the grey forms have E0 there: up is 4800h,
// e0up 48E0h.
constexpr KeyName kKeyNames[] = {
    {"enter", 0x1C0D}, {"esc", 0x011B},    {"tab", 0x0F09},     {"bksp", 0x0E08},
    {"space", 0x3920}, {"f1", 0x3B00},     {"f2", 0x3C00},      {"f3", 0x3D00},
    {"f4", 0x3E00},    {"f5", 0x3F00},     {"f6", 0x4000},      {"f7", 0x4100},
    {"f8", 0x4200},    {"f9", 0x4300},     {"f10", 0x4400},     {"up", 0x4800},
    {"down", 0x5000},  {"left", 0x4B00},   {"right", 0x4D00},   {"home", 0x4700},
    {"end", 0x4F00},   {"pgup", 0x4900},   {"pgdn", 0x5100},    {"ins", 0x5200},
    {"del", 0x5300},   {"e0up", 0x48E0},   {"e0down", 0x50E0},  {"e0left", 0x4BE0},
    {"e0right", 0x4DE0}, {"e0home", 0x47E0}, {"e0end", 0x4FE0}, {"e0del", 0x53E0},
};

// A text line takes one item for each character, so long texts use this up first.
constexpr uint16_t kMaxItems = 400;
constexpr uint8_t kMaxSnapshots = 8;
constexpr uint16_t kScriptLimit = 4096;

ScriptItem items[kMaxItems];
uint16_t itemCount = 0;
// The next item to play. A "key waiting?" call that finds a key leaves it in place, and the final
// value goes into the report.
uint16_t position = 0;
// Calls already answered by the current idle item; back to 0 when the item is done.
uint16_t idleCalls = 0;
bool ticksRunning = false;
uint32_t ticksStart = 0;
// Set at the first call that finds no item left and not cleared again, so the grace time runs from
// that call.
bool exhausted = false;
uint32_t exhaustedAt = 0;
bool hung = false;

// Room for eight characters, .SCR and the closing zero.
char snapshotNames[kMaxSnapshots][13];
// The copies stay in memory while the child runs, and WriteResults puts them on disk after it has
// ended.
uint16_t snapshots[kMaxSnapshots][kScreenBytes / 2];
bool snapshotTaken[kMaxSnapshots];
uint16_t snapshotShape[kMaxSnapshots];
uint8_t snapshotCount = 0;
uint16_t finalScreen[kScreenBytes / 2];

char scriptText[kScriptLimit + 1];
char programPath[80];
char scriptPath[80];
// Not zero-terminated: reportLength tells its size, and Say drops what no longer fits.
char report[512];
uint16_t reportLength = 0;

// The timer interrupt advances this count, so a loop that waits on it needs interrupts on.
uint32_t Ticks() { return FarReadDword(platform::dos::kBiosDataSegment, kBiosTickCount); }

// The BIOS key buffer is a ring, empty when head and tail are equal.
bool BiosBufferHoldsKey() {
  return FarReadWord(platform::dos::kBiosDataSegment, kBiosKeyHead) !=
         FarReadWord(platform::dos::kBiosDataSegment, kBiosKeyTail);
}

// INT 10h AH=03h: CX the cursor shape, DX its place (row, column from 0).
Registers ReadCursor() {
  Registers r;
  r.ax = WithHigh(0x03, 0);
  Interrupt<platform::dos::kVideoBios>(r);
  return r;
}

void CopyScreen(uint16_t* target) {
  for (uint16_t i = 0; i < kScreenBytes / 2; ++i) target[i] = FarReadWord(kTextSegment, 2 * i);
}

// DOS ends the process that is current. Called from HandleKeyCall that is the child, and the
// loader goes on after RunChild; called from Fail or DosStart it is the loader itself.
[[noreturn]] void Terminate(uint8_t code) {
  Registers r;
  r.ax = WithHigh(kTerminate, code);
  Interrupt<kDosServices>(r);
  __builtin_unreachable();
}

// ---- script ----

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// a is a slice with a length, b ends in a zero. The last test refuses a mere prefix: "te" against
// "text" stops at b[2], which is 'x'.
bool Equal(const char* a, uint16_t aLength, const char* b) {
  uint16_t i = 0;
  for (; i < aLength; ++i) {
    if (b[i] == '\0' || a[i] != b[i]) return false;
  }
  return b[i] == '\0';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseNumber(const char* s, uint16_t length, uint16_t& value) {
  if (length == 0) return false;
  uint32_t n = 0;
  for (uint16_t i = 0; i < length; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    n = n * 10 + static_cast<uint32_t>(s[i] - '0');
    // Checked at each digit, so n stays below 655360 and cannot wrap however long the digits run.
    if (n > 0xFFFF) return false;
  }
  value = static_cast<uint16_t>(n);
  return true;
}

// Names are tried first, then exactly four hex digits: "3b00" builds 3, 3Bh, 3B0h, 3B00h. ax is
// left alone on failure.
bool ParseKey(const char* s, uint16_t length, uint16_t& ax) {
  for (const KeyName& key : kKeyNames) {
    if (Equal(s, length, key.name)) {
      ax = key.ax;
      return true;
    }
  }
  if (length != 4) return false;
  uint16_t value = 0;
  for (uint16_t i = 0; i < 4; ++i) {
    const int digit = HexDigit(s[i]);
    if (digit < 0) return false;
    value = static_cast<uint16_t>(value * 16 + digit);
  }
  ax = value;
  return true;
}

bool Add(Step step, uint16_t value, uint8_t snapshot = 0) {
  if (itemCount >= kMaxItems) return false;
  items[itemCount++] = ScriptItem{step, snapshot, value};
  return true;
}

// One line: word, one blank, argument. False for a line it cannot read.
bool ParseLine(const char* line, uint16_t length) {
  while (length > 0 && (line[length - 1] == '\r' || IsSpace(line[length - 1]))) --length;
  uint16_t start = 0;
  while (start < length && IsSpace(line[start])) ++start;
  // Blank lines and comments count as read and add no item.
  if (start == length || line[start] == '#') return true;
  uint16_t wordEnd = start;
  while (wordEnd < length && !IsSpace(line[wordEnd])) ++wordEnd;
  const char* word = line + start;
  const uint16_t wordLength = static_cast<uint16_t>(wordEnd - start);
  // Just one blank is skipped, so further blanks before a text are keys of their own. Blanks at
  // the line's end were cut above; a last space needs "key space".
  const char* argument = line + wordEnd + (wordEnd < length ? 1 : 0);
  const uint16_t argumentLength =
      static_cast<uint16_t>(length - wordEnd - (wordEnd < length ? 1 : 0));

  uint16_t value = 0;
  if (Equal(word, wordLength, "text")) {
    for (uint16_t i = 0; i < argumentLength; ++i) {
      // The scan code is 0 here. The cast to an unsigned byte keeps characters from 80h up from
      // spreading their sign into the high byte.
      if (!Add(Step::kKey, static_cast<uint8_t>(argument[i]))) return false;
    }
    return argumentLength > 0;
  }
  if (Equal(word, wordLength, "key")) {
    return ParseKey(argument, argumentLength, value) && Add(Step::kKey, value);
  }
  if (Equal(word, wordLength, "idle")) {
    return ParseNumber(argument, argumentLength, value) && Add(Step::kIdle, value);
  }
  if (Equal(word, wordLength, "ticks")) {
    return ParseNumber(argument, argumentLength, value) && Add(Step::kTicks, value);
  }
  if (Equal(word, wordLength, "snap")) {
    // Eight characters is the longest DOS file name before its extension.
    if (argumentLength == 0 || argumentLength > 8 || snapshotCount >= kMaxSnapshots) return false;
    char* name = snapshotNames[snapshotCount];
    for (uint16_t i = 0; i < argumentLength; ++i) name[i] = argument[i];
    const char kExtension[] = ".SCR";
    // Five bytes, because the closing zero is copied with the extension.
    for (uint16_t i = 0; i < 5; ++i) name[argumentLength + i] = kExtension[i];
    return Add(Step::kSnap, 0, snapshotCount++);
  }
  return false;
}

// 0 when the whole script was read, else the number of the line it stopped at.
uint16_t ParseScript(uint16_t length) {
  // Lines count from 1, which leaves 0 free to mean success.
  uint16_t lineNumber = 1;
  uint16_t lineStart = 0;
  // Runs one past the text so that a last line without a newline is parsed too. After a final
  // newline this gives an empty line, which passes.
  for (uint16_t i = 0; i <= length; ++i) {
    if (i == length || scriptText[i] == '\n') {
      if (!ParseLine(scriptText + lineStart, static_cast<uint16_t>(i - lineStart))) {
        return lineNumber;
      }
      ++lineNumber;
      lineStart = static_cast<uint16_t>(i + 1);
    }
  }
  return 0;
}

// ---- files ----

int16_t OpenFile(const char* path, uint8_t function, uint8_t mode) {
  Registers r;
  r.ax = WithHigh(function, mode);
  // For a create CX holds the file attributes, 0 for an ordinary file.
  r.cx = 0;
  r.dx = OffsetOf(path);
  Interrupt<kDosServices>(r);
  return r.carry ? -1 : static_cast<int16_t>(r.ax);
}

// Returns the bytes moved. An error gives 0, the same as a read at the end of the file.
uint16_t Transfer(uint8_t function, int16_t handle, const void* buffer, uint16_t length) {
  Registers r;
  r.ax = WithHigh(function, 0);
  r.bx = static_cast<uint16_t>(handle);
  r.cx = length;
  r.dx = OffsetOf(buffer);
  Interrupt<kDosServices>(r);
  return r.carry ? 0 : r.ax;
}

void CloseFile(int16_t handle) {
  Registers r;
  r.ax = WithHigh(kCloseFile, 0);
  r.bx = static_cast<uint16_t>(handle);
  Interrupt<kDosServices>(r);
}

// Replaces a file of the same name. If it cannot be created nothing is written, and the caller is
// not told.
void WriteWholeFile(const char* name, const void* data, uint16_t length) {
  const int16_t handle = OpenFile(name, kCreateFile, 0);
  if (handle < 0) return;
  Transfer(kWriteFile, handle, data, length);
  CloseFile(handle);
}

// ---- report ----

void Say(const char* text) {
  while (*text != '\0' && reportLength < sizeof(report)) report[reportLength++] = *text++;
}

void SayNumber(uint32_t value) {
  char digits[10];
  int count = 0;
  // Digits come out lowest first and are said in reverse. The body runs once even for 0, and ten
  // places hold the largest 32-bit value.
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char one[2] = {0, 0};
  while (count > 0) {
    one[0] = digits[--count];
    Say(one);
  }
}

[[noreturn]] void Fail(const char* reason, uint32_t detail) {
  Say("error ");
  Say(reason);
  Say(" ");
  SayNumber(detail);
  Say("\r\n");
  WriteWholeFile("RESULT.TXT", report, reportLength);
  Terminate(1);
}

// The first two words of the command tail.
void ReadArguments() {
  // A COM program's code segment is also its PSP, where DOS puts the command tail: a length byte
  // at 80h, then the text.
  const uint16_t segment = platform::dos::CodeSegment();
  const uint8_t length = FarReadByte(segment, kCommandTail);
  char* targets[2] = {programPath, scriptPath};
  uint16_t at = kCommandTail + 1;
  const uint16_t end = static_cast<uint16_t>(at + length);
  for (char* target : targets) {
    while (at < end && IsSpace(static_cast<char>(FarReadByte(segment, at)))) ++at;
    uint16_t n = 0;
    while (at < end && !IsSpace(static_cast<char>(FarReadByte(segment, at))) && n + 1 < 80) {
      target[n++] = static_cast<char>(FarReadByte(segment, at++));
    }
    target[n] = '\0';
    if (n == 0) Fail("usage", 0);
  }
}

void LoadScript() {
  const int16_t handle = OpenFile(scriptPath, kOpenFile, 0);
  if (handle < 0) Fail("script-open", 0);
  const uint16_t length = Transfer(kReadFile, handle, scriptText, kScriptLimit);
  CloseFile(handle);
  // A full read cannot be told from a longer file cut short, so 4095 bytes is the longest script
  // taken.
  if (length >= kScriptLimit) Fail("script-too-long", length);
  const uint16_t badLine = ParseScript(length);
  if (badLine != 0) Fail("script-line", badLine);
}

// DOS returns the vector in ES:BX. The segment is moved to AX before the caller's ES is restored.
uint32_t GetKeyVector() {
  uint16_t segment;
  uint16_t offset;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %%ax\n\tpopw %%es"
               : "=a"(segment), "=b"(offset)
               : "a"(WithHigh(kGetVector, kKeyboardVector))
               : "memory");
  return (static_cast<uint32_t>(segment) << 16) | offset;
}

// DOS takes the new handler in DS:DX, so DS is changed for the call alone and restored before
// other code reaches for its data.
void SetKeyVector(uint32_t vector) {
  const uint16_t segment = static_cast<uint16_t>(vector >> 16);
  const uint16_t offset = static_cast<uint16_t>(vector);
  asm volatile("pushw %%ds\n\tmovw %[seg], %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(WithHigh(kSetVector, kKeyboardVector)), "d"(offset), [seg] "r"(segment)
               : "memory");
}

// The block DOS reads to start a program, so the order and packing are fixed. Environment 0 gives
// the child a copy of the loader's own.
struct [[gnu::packed]] ExecBlock {
  uint16_t environment;
  uint16_t tailOffset, tailSegment;
  uint16_t fcb1Offset, fcb1Segment;
  uint16_t fcb2Offset, fcb2Segment;
};

// A command tail of length 0, closed by the carriage return DOS expects.
const char kEmptyTail[] = {0, '\r'};
constexpr uint16_t kFirstFcb = 0x5C;
constexpr uint16_t kSecondFcb = 0x6C;

void SayHexWord(uint16_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char digits[5] = {};
  // The shifts are 12, 8, 4 and 0, so leading zeros are kept: 0607h is said as 0607.
  for (int i = 0; i < 4; ++i) digits[i] = kDigits[(value >> (12 - 4 * i)) & 0xF];
  Say(digits);
}

// Snapshots the script did not reach get neither a file nor a shape line.
void WriteResults(uint16_t exitCode, uint16_t cursor, uint16_t shape) {
  for (uint8_t i = 0; i < snapshotCount; ++i) {
    if (snapshotTaken[i]) WriteWholeFile(snapshotNames[i], snapshots[i], kScreenBytes);
  }
  WriteWholeFile("FINAL.SCR", finalScreen, kScreenBytes);
  Say("exit ");
  SayNumber(exitCode);
  Say("\r\nhung ");
  SayNumber(hung ? 1 : 0);
  Say("\r\ncursor ");
  // The column is in the low byte and is said first, both counted from 1: 1805h becomes "6 25".
  SayNumber(LowByte(cursor) + 1u);
  Say(" ");
  SayNumber(HighByte(cursor) + 1u);
  Say("\r\nshape ");
  SayHexWord(shape);
  for (uint8_t i = 0; i < snapshotCount; ++i) {
    if (!snapshotTaken[i]) continue;
    Say("\r\nshape.");
    char name[9] = {};
    // Cuts the extension off again, so the line is named as in the script.
    for (int k = 0; k < 8 && snapshotNames[i][k] != '.'; ++k) name[k] = snapshotNames[i][k];
    Say(name);
    Say(" ");
    SayHexWord(snapshotShape[i]);
  }
  Say("\r\nscript ");
  // Two equal numbers mean that the whole script was played.
  SayNumber(position);
  Say(" ");
  SayNumber(itemCount);
  Say("\r\n");
  WriteWholeFile("RESULT.TXT", report, reportLength);
}

}  // namespace

// Called by KeyHook with interrupts on, for every INT 16h call of the child.
void HandleKeyCall() {
  const uint8_t function = HighByte(hookAx);
  const bool peek = function == 0x01 || function == 0x11;
  const bool read = function == 0x00 || function == 0x10;
  hookChain = 0;
  hookZero = 0;
  // Real keys go ahead of the script, which does not move during such a call.
  if ((!peek && !read) || BiosBufferHoldsKey()) {
    hookChain = 1;
    return;
  }
  // Steps that need no answer of their own are finished here and the loop takes the next one, so a
  // single call can pass a snap and still return the key after it.
  for (;;) {
    if (position >= itemCount) {
      if (!exhausted) {
        exhausted = true;
        exhaustedAt = Ticks();
      }
      // Within the grace time a program that polls hears "no key" and has the chance to end by
      // itself.
      if (peek && Ticks() - exhaustedAt < kGraceTicks) {
        hookZero = 1;
        return;
      }
      // A read cannot be answered with no key, so it waits here until the grace time is over.
      while (Ticks() - exhaustedAt < kGraceTicks) {
      }
      // Noted before Terminate, which does not return. DosStart reads it after the child is gone,
      // with FFh as the exit code.
      hung = true;
      Terminate(kHungExitCode);
    }
    const ScriptItem& item = items[position];
    switch (item.step) {
      case Step::kSnap:
        CopyScreen(snapshots[item.snapshot]);
        snapshotShape[item.snapshot] = ReadCursor().cx;
        snapshotTaken[item.snapshot] = true;
        ++position;
        continue;
      case Step::kIdle:
        // With idle 2, two polls get no key and the third goes on to the next item. A read drops
        // the rest of the idle count at once.
        if (peek && idleCalls < item.value) {
          ++idleCalls;
          hookZero = 1;
          return;
        }
        idleCalls = 0;
        ++position;
        continue;
      case Step::kTicks:
        // The wait starts at the first call that reaches this item, not when the key before it was
        // taken.
        if (!ticksRunning) {
          ticksRunning = true;
          ticksStart = Ticks();
        }
        if (peek && Ticks() - ticksStart < item.value) {
          hookZero = 1;
          return;
        }
        // A read waits the ticks out in place; a poll gets here when they have already passed.
        while (Ticks() - ticksStart < item.value) {
        }
        ticksRunning = false;
        ++position;
        continue;
      case Step::kKey:
        hookAx = item.value;
        // A poll shows the key and leaves it, so the read that follows gets the same one.
        if (read) ++position;
        return;
    }
  }
}

void DosStart() {
  ReadArguments();
  // The script is parsed in full before the program starts, so a bad line stops the run without
  // it.
  LoadScript();

  const uint16_t segment = platform::dos::CodeSegment();
  ExecBlock block{0, OffsetOf(kEmptyTail), segment, kFirstFcb, segment, kSecondFcb, segment};
  oldKeyVector = GetKeyVector();
  SetKeyVector((static_cast<uint32_t>(segment) << 16) | OffsetOf(reinterpret_cast<void*>(KeyHook)));
  const uint16_t execError = RunChild(programPath, &block);
  // Put back before the error check, because Fail ends the loader and its memory goes back to DOS.
  SetKeyVector(oldKeyVector);
  if (execError != 0) Fail("exec", execError);

  Registers r;
  r.ax = WithHigh(kChildReturnCode, 0);
  Interrupt<kDosServices>(r);
  // The low byte is the exit code; the high byte tells how the program ended and is dropped.
  const uint16_t exitCode = LowByte(r.ax);

  // Taken as the program left it, along with the cursor, before the results are written.
  CopyScreen(finalScreen);
  const Registers cursor = ReadCursor();
  WriteResults(exitCode, cursor.dx, cursor.cx);
  Terminate(0);
}
