#include "screenkit/cursor.h"

#include "platform/videobios.h"

namespace cursor {
namespace {

// A start line after the end line: no cursor on a VGA.
constexpr uint8_t kHiddenStart = 0x0F;
constexpr uint8_t kHiddenEnd = 0x00;

// The shape at start-up; the usual underline until SaveCursor has run.
uint8_t savedStart = 6;
uint8_t savedEnd = 7;

}  // namespace

void ReadShape(uint8_t& start, uint8_t& end) { platform::ReadCursorShape(start, end); }

void SaveCursor() { ReadShape(savedStart, savedEnd); }

void HideCursor() { platform::SetCursorShape(kHiddenStart, kHiddenEnd); }

void RestoreCursor() { platform::SetCursorShape(savedStart, savedEnd); }

}  // namespace cursor
