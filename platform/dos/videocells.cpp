// The cell store on DOS: the text-mode video memory, one word per cell
// (character low, attribute high), read and written in place.
#include "platform/cellstore.h"
#include "platform/dos/console.h"
#include "platform/dos/dos.h"

namespace platform {
namespace {

constexpr uint16_t kColourTextSegment = 0xB800;
constexpr uint16_t kMonoTextSegment = 0xB000;
constexpr uint16_t kBiosVideoMode = 0x49;
constexpr uint8_t kMonoTextMode = 7;
constexpr uint16_t kCellBytes = 2;

uint16_t videoSegment = kColourTextSegment;

uint16_t CellOffset(int16_t column, int16_t row) {
  return static_cast<uint16_t>(((row - 1) * textscreen::kColumns + (column - 1)) * kCellBytes);
}

}  // namespace

namespace textscreen {

Cell ReadCell(int16_t column, int16_t row) {
  const uint16_t word = dos::FarReadWord(videoSegment, CellOffset(column, row));
  return Cell{dos::LowByte(word), dos::HighByte(word)};
}

void WriteCell(int16_t column, int16_t row, Cell cell) {
  dos::FarWriteWord(videoSegment, CellOffset(column, row), dos::WithHigh(cell.attribute, cell.character));
}

}  // namespace textscreen

namespace dos {

void FindVideoMemory() {
  if (FarReadByte(kBiosDataSegment, kBiosVideoMode) == kMonoTextMode) videoSegment = kMonoTextSegment;
}

}  // namespace dos
}  // namespace platform
