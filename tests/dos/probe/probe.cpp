// A small program on the DOS platform alone, for the harness: it shows what
// the platform reads (BIOS table, port, cursor shape, clock, delays, files)
// and echoes keys, and ends in each of the ways a program can end.
#include "platform/biosdata.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/portio.h"
#include "platform/program.h"
#include "platform/speaker.h"
#include "platform/textfile.h"
#include "platform/videobios.h"

namespace {

using lpt::Text;
using lpt::TextView;

// Offset of the 32-bit tick count in the BIOS data area. The low word comes first, so Ticks finds
// the high word two bytes further on.
constexpr uint16_t kBiosTickCount = 0x6C;

// Works from the highest digit down and keeps leading zeros: 3BCh with 4 digits is shifted by 12,
// 8, 4 and 0 and gives 03BC. Bits above the requested digits are dropped. More than 8 digits would
// shift by 32 or more, which is undefined for this type.
void AppendHex(Text& text, uint32_t value, int digits) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    text.Append(static_cast<uint8_t>(kDigits[(value >> shift) & 0xF]));
  }
}

// The digits come out lowest first, so they are collected and then appended backwards. Ten places
// hold the largest value, 4294967295, and the loop runs at least once so that zero gives "0".
void AppendDecimal(Text& text, uint32_t value) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) text.Append(static_cast<uint8_t>(digits[--count]));
}

// The attribute goes back to normal after the text, so a bright or inverse row does not colour
// what is written next.
void Show(int16_t column, int16_t row, uint8_t attribute, TextView text) {
  platform::GotoXY(column, row);
  platform::SetTextAttr(attribute);
  platform::WriteChars(text);
  platform::SetTextAttr(platform::kAttrNormal);
}

// The high word is widened before the shift, because a 16-bit int would lose it.
uint32_t Ticks() {
  return platform::BiosDataWord(kBiosTickCount) |
         (static_cast<uint32_t>(platform::BiosDataWord(kBiosTickCount + 2)) << 16);
}

void ShowBiosTable() {
  Text line("LPT ");
  // The top two bits of this byte hold the number of parallel ports: C0h shifted by 6 shows as 3.
  AppendDecimal(line, platform::BiosDataByte(platform::kBiosEquipmentHigh) >> 6);
  // All three table entries are shown whatever the count says; each is a word, hence the step of
  // 2.
  for (uint16_t i = 0; i < 3; ++i) {
    line.Append(" ");
    AppendHex(line, platform::BiosDataWord(platform::kBiosLptBases + 2 * i), 4);
  }
  Show(1, 2, platform::kAttrNormal, line);
}

// Writes two patterns to the first port's data register and reads the status register, one address
// up, after each, so the row shows whether the status follows the data. With a base of zero no
// port is touched and the row is just PORT.
void ShowPort() {
  const uint16_t base = platform::BiosDataWord(platform::kBiosLptBases);
  Text line("PORT");
  if (base != 0) {
    constexpr uint8_t kDataBytes[] = {0x80, 0x00};
    for (uint8_t data : kDataBytes) {
      platform::PortWrite(base, data);
      line.Append(" D");
      AppendHex(line, data, 2);
      line.Append(" S");
      AppendHex(line, platform::PortRead(base + 1), 2);
    }
  }
  Show(1, 3, platform::kAttrNormal, line);
}

void ShowCursorShape() {
  uint8_t start = 0;
  uint8_t end = 0;
  platform::ReadCursorShape(start, end);
  // A start line beyond the end line hides the cursor. The old shape must be read before this, as
  // it is put back below.
  platform::SetCursorShape(0x0F, 0x00);
  uint8_t hiddenStart = 0;
  uint8_t hiddenEnd = 0;
  platform::ReadCursorShape(hiddenStart, hiddenEnd);
  platform::SetCursorShape(start, end);
  Text line("SHAPE ");
  AppendHex(line, start, 2);
  line.Append(" ");
  AppendHex(line, end, 2);
  line.Append(" HIDDEN ");
  AppendHex(line, hiddenStart, 2);
  line.Append(" ");
  AppendHex(line, hiddenEnd, 2);
  Show(1, 4, platform::kAttrNormal, line);
}

void ShowClock() {
  const platform::CalendarDate date = platform::ReadDate();
  const platform::TimeOfDay time = platform::ReadTime();
  Text line("DATE ");
  // Numbers get no leading zeros, so a time of 9:05 is shown as 9:5.
  AppendDecimal(line, date.year);
  line.Append("-");
  AppendDecimal(line, date.month);
  line.Append("-");
  AppendDecimal(line, date.day);
  line.Append(" TIME ");
  AppendDecimal(line, time.hour);
  line.Append(":");
  AppendDecimal(line, time.minute);
  Show(1, 5, platform::kAttrNormal, line);
}

