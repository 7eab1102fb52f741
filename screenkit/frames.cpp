#include "screenkit/frames.h"

#include "platform/console.h"
#include "screenkit/textout.h"

using namespace lpt::literals;

namespace screenkit {
namespace {

using lpt::TextView;

// Corners and lines in drawing order: top left, top right, horizontal,
// vertical, bottom left, bottom right.
constexpr auto kDoubleBox = "╔╗═║╚╝"_cp;
constexpr auto kSingleBox = "┌┐─│└┘"_cp;

enum BoxPart { kTopLeft, kTopRight, kHorizontal, kVertical, kBottomLeft, kBottomRight };

// A corner in column 80 of row 25 would scroll the whole screen, the frame
// with it; so frames keep to rows 1..24.
constexpr int16_t kLastFrameRow = 24;

int16_t Clamp(int16_t value, int16_t low, int16_t high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

void Swap(int16_t& a, int16_t& b) {
  const int16_t t = a;
  a = b;
  b = t;
}

}  // namespace

void DrawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom, TextView keyword, uint8_t kind) {
  left = Clamp(left, 1, platform::kScreenColumns);
  right = Clamp(right, 1, platform::kScreenColumns);
  top = Clamp(top, 1, kLastFrameRow);
  bottom = Clamp(bottom, 1, kLastFrameRow);
  if (left > right) Swap(left, right);
  if (top > bottom) Swap(top, bottom);
  // Unlike WriteAt, a frame does not complain about the keyword.
  if (!IsAttrKeyword(keyword)) keyword = "LOW ";

  const auto& box = kind == kDoubleLines ? kDoubleBox : kSingleBox;
  auto part = [&box](BoxPart p) { return TextView(box.chars + p, 1); };

  WriteAt(left, top, keyword, part(kTopLeft), 1);
  WriteAt(right, top, keyword, part(kTopRight), 1);
  for (int16_t column = static_cast<int16_t>(left + 1); column < right; ++column) {
    WriteAt(column, top, keyword, part(kHorizontal), 1);
    WriteAt(column, bottom, keyword, part(kHorizontal), 1);
  }
  for (int16_t row = static_cast<int16_t>(top + 1); row < bottom; ++row) {
    WriteAt(left, row, keyword, part(kVertical), 1);
    WriteAt(right, row, keyword, part(kVertical), 1);
  }
  WriteAt(left, bottom, keyword, part(kBottomLeft), 1);
  WriteAt(right, bottom, keyword, part(kBottomRight), 1);
}

}  // namespace screenkit
