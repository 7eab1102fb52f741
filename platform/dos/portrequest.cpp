// The command line on DOS: `PORTCHK N` names the port (1..3) as --port N
// does on Linux, so a batch file runs it without the dialog; the tail after
// the name is read from the program segment prefix.
#include "platform/portrequest.h"

#include "platform/dos/dos.h"
#include "platform/dos/console.h"
#include "platform/exitcodes.h"
#include "platform/program.h"
#include "platform/textfile.h"

namespace platform {
namespace {

constexpr uint16_t kCommandTail = 0x80;  // in the PSP: length, then the characters
constexpr uint8_t kMaxTailLength = 127;
constexpr FileHandle kStandardOutput = 1;
constexpr FileHandle kStandardError = 2;
constexpr int16_t kHighestPort = 3;

const lpt::TextView kUsage[] = {
    "Usage: PORTCHK [N]   check LPTN (1..3) without the port dialog; this stands",
    "                     for the answer J to the printer warning. Without N the",
    "                     dialog asks. The report goes to standard output:",
    "                     PORTCHK 1 > REPORT.TXT",
    "ERRORLEVEL: 0 passed, 1 a check failed, 2 a bad argument or a port not",
    "installed, 3 no loopback plug, 4 no port, 5 the report could not be written.",
};

bool tailRead = false;
int16_t requestedPort = 0;

uint8_t TailByte(uint16_t index) { return dos::FarReadByte(dos::CodeSegment(), kCommandTail + 1 + index); }

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

[[noreturn]] void EndWithUsage(FileHandle handle, uint8_t exitCode) {
  dos::ShowCursorPlace();
  for (const lpt::TextView line : kUsage) FileWriteLine(handle, line);
  dos::TakeCursorFromBios();
  EndProgram(exitCode);
}

// Blank, or one digit 1..3, or /? for the usage; anything else ends the
// program with the usage on the screen (standard error) and code 2.
void ReadTail() {
  tailRead = true;
  uint8_t length = dos::FarReadByte(dos::CodeSegment(), kCommandTail);
  if (length > kMaxTailLength) length = kMaxTailLength;
  uint16_t from = 0;
  while (from < length && IsBlank(TailByte(from))) ++from;
  uint16_t to = length;
  while (to > from && (IsBlank(TailByte(to - 1)) || TailByte(to - 1) == '\r')) --to;
  if (from == to) return;
  if (to - from == 2 && TailByte(from) == '/' && TailByte(from + 1) == '?') EndWithUsage(kStandardOutput, 0);
  const uint8_t digit = TailByte(from);
  if (to - from != 1 || digit < '1' || digit > '0' + kHighestPort) EndWithUsage(kStandardError, kExitBadSetting);
  requestedPort = static_cast<int16_t>(digit - '0');
}

}  // namespace

int16_t RequestedPortNumber() {
  if (!tailRead) ReadTail();
  return requestedPort;
}

// DOS offers no repeated checks: nothing could end them.
uint32_t RequestedPasses() { return 1; }

}  // namespace platform
