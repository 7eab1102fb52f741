// The fake's screen as a test reads it: the cells of the console, the
// cursor and its shape, the bells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::fake {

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

size_t BellCount();

}  // namespace platform::fake
