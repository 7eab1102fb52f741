// A small program on the real Linux terminal platform, for trying the
// console by hand (in tmux) and for the tests that run a whole program.
// POSIX_DEMO picks what it does:
//   (unset)       a frame with umlauts; shows each key's codes; F10 clears
//                 the screen and ends
//   keep          as above, but ends without clearing the screen
//   poll          the same texts rewritten in a KeyPressed loop until a key
//   runtime-stop  the frame, then a failing create and the runtime stop
//   keep-port     as poll, with control 15h and data 5Ah of the port at
//                 378h kept for an interrupt
//   forget-port   as keep-port, but forgotten again before the poll
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/speaker.h"
#include "platform/textfile.h"
#include "platform/videobios.h"

using namespace lpt::literals;

namespace {

using namespace platform;

void WriteAt(int16_t column, int16_t row, lpt::TextView text, uint8_t attribute) {
  GotoXY(column, row);
  SetTextAttr(attribute);
  WriteChars(text);
}

void DrawFrame() {
  SetTextAttr(kAttrNormal);
  ClearScreen();
  WriteAt(10, 3, "╔══════════════════════════════════════╗"_cp, kAttrNormal);
  for (int16_t row = 4; row <= 7; ++row) {
    WriteAt(10, row, "║                                      ║"_cp, kAttrNormal);
  }
  WriteAt(10, 8, "╚══════════════════════════════════════╝"_cp, kAttrNormal);
  WriteAt(12, 4, "Schnittstelle für Drucker"_cp, kAttrBright);
  WriteAt(12, 5, "Größe: 80 x 25, Wärme ±3°"_cp, kAttrNormal);
  WriteAt(12, 6, " INV "_cp, kAttrInverse);
  WriteAt(12, 7, "F10 = Ende"_cp, kAttrNormal);
}

bool Mode(const char* name) {
  const char* mode = std::getenv("POSIX_DEMO");
  return mode != nullptr && std::strcmp(mode, name) == 0;
}

char HexDigit(uint8_t value) { return static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10); }

// Each key on a row of its own, so that its text is sent whole.
void ShowKey(uint8_t first, uint8_t second) {
  static int16_t keys = 0;
  char text[] = "Taste: 00 00";
  text[7] = HexDigit(first >> 4);
  text[8] = HexDigit(first & 15);
  text[10] = HexDigit(second >> 4);
  text[11] = HexDigit(second & 15);
  WriteAt(12, static_cast<int16_t>(10 + keys++ % 12), lpt::TextView(text, 12), kAttrNormal);
}

void PollUntilKey() {
  SetCursorShape(0x20, 0);
  while (!KeyPressed()) {
    for (int16_t row = 12; row < 22; ++row) {
      WriteAt(12, row, "Status: lo HI lo HI"_cp, kAttrNormal);
      WriteAt(40, row, "Wert: 255"_cp, kAttrBright);
    }
  }
  SetCursorShape(6, 7);
}

}  // namespace

void ProgramMain() {
  DrawFrame();
  if (Mode("runtime-stop")) {
    FileHandle handle = 0;
    const uint16_t error = FileCreate("c:\\Zorodavi\\19990714.GEW", handle);
    if (error != kDosOk) RuntimeStop(error, "create");
    return;
  }
  if (Mode("keep-port") || Mode("forget-port")) {
    KeepPortForInterrupt(0x37A, 0x15, 0x378, 0x5A);
    if (Mode("forget-port")) ForgetPortForInterrupt();
    PollUntilKey();
  }
  if (Mode("poll")) PollUntilKey();
  for (;;) {
    const uint8_t first = ReadKey();
    const uint8_t second = first == 0 ? ReadKey() : 0;
    if (first == 0 && second == kKeyF10) break;
    if (first == 'b') {
      SpeakerOn(2000);
      DelayMs(100);
      SpeakerOff();
    }
    ShowKey(first, second);
  }
  if (!Mode("keep")) {
    SetTextAttr(kAttrNormal);
    ClearScreen();
  }
}