// Ticks (55 ms) that one 1000 ms delay and fifty 20 ms delays take.
void ShowDelays() {
  // At 55 ms a tick, 1000 ms should count as 18 or 19, depending on where in a tick the delay
  // begins.
  uint32_t start = Ticks();
  platform::DelayMs(1000);
  Text line("DELAY 1000MS ");
  AppendDecimal(line, Ticks() - start);
  start = Ticks();
  // These add up to the same 1000 ms, so an error made once per call grows fiftyfold and shows
  // against the single long delay.
  for (int i = 0; i < 50; ++i) platform::DelayMs(20);
  line.Append(" 50X20MS ");
  AppendDecimal(line, Ticks() - start);
  platform::SpeakerOn(2000);
  platform::DelayMs(100);
  platform::SpeakerOff();
  Show(1, 6, platform::kAttrNormal, line);
}

// The number is the step's DOS error code, except for the exists steps, where 1 means found and 0
// not found.
void AppendResult(Text& line, TextView step, uint16_t error) {
  line.Append(" ");
  line.Append(step);
  line.Append("=");
  AppendDecimal(line, error);
}

// The steps go on whatever the earlier ones returned, so the row shows a code for each. The file
// is left on the disk, so the first exists tells whether an earlier run has been here.
void ShowFiles() {
  constexpr TextView kName = "C:\\PROBE.TXT";
  Text line("FILE");
  AppendResult(line, "exists", platform::FileExists(kName) ? 1 : 0);
  platform::FileHandle handle = -1;
  AppendResult(line, "create", platform::FileCreate(kName, handle));
  AppendResult(line, "write", platform::FileWriteLine(handle, "first line"));
  AppendResult(line, "close", platform::FileClose(handle));
  AppendResult(line, "append", platform::FileOpenAppend(kName, handle));
  AppendResult(line, "write", platform::FileWriteLine(handle, "second line"));
  AppendResult(line, "close", platform::FileClose(handle));
  AppendResult(line, "exists", platform::FileExists(kName) ? 1 : 0);
  Show(1, 7, platform::kAttrNormal, line);

  // These steps count on C:\NODIR being absent; their errors are shown as numbers and do not end
  // the program.
  Text missing("MISSING");
  AppendResult(missing, "append", platform::FileOpenAppend("C:\\NODIR\\X.TXT", handle));
  AppendResult(missing, "create", platform::FileCreate("C:\\NODIR\\X.TXT", handle));
  AppendResult(missing, "exists", platform::FileExists("C:\\NODIR") ? 1 : 0);
  Show(1, 8, platform::kAttrNormal, missing);
}

// Fills row 25 past its end: the last character wraps and scrolls the
// screen up by one row.
void WrapAndScroll() {
  platform::GotoXY(1, 25);
  platform::SetTextAttr(platform::kAttrInverse);
  // Eight times ten characters fill the 80 columns exactly, so WRAP lands on the fresh row.
  for (int i = 0; i < 8; ++i) platform::WriteChars("0123456789");
  platform::WriteChars("WRAP");
  platform::SetTextAttr(platform::kAttrNormal);
  platform::LineEnd();
  platform::WriteChars("AFTER");
}

// Echoes the keys on row 11 as their codes (an extended key as 0:second
// code) and acts on the command keys.
void KeyLoop() {
  Show(1, 10, platform::kAttrBright, "KEYS q=end x=exit 7 r=runtime stop w=wrap b=bell t=delays");
  // The echo is never cleared: each key redraws the whole history since the loop began.
  Text echo("KEYS");
  for (;;) {
    while (!platform::KeyPressed()) {
    }
    const uint8_t code = platform::ReadKey();
    echo.Append(" ");
    AppendDecimal(echo, code);
    // The second code has to be taken here. Left for the next pass, it would count as a key of its
    // own: Alt+F10 sends 0 and 113, and 113 is also 'q'.
    if (code == 0) {
      echo.Append(":");
      AppendDecimal(echo, platform::ReadKey());
    }
    // Shown before the key is acted on, so the code is on the screen even if the action ends the
    // program.
    Show(1, 11, platform::kAttrInverse, echo);
    switch (code) {
      case 'q':
        return;
      case 'x':
        // Neither EndProgram nor RuntimeStop comes back, so these two cases need no break.
        platform::EndProgram(7);
      case 'r':
        platform::RuntimeStop(platform::kDosDiskFull, "write");
      case 'w':
        WrapAndScroll();
        break;
      case 'b':
        platform::Bell();
        break;
      case 't':
        ShowDelays();
        break;
      default:
        break;
    }
  }
}

}  // namespace

void ProgramMain() {
  platform::SetTextAttr(platform::kAttrNormal);
  platform::ClearScreen();
  Show(1, 1, platform::kAttrBright, "DOS PROBE");
  ShowBiosTable();
  ShowPort();
  ShowCursorShape();
  ShowClock();
  ShowFiles();
  // Only q returns from here, so BYE marks the end by a plain return from ProgramMain.
  KeyLoop();
  Show(1, 13, platform::kAttrNormal, "BYE");
}
