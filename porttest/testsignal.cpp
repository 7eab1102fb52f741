// The test signal. It reads its ending key whole, so nothing of it reaches
// the loop as a command.
#include "porttest/testsignal.h"

#include <cstdint>

#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "testerkit/screenframe.h"
#include "testerkit/testsignal.h"
#include "platform/portio.h"
#include "porttest/loop.h"
#include "porttest/panels.h"
#include "screenkit/textout.h"

namespace porttest {
namespace {

constexpr screenkit::PlacedText kCommandLetters[] = {
    {5, 3, "LOW ", "D"},   {26, 11, "LOW ", "R"}, {47, 11, "LOW ", "L"},
    {54, 11, "LOW ", "I"}, {60, 11, "LOW ", "A"}, {70, 11, "LOW ", "S"},
};

void FlipD0() {
  if (LevelText(DataImage, lptport::kLineStraight, 0) == "lo") {
    DataImage = static_cast<uint8_t>(DataImage + 1);
  } else {
    DataImage = static_cast<uint8_t>(DataImage - 1);
  }
}

// One half period: D0 flips, its level shows in inverse video, the byte
// goes out alone (the control register is not touched), then the wait,
// which a key ends. True when a key came.
bool TestHalfPeriod() {
  FlipD0();
  screenkit::WriteAt(69, 5, "INV ", LevelText(DataImage, lptport::kLineStraight, 0), 0);
  DrawDataByteFields();
  platform::PortWrite(lptport::DataPort, DataImage);
  return testerkit::WaitHalfPeriod();
}

}  // namespace

// At least one flip; a key ends the wait after it at once. D0 keeps the
// level of the last flip.
void RunTest() {
  testerkit::OpenTestSignal(kCommandLetters);
  testerkit::RepeatUntilKey(TestHalfPeriod);
  testerkit::DrawKeyHints(74);
}

}  // namespace porttest
