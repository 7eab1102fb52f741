// Runs the port tester on the test fake: one port at 378h holding the bytes
// a test gives, the printer warning answered and the port chosen, then the
// keys a test pushes.
#pragma once

#include <cstdint>

#include "porttest/loop.h"
#include "tests/support/program_fixture.h"

namespace porttesttest {

using namespace programtest;

// A fresh machine with one port whose registers read `data`, `control`
// and `status`; the warning and the port list are answered.
inline void StartFresh(uint8_t data = 0, uint8_t control = 0, uint8_t status = 0x78) {
  platform::fake::Reset();
  platform::fake::SetBiosPorts(1, kData);
  platform::fake::SetPortValue(kData, data);
  platform::fake::SetPortValue(kControl, control);
  platform::fake::SetPortValue(kStatus, status);
  AnswerPortChoice();
}

inline platform::fake::RunResult RunPorttest() { return platform::fake::Run(porttest::RunProgram); }

class PortTest : public ProgramTest<porttest::RunProgram> {
 protected:
  void SetUp() override { StartFresh(); }
};

}  // namespace porttesttest
