// Drives the bench at its registers, as a program would, on the fake's
// virtual time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bench/bench.h"
#include "platform/fake/fake.h"

namespace benchtest {

constexpr uint16_t kBase = 0x378;
constexpr uint16_t kData = kBase;
constexpr uint16_t kStatus = kBase + 1;
constexpr uint16_t kControl = kBase + 2;

// Control register bits.
constexpr uint8_t kStrobeBit = 0x01;    // set: Strobe pin low
constexpr uint8_t kAutofeedBit = 0x02;  // set: Autofeed pin low
constexpr uint8_t kInitBit = 0x04;      // set: Init pin high
constexpr uint8_t kSelectInBit = 0x08;  // set: Select-In pin low

constexpr uint8_t kErrorStatusBit = 0x08;

// The select number's bits reversed into the high nibble, as the board wants it.
constexpr uint8_t kSelectPattern[16] = {0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0,
                                        0x10, 0x90, 0x50, 0xD0, 0x30, 0xB0, 0x70, 0xF0};

class BenchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::fake::Reset();
    Configure("");
  }
  void TearDown() override { bench::Reset(); }

  static void Configure(const std::string& settings) {
    char message[200] = {};
    ASSERT_TRUE(bench::Configure(settings.c_str(), message, sizeof message)) << message;
  }

  // Latches the select number and address nibble with one Init pulse,
  // leaving every other control line high.
  static void Select(uint8_t selectNumber, uint8_t nibble = 0) {
    bench::Write(kData, static_cast<uint8_t>(kSelectPattern[selectNumber] | nibble));
    bench::Write(kControl, 0);
    bench::Write(kControl, kInitBit);
    bench::Write(kControl, 0);
  }

  // Both halves through the status lines, taken as read.
  static uint8_t ReadByte(uint8_t extraControl = 0) {
    bench::Write(kControl, static_cast<uint8_t>(kSelectInBit | extraControl));
    const uint8_t low = static_cast<uint8_t>(bench::Read(kStatus) >> 4);
    bench::Write(kControl, extraControl);
    const uint8_t high = bench::Read(kStatus) & 0xF0;
    return static_cast<uint8_t>(high | low);
  }

  static bool ErrorHigh() { return (bench::Read(kStatus) & kErrorStatusBit) != 0; }

  static bench::BoardView Board(uint8_t port = 1) {
    bench::BoardView view;
    EXPECT_TRUE(bench::ObserveBoard(port, view));
    return view;
  }

  static void StrobePulse() {
    bench::Write(kControl, kStrobeBit);
    bench::Write(kControl, 0);
  }

  static void Command(const std::string& line) {
    char message[200] = {};
    ASSERT_TRUE(bench::Command(line.c_str(), message, sizeof message)) << message;
  }
};

}  // namespace benchtest
