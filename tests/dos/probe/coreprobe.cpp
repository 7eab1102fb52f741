// The core's arithmetic as the 16-bit build computes it: number fields
// (doubles on the coprocessor), decimal texts of 32-bit values, and the
// logger's stamp texts, one result a row, for comparison with the values
// the rules give.
#include "platform/console.h"
#include "platform/program.h"
#include "screenkit/textout.h"
#include "stormlog/stamp.h"

namespace {

struct NumberField {
  double value;
  int16_t width;
  int16_t decimals;
};

// Rows 1 to 19, in this order.
constexpr NumberField kNumberFields[] = {
    {3, 2, 0},       {-7, 2, 0},      {12, 2, 0},         {-12, 2, 0},    {127, 5, 0},
    {100000, 6, 0},  {-42, 6, 0},     {3.14159, 8, 2},    {-3.14159, 8, 2}, {12345.6, 8, 2},
    {2.25, 6, 1},    {0.5, 4, 2},     {-0.5, 4, 2},       {999, 4, 0},    {1000, 4, 0},
    {0, 3, 0},       {0.15, 6, 1},    {2.675, 8, 2},      {32767, 6, 0},
};

void ShowNumberFields() {
  int16_t row = 1;
  for (const NumberField& field : kNumberFields) {
    screenkit::WriteAt(1, row, "LOW ", "|", 0);
    screenkit::WriteNumAt(2, row, "LOW ", field.value, field.width, field.decimals);
    screenkit::WriteAt(static_cast<int16_t>(2 + field.width), row, "LOW ", "|", 0);
    ++row;
  }
}

// Row 20: NumText of 7, -5, 1234 (width 3) and the smallest 32-bit value.
void ShowNumTexts() {
  lpt::Text line;
  line.Append(screenkit::NumText(7, 3));
  line.Append("|");
  line.Append(screenkit::NumText(-5, 3));
  line.Append("|");
  line.Append(screenkit::NumText(1234, 3));
  line.Append("|");
  line.Append(screenkit::NumText(-2147483647 - 1, 11));
  line.Append("|");
  line.Append(screenkit::NumText(2147483647, 11));
  screenkit::WriteAt(1, 20, "LOW ", line, 0);
}

void ShowEvent(int16_t row, stormlog::StampMemory& memory, platform::TimeOfDay time,
               uint8_t strength) {
  const platform::CalendarDate date{1999, 7, 14};
  const int16_t milli = stormlog::TakeMilliStamp(memory, time.hundredths);
  const lpt::Text line = stormlog::EventLine(stormlog::DateText(date), stormlog::TimeText(time, milli),
                                             stormlog::StrengthText(strength));
  screenkit::WriteAt(1, row, "LOW ", line, 0);
}

// Rows 21 to 24: two events within one clock step, one at 9:30, one at
// midnight; the day's file name at the end of row 20.
void ShowStamps() {
  stormlog::StampMemory memory;
  ShowEvent(21, memory, platform::TimeOfDay{15, 32, 7, 45}, 42);
  ShowEvent(22, memory, platform::TimeOfDay{15, 32, 7, 45}, 127);
  stormlog::StampMemory fresh;
  ShowEvent(23, fresh, platform::TimeOfDay{9, 30, 0, 0}, 0);
  stormlog::StampMemory another;
  ShowEvent(24, another, platform::TimeOfDay{0, 0, 0, 0}, 7);
  screenkit::WriteAt(45, 20, "LOW ", stormlog::LogFileName(platform::CalendarDate{1999, 7, 14}), 0);
}

}  // namespace

void ProgramMain() {
  platform::SetTextAttr(platform::kAttrNormal);
  platform::ClearScreen();
  ShowNumberFields();
  ShowNumTexts();
  ShowStamps();
}
