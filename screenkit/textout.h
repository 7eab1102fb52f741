// Positioned text: every output of the programs names its place (column,
// row) and its attribute by a keyword of four characters ("LOW ", "HIGH",
// "INV "), so no program sets the console attribute itself. A fixed text
// with its place and keyword is a `PlacedText`, the entry of every table of
// fixed screen texts. Also the fixed-width binary, hexadecimal and decimal
// texts of the panels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace screenkit {

// Writes `text` at (column, row), padded with blanks to `width` (0: none),
// in the keyword's attribute; the cursor is left at (column, row) and the
// attribute as it was. An unknown keyword rings the bell and writes a line
// end first, then the text in the unchanged attribute.
void WriteAt(int16_t column, int16_t row, lpt::TextView keyword, lpt::TextView text, int16_t width);

struct PlacedText {
  int16_t column;
  int16_t row;
  lpt::TextView keyword;
  lpt::TextView text;
};

// WriteAt without padding.
void WritePlaced(const PlacedText& placed);

// Every entry in order, so a later one wins where two share cells.
void WritePlaced(const PlacedText* texts, size_t count);

template <size_t N>
void WritePlaced(const PlacedText (&texts)[N]) {
  WritePlaced(texts, N);
}

// A number field of `width` columns (sign column first) with `decimals`
// digits after the point; a number that does not fit shows the overflow
// text (">" or "<", the sign, then nines). Halves round away from zero; the
// value counts as the 15-digit decimal nearest to it (0.15 shows as 0.2 with
// one decimal), or exactly where a field shows more digits than that.
void WriteNumAt(int16_t column, int16_t row, lpt::TextView keyword, double value, int16_t width,
                int16_t decimals);

// True for "LOW ", "HIGH" and "INV "; only the first four characters count.
bool IsAttrKeyword(lpt::TextView keyword);

lpt::Text BinText(uint8_t value);        // 8 characters, bit 7 first
lpt::Text HexText(uint8_t value);        // 2 upper-case digits
lpt::Text HexWordText(uint16_t value);   // 4 upper-case digits
lpt::Text NumText(int32_t value, int16_t width);  // right-aligned, cut to width

}  // namespace screenkit
