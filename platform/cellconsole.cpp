// The console of every platform on the cell model: the Linux terminal draws
// the cells when the program waits (see posix/terminal.h), so a poll loop
// that rewrites the same texts costs no output at all; the test fake reads
// them back; on DOS they are the video memory. Each gives its own bell.
#include "platform/console.h"

#include "platform/textscreen.h"

namespace platform {

void ClearScreen() { textscreen::Clear(); }
void GotoXY(int16_t column, int16_t row) { textscreen::Goto(column, row); }
int16_t CursorColumn() { return textscreen::Column(); }
int16_t CursorRow() { return textscreen::Row(); }
void WriteChars(lpt::TextView text) { textscreen::Write(text); }
uint8_t TextAttr() { return textscreen::Attribute(); }
void SetTextAttr(uint8_t attribute) { textscreen::SetAttribute(attribute); }
void LineEnd() { textscreen::NewLine(); }

}  // namespace platform
