#include "portcheck/run.h"

#include "lptport/lines.h"
#include "lptport/portselect.h"
#include "platform/console.h"
#include "platform/exitcodes.h"
#include "platform/portaccess.h"
#include "platform/portio.h"
#include "platform/portrequest.h"
#include "platform/program.h"
#include "platform/reportline.h"
#include "platform/stoprequest.h"
#include "portcheck/latchcheck.h"
#include "portcheck/loopback.h"
#include "portcheck/repeat.h"
#include "portcheck/report.h"

namespace portcheck {
namespace {

// Control bits 0..4 (the four lines and interrupt enable) are restored.
// Bits 5..7 are written 0: many ports read them as 1 whatever they hold,
// and bit 5 set would turn the data lines to input.
constexpr uint8_t kRestoredControlBits = kControlLineBits | lptport::kIrqEnableBit;

bool reportLost = false;

void Report(lpt::TextView text) {
  if (!platform::WriteReportLine(text)) reportLost = true;
}

[[noreturn]] void End(uint8_t exitCode) { platform::EndProgram(reportLost ? kExitReportLost : exitCode); }

// The port named at start must be one the BIOS table lists with an address
// (on Linux the start-up has refused any other already).
void TakeRequestedPort(int16_t number) {
  if (lptport::TakeNamedPort(number)) return;
  Report("The named port is not installed (the BIOS table has no address for it)");
  Report("Verdict: no such port: nothing was checked");
  End(platform::kExitBadSetting);
}

void ChoosePort() {
  // A bad argument is told first, whatever the machine has.
  const int16_t requested = platform::RequestedPortNumber();
  if (!lptport::AnyPortListed()) {
    lpt::Text line("No parallel port installed (");
    line.Append(platform::PortListName());
    line.Append(" lists none)");
    Report(line);
    Report("Verdict: no port: nothing was checked");
    platform::TellNoPort();
    End(kExitNoPort);
  }
  if (requested != 0) {
    TakeRequestedPort(requested);
    return;
  }
  platform::ClearScreen();
  // Clears the screen again; the report lines start at the top.
  if (!lptport::SelectPortIfConfirmed()) {
    Report("Verdict: not checked: the printer warning was not answered with J");
    End(kExitPassed);
  }
  lptport::DerivePortSet();
}

void CheckDataRegister(Summary& summary) {
  constexpr DataPatterns kOrder[] = {DataPatterns::kFixed, DataPatterns::kWalkingOne, DataPatterns::kWalkingZero};
  for (const DataPatterns which : kOrder) {
    const LatchCheck check = portcheck::CheckDataRegister(which);
    summary.dataPassed = summary.dataPassed && check.passed;
    Report(DataCheckText(which, check));
  }
}

void ReportWires(Summary& summary, const LoopbackVerdict& verdict) {
  Report(PlugText(summary.kind));
  for (uint8_t wire = 0; wire < kWireCount; ++wire) {
    if (verdict.wires[wire].fault != WireFault::kNone) {
      summary.faultyWires = static_cast<uint8_t>(summary.faultyWires | (1u << wire));
    }
    Report(WireText(summary.kind, wire, verdict.wires[wire]));
  }
}

// The wires' checks again, counted, until the passes asked for are done
// or a stop is asked for (the first pass is the one already reported).
void RepeatLineChecks(Summary& summary, const LoopbackVerdict& first, uint8_t checkControl) {
  const uint32_t total = platform::RequestedPasses();
  RepeatTally tally;
  AddPass(tally, first);
  platform::CatchStopRequests();
  bool stopped = false;
  while ((total == 0 || tally.passes < total) && tally.passes != UINT32_MAX) {
    if (platform::StopRequested()) {
      stopped = true;
      break;
    }
    AddPass(tally, JudgeLoopback(ReadLoopback(summary.kind, checkControl)));
    platform::ShowProgress(ProgressText(tally, total));
  }
  if (summary.kind == PlugKind::kControl) platform::PortWrite(lptport::ControlPort, checkControl);
  Report(PassesText(tally, stopped));
  for (uint8_t wire = 0; wire < kWireCount; ++wire) Report(TallyText(summary.kind, wire, tally));
  summary.faultyWires = static_cast<uint8_t>(summary.faultyWires | WiresThatFailed(tally));
  summary.passes = tally.passes;
  summary.failedPasses = tally.failedPasses;
}

// With a plug found: the control latch where it can be read back, the
// control lines through the plug, and the wires of the wiring the plug has.
void CheckPlug(Summary& summary, const LoopbackReadings& dataReadings, const LoopbackVerdict& dataVerdict,
               uint8_t checkControl) {
  const bool controlReadable = platform::ControlReadsRegister();
  if (controlReadable) {
    const LatchCheck control = CheckControlRegister();
    summary.controlTested = true;
    summary.controlPassed = control.passed;
    Report(ControlCheckText(control));
  }
  const LoopbackReadings controlReadings = ReadLoopback(PlugKind::kControl, checkControl);
  platform::PortWrite(lptport::ControlPort, checkControl);
  const LoopbackVerdict controlVerdict = JudgeLoopback(controlReadings);
  const PlugChoice choice = ChoosePlug(dataVerdict, controlVerdict);
  summary.plugKnown = choice.known;
  summary.kind = choice.kind;
  if (!controlReadable) Report(ControlNotReadText(choice.known && choice.kind == PlugKind::kControl));
  const bool repeat = platform::RequestedPasses() != 1;
  if (!choice.known) {
    Report(UnknownPlugText());
    for (uint8_t input = 0; input < kWireCount; ++input) Report(FollowText(input, dataReadings, controlReadings));
    if (repeat) Report(NoRepeatText());
    return;
  }
  const LoopbackVerdict& verdict = choice.kind == PlugKind::kControl ? controlVerdict : dataVerdict;
  ReportWires(summary, verdict);
  if (repeat) RepeatLineChecks(summary, verdict, checkControl);
}

// Control first, then data, as every program writes them; then read back,
// so the report says what the port holds.
void RestorePort(uint8_t data, uint8_t control) {
  platform::PortWrite(lptport::ControlPort, control);
  platform::PortWrite(lptport::DataPort, data);
  platform::ForgetPortForInterrupt();
  RestoredPort port{data, control, platform::PortRead(lptport::DataPort),
                    static_cast<uint8_t>(platform::PortRead(lptport::ControlPort) & kRestoredControlBits),
                    !platform::ControlReadsRegister()};
  Report(RestoredText(port));
}

uint8_t ExitCodeOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::kPassed:
      return kExitPassed;
    case Outcome::kNoPlug:
      return kExitNoPlug;
    case Outcome::kFailed:
      break;
  }
  return kExitFailed;
}

}  // namespace

