// The console writes into the cell model only; the terminal is drawn from
// it when the program waits (see terminal.h), so a poll loop that rewrites
// the same texts costs no output at all.
#include "platform/console.h"

#include "platform/posix/terminal.h"
#include "platform/textscreen.h"

namespace platform {

void ClearScreen() { textscreen::Clear(); }
void GotoXY(int16_t column, int16_t row) { textscreen::Goto(column, row); }
int16_t CursorColumn() { return textscreen::Column(); }
int16_t CursorRow() { return textscreen::Row(); }
void WriteChars(lpt::TextView text) { textscreen::Write(text); }
uint8_t TextAttr() { return textscreen::Attribute(); }
void SetTextAttr(uint8_t attribute) { textscreen::SetAttribute(attribute); }
void Bell() { posixterm::Bell(); }
void LineEnd() { textscreen::NewLine(); }

}  // namespace platform
