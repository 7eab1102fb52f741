#include "portcheck/run.h"

#include "lptport/lines.h"
#include "lptport/portselect.h"
#include "platform/console.h"
#include "platform/portaccess.h"
#include "platform/portio.h"
#include "platform/portrequest.h"
#include "platform/program.h"
#include "platform/reportline.h"
#include "portcheck/loopback.h"
#include "portcheck/registers.h"
#include "portcheck/report.h"

namespace portcheck {
namespace {

constexpr uint8_t kExitFailed = 1;
constexpr uint8_t kExitNoSuchPort = 2;
// Control bits 0..4 (the four lines and interrupt enable) are restored.
// Bits 5..7 are written 0: many ports read them as 1 whatever they hold,
// and bit 5 set would turn the data lines to input.
constexpr uint8_t kRestoredControlBits = kControlLineBits | lptport::kIrqEnableBit;

bool AnyPortInstalled() {
  const uint8_t count = lptport::BiosPortCount();
  for (int16_t number = 1; number <= count; ++number) {
    if (lptport::BiosPortBase(number) != 0) return true;
  }
  return false;
}

[[noreturn]] void End(lpt::TextView line, uint8_t exitCode) {
  platform::WriteReportLine(line);
  platform::EndProgram(exitCode);
}

// The port named at start must be one the BIOS table lists with an address.
void TakeRequestedPort(int16_t number) {
  const bool listed = number >= 1 && number <= lptport::BiosPortCount();
  const uint16_t base = listed ? lptport::BiosPortBase(number) : 0;
  if (base == 0) End("The named port is not installed (the BIOS table has no address for it)", kExitNoSuchPort);
  lptport::PortBases[number] = base;
  lptport::PortNumber = number;
}

void ChoosePort() {
  if (!AnyPortInstalled()) End("No parallel port installed (the BIOS table lists none)", kExitFailed);
  const int16_t requested = platform::RequestedPortNumber();
  if (requested != 0) {
    TakeRequestedPort(requested);
  } else {
    platform::ClearScreen();
    lptport::SelectPort();  // clears the screen again; the lines start at the top
  }
  lptport::DerivePortSet();
}

void CheckRegisters(Summary& summary) {
  constexpr DataPatterns kOrder[] = {DataPatterns::kFixed, DataPatterns::kWalkingOne, DataPatterns::kWalkingZero};
  for (const DataPatterns which : kOrder) {
    const LatchCheck check = CheckDataRegister(which);
    summary.dataPassed = summary.dataPassed && check.passed;
    platform::WriteReportLine(DataLine(which, check));
  }
  const LatchCheck control = CheckControlRegister();
  summary.controlPassed = control.passed;
  platform::WriteReportLine(ControlLine(control, !platform::ControlReadsRegister()));
}

void CheckPlug(Summary& summary) {
  const LoopbackVerdict verdict = JudgeLoopback(ReadLoopback());
  summary.plugFound = verdict.plugFound;
  if (!verdict.plugFound) {
    platform::WriteReportLine(NoPlugLine());
    return;
  }
  for (uint8_t wire = 0; wire < kWireCount; ++wire) {
    if (verdict.wires[wire].fault != WireFault::kNone) {
      summary.faultyWires = static_cast<uint8_t>(summary.faultyWires | (1u << wire));
    }
    platform::WriteReportLine(WireLine(wire, verdict.wires[wire]));
  }
}

}  // namespace

void RunProgram() {
  ChoosePort();
  platform::WriteReportLine(PortLine(lptport::PortNumber, lptport::DataPort));
  const uint8_t foundData = platform::PortRead(lptport::DataPort);
  const uint8_t foundControl = static_cast<uint8_t>(platform::PortRead(lptport::ControlPort) & kRestoredControlBits);
  // During the checks: the lines as found, no interrupt, data lines driving.
  const uint8_t checkControl = static_cast<uint8_t>(foundControl & kControlLineBits);
  platform::KeepPortForInterrupt(lptport::ControlPort, foundControl, lptport::DataPort, foundData);
  platform::PortWrite(lptport::ControlPort, checkControl);

  Summary summary;
  CheckRegisters(summary);
  platform::PortWrite(lptport::ControlPort, checkControl);
  CheckPlug(summary);

  // Control first, then data, as every program writes them.
  platform::PortWrite(lptport::ControlPort, foundControl);
  platform::PortWrite(lptport::DataPort, foundData);
  platform::ForgetPortForInterrupt();
  platform::WriteReportLine(RestoredLine(foundData, foundControl));
  platform::WriteReportLine(VerdictLine(summary));
  platform::EndProgram(AllPassed(summary) ? 0 : kExitFailed);
}

}  // namespace portcheck