void RunProgram() {
  reportLost = false;
  ChoosePort();
  Report(PortText(lptport::PortNumber, lptport::DataPort));
  const uint8_t foundData = platform::PortRead(lptport::DataPort);
  const uint8_t foundControl = static_cast<uint8_t>(platform::PortRead(lptport::ControlPort) & kRestoredControlBits);
  // During the checks: the lines as found, no interrupt, data lines
  // driving. The lines do not move until a plug has answered: a board or a
  // printer on the port sees no Init edge and no Strobe pulse.
  const uint8_t checkControl = static_cast<uint8_t>(foundControl & kControlLineBits);
  platform::KeepPortForInterrupt(lptport::ControlPort, foundControl, lptport::DataPort, foundData);
  platform::PortWrite(lptport::ControlPort, checkControl);

  Summary summary;
  CheckDataRegister(summary);
  const LoopbackReadings dataReadings = ReadLoopback(PlugKind::kData, checkControl);
  const LoopbackVerdict dataVerdict = JudgeLoopback(dataReadings);
  summary.plugFound = dataVerdict.plugFound || ControlPlugAnswers(checkControl, foundData);
  if (summary.plugFound) {
    CheckPlug(summary, dataReadings, dataVerdict, checkControl);
  } else {
    summary.heldLow = InputsHeldLow(dataReadings);
    Report(NoPlugText(dataReadings));
    if (platform::RequestedPasses() != 1) Report(NoRepeatText());
  }

  RestorePort(foundData, foundControl);
  Report(VerdictText(summary));
  End(ExitCodeOf(OutcomeOf(summary)));
}

}  // namespace portcheck
