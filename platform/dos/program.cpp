// The DOS entry (called by the start-up code), the program's end through
// INT 21h AH=4Ch, and the runtime stop report in the form DOS users know
// from their compilers' run-time libraries: "Runtime error 101 at 1A2B:0345."
#include "platform/program.h"

#include "platform/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/console.h"

extern "C" {
using StartupRoutine = void (*)();
extern StartupRoutine __init_array_start[];
extern StartupRoutine __init_array_end[];
[[noreturn]] void DosStart();
}

namespace platform {
namespace {

constexpr uint8_t kTerminate = 0x4C;

// The report line, built in place: a Text would cost its whole 256 bytes
// of start image in the file.
struct ReportLine {
  char chars[40];
  uint16_t length = 0;

  void Add(const char* text) {
    while (*text != '\0') chars[length++] = *text++;
  }
  void AddDecimal(uint16_t value) {
    char digits[5];
    uint8_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0) chars[length++] = digits[--count];
  }
  void AddHexWord(uint16_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) chars[length++] = kDigits[(value >> shift) & 0xF];
  }
};

}  // namespace

void EndProgram(uint8_t exitCode) {
  dos::MoveBelowOutput();
  dos::ShowCursorPlace();
  dos::Registers r;
  r.ax = dos::WithHigh(kTerminate, exitCode);
  dos::Interrupt<dos::kDosServices>(r);
  __builtin_unreachable();
}

// DOS looks for Ctrl-C only in its own console calls, which the programs do
// not make: nothing ends them from outside.
void KeepPortForInterrupt(uint16_t, uint8_t, uint16_t, uint8_t) {}
void ForgetPortForInterrupt() {}

// Nothing stops a DOS program and lets it go on.
bool TakeResumedAfterStop() { return false; }

// The place is the caller's return address in its code segment. The step
// text is for platforms that name files instead.
void RuntimeStop(uint16_t errorNumber, lpt::TextView) {
  const uint16_t offset = static_cast<uint16_t>(
      reinterpret_cast<uintptr_t>(__builtin_extract_return_addr(__builtin_return_address(0))));
  ReportLine report;
  report.Add("Runtime error ");
  report.AddDecimal(errorNumber);
  report.Add(" at ");
  report.AddHexWord(dos::CodeSegment());
  report.Add(":");
  report.AddHexWord(offset);
  report.Add(".");

  dos::MoveBelowOutput();
  SetTextAttr(kAttrNormal);
  WriteChars(lpt::TextView(report.chars, report.length));
  LineEnd();
  dos::ShowCursorPlace();
  dos::Registers r;
  r.ax = dos::WithHigh(kTerminate, static_cast<uint8_t>(errorNumber));
  dos::Interrupt<dos::kDosServices>(r);
  __builtin_unreachable();
}

}  // namespace platform

void DosStart() {
  for (StartupRoutine* routine = __init_array_start; routine != __init_array_end; ++routine) {
    (*routine)();
  }
  platform::dos::StartConsole();
  ProgramMain();
  platform::EndProgram(0);
}
