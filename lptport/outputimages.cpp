// The images of the two output registers and the rule that turns a register
// bit into the level measured at its pin.
#include "lptport/outputimages.h"

#include "lptport/lines.h"
#include "lptport/portselect.h"
#include "platform/portio.h"
#include "screenkit/textout.h"

namespace lptport {

uint8_t DataImage = 0;
// With all bits set the inverted lines Strobe, Autofeed and Select-In are low, Init is high and
// the interrupt enable is on, once the image is written.
uint8_t ControlImage = 255;

namespace {

constexpr int16_t kLevelTextWidth = 2;

// Index = Level.
constexpr lpt::TextView kLevelTexts[] = {"lo", "HI", "ER"};

// Takes the level from the image, so it tells what the program last set, not what is measured at
// the pin.
Level ControlLineLevel(int16_t bitNumber, uint8_t straight) { return LineLevel(ControlImage, straight, bitNumber); }

// A line the port inverts is high when its bit is clear.
void SetInvertedLine(uint8_t mask, uint8_t level) {
  // The mask leaves the other lines alone: from 255, Strobe high gives 254 and Strobe low gives
  // 255 again.
  if (level != 0) {
    ControlImage = static_cast<uint8_t>(ControlImage & ~mask);
  } else {
    ControlImage = static_cast<uint8_t>(ControlImage | mask);
  }
  WriteControlImage();
}

}  // namespace

Level LineLevel(uint8_t value, uint8_t straight, int16_t bit) {
  // Must come before the shift, which is undefined for a negative count.
  if (bit < 0 || bit > 7) return kLevelNoBit;
  const Level b = static_cast<Level>((value >> bit) & 1);
  // For value $80 and bit 7, a straight line gives 1 and an inverted one 1 - 1 = 0.
  return straight != 0 ? b : static_cast<Level>(1 - b);
}

Level StrobeState() { return ControlLineLevel(kStrobeBitNumber, kLineInverted); }
Level AutofeedState() { return ControlLineLevel(kAutofeedBitNumber, kLineInverted); }
Level InitState() { return ControlLineLevel(kInitBitNumber, kLineStraight); }
Level SelectInState() { return ControlLineLevel(kSelectInBitNumber, kLineInverted); }
Level IrqEnableState() { return ControlLineLevel(kIrqEnableBitNumber, kLineStraight); }

void WriteLevelAt(int16_t column, int16_t row, lpt::TextView keyword, Level level) {
  // Larger values become "ER" too, which keeps the index inside the three texts.
  const Level shown = level <= kLevelNoBit ? level : kLevelNoBit;
  screenkit::WriteAt(column, row, keyword, kLevelTexts[shown], kLevelTextWidth);
}

void SetStrobe(uint8_t level) { SetInvertedLine(kStrobeBit, level); }
void SetAutofeed(uint8_t level) { SetInvertedLine(kAutofeedBit, level); }
void SetSelectIn(uint8_t level) { SetInvertedLine(kSelectInBit, level); }

// Init is not inverted by the port, so high sets the bit here; going through SetInvertedLine would
// swap the edges that load the board's latch.
void SetInit(uint8_t level) {
  if (level != 0) {
    ControlImage = static_cast<uint8_t>(ControlImage | kInitBit);
  } else {
    ControlImage = static_cast<uint8_t>(ControlImage & ~kInitBit);
  }
  WriteControlImage();
}

// Both port addresses are 0 until DerivePortSet has run, so the port must be chosen before the
// first write, the line setters included.
void WriteControlImage() { platform::PortWrite(ControlPort, ControlImage); }
void WriteDataImage() { platform::PortWrite(DataPort, DataImage); }

}  // namespace lptport
