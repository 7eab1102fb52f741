// The loopback judgement on readings no bench plug gives: inverted inputs,
// shorts where high wins, an input that follows nothing in particular.
#include <gtest/gtest.h>

#include "portcheck/loopback.h"
#include "portcheck/report.h"

namespace portchecktest {
namespace {

using portcheck::LoopbackReadings;

// The status byte for input levels (bit n: wire n's pin high).
uint8_t StatusFor(uint8_t levels) {
  uint8_t status = 0x07;
  const uint8_t bits[] = {0x08, 0x10, 0x20, 0x40};
  for (int n = 0; n < 4; ++n) {
    if ((levels & (1 << n)) != 0) status |= bits[n];
  }
  if ((levels & 0x10) == 0) status |= 0x80;  // Busy is inverted by the port
  return status;
}

// Readings of a plug that maps the data byte to input levels by `wiring`.
template <typename Wiring>
LoopbackReadings ReadingsOf(Wiring wiring) {
  LoopbackReadings readings;
  for (uint8_t n = 0; n < portcheck::kWireCount; ++n) {
    readings.aloneHigh[n] = StatusFor(wiring(static_cast<uint8_t>(1 << n)));
    readings.aloneLow[n] = StatusFor(wiring(static_cast<uint8_t>(0x1F & ~(1 << n))));
  }
  readings.allHigh = StatusFor(wiring(0x1F));
  readings.allLow = StatusFor(wiring(0x00));
  return readings;
}

std::string WireText(const portcheck::LoopbackVerdict& verdict, uint8_t wire) {
  const lpt::Text text = portcheck::WireText(portcheck::PlugKind::kData, wire, verdict.wires[wire]);
  return std::string(text.chars, text.length);
}

TEST(JudgeLoopbackTest, InputLevelsTakeBusyBackThroughItsInversion) {
  EXPECT_EQ(portcheck::InputLevels(0x87), 0x00);
  EXPECT_EQ(portcheck::InputLevels(0x7F), 0x1F);
  EXPECT_EQ(portcheck::InputLevels(0x07), 0x10);
  EXPECT_EQ(portcheck::InputLevels(0xA7), 0x04);
}

TEST(JudgeLoopbackTest, FaultsNoBenchPlugHasAreNamedToo) {
  struct Case {
    const char* what;
    uint8_t (*wiring)(uint8_t);
    uint8_t wire;
    const char* line;
  };
  const Case cases[] = {
      {"Paper end inverted", [](uint8_t d) { return static_cast<uint8_t>(d ^ 0x04); }, 2,
       "D2 -> pin 12 Paper end: inverted"},
      {"D1 and D2 shorted, high wins",
       [](uint8_t d) { return static_cast<uint8_t>((d & 0x06) != 0 ? d | 0x06 : d); }, 1,
       "D1 -> pin 13 Select: shorted to D2"},
      {"Select follows D3 instead of D1",
       [](uint8_t d) { return static_cast<uint8_t>((d & ~0x02) | ((d & 0x08) >> 2)); }, 1,
       "D1 -> pin 13 Select: follows D3 instead (crossed wires)"},
      {"D0, D2 and D4 touching, high wins",
       [](uint8_t d) { return static_cast<uint8_t>((d & 0x15) != 0 ? d | 0x15 : d); }, 4,
       "D4 -> pin 11 Busy: shorted to D0, D2"},
      // Low in every step a data line is low: seen from Busy, all five touch.
      {"Busy high only with all five high",
       [](uint8_t d) { return static_cast<uint8_t>((d & 0x0F) | (d == 0x1F ? 0x10 : 0)); }, 4,
       "D4 -> pin 11 Busy: shorted to D0, D1, D2, D3"},
      {"Busy low only with all five high",
       [](uint8_t d) { return static_cast<uint8_t>((d & 0x0F) | (d == 0x1F ? 0 : 0x10)); }, 4,
       "D4 -> pin 11 Busy: does not follow its output"},
      {"Select inverted but high with all five high",
       [](uint8_t d) { return static_cast<uint8_t>(d == 0x1F ? d : d ^ 0x02); }, 1,
       "D1 -> pin 13 Select: does not follow its output"},
      // Only the step with all five low tells this from a whole wire.
      {"Error high while D0 is, and with all five low",
       [](uint8_t d) { return static_cast<uint8_t>(d == 0 ? 0x01 : d); }, 0,
       "D0 -> pin 15 Error: does not follow its output"},
      {"Error high only with D0 alone low",
       [](uint8_t d) { return static_cast<uint8_t>((d & 0x1E) | (d == 0x1E ? 0x01 : 0)); }, 0,
       "D0 -> pin 15 Error: does not follow its output"},
  };
  for (const Case& c : cases) {
    const portcheck::LoopbackVerdict verdict = portcheck::JudgeLoopback(ReadingsOf(c.wiring));
    EXPECT_TRUE(verdict.plugFound) << c.what;
    EXPECT_EQ(WireText(verdict, c.wire), c.line) << c.what;
  }
}

}  // namespace
}  // namespace portchecktest
