// portcheck run whole on the fake: the bench's plug variants, registers
// that do not hold what is written, the port's choice and its restoring.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "lptport/portselect.h"
#include "platform/fake/fake.h"
#include "platform/fake/report.h"
#include "portcheck/loopback.h"
#include "portcheck/report.h"
#include "portcheck/run.h"
#include "tests/support/program_fixture.h"
#include "tests/support/screens.h"

namespace portchecktest {
namespace {

using programtest::kControl;
using programtest::kData;

using Lines = std::vector<std::string>;

// The whole report of a sound port with the data plug on LPT1; every run
// on LPT1 starts with its data register's four lines.
const Lines kWholePlugReport = screentest::GoldenLines("portcheck_loopback");
const Lines kDataPassed(kWholePlugReport.begin(), kWholePlugReport.begin() + 4);
const std::string kControlPassed = kWholePlugReport.at(4);
const std::string kDataPlug = kWholePlugReport.at(5);
const char* const kNoPlugVerdict = "Verdict: no loopback plug: only the data register was tested";
const char* const kHeldLowVerdict = "Verdict: no loopback plug, inputs held low: only the data register was tested";

class PortcheckTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::fake::Reset(); }
  void TearDown() override { programtest::ReleaseBench(); }

  static void OnBench(const std::string& settings, int16_t requestedPort = 1) {
    programtest::UseBench(settings);
    platform::fake::SetRequestedPort(requestedPort);
  }

  static platform::fake::RunResult Run() { return platform::fake::Run([] { portcheck::RunProgram(); }); }

  // The lines after the data register's, up to the restoring.
  static Lines PlugLines() {
    const Lines& all = platform::fake::ReportLines();
    if (all.size() < kDataPassed.size() + 2) return all;
    return Lines(all.begin() + static_cast<long>(kDataPassed.size()), all.end() - 2);
  }

  static size_t WritesTo(uint16_t address) {
    size_t count = 0;
    for (const auto& write : programtest::WritesOnly()) count += write.address == address ? 1 : 0;
    return count;
  }

  static std::string Verdict() { return platform::fake::ReportLines().empty() ? "" : platform::fake::ReportLines().back(); }

};

TEST_F(PortcheckTest, AWholePlugPassesWithEveryStepOnItsOwnLine) {
  OnBench("plug=loopback");
  const platform::fake::RunResult result = Run();
  EXPECT_EQ(result.end, platform::fake::RunResult::End::EndProgram);
  EXPECT_EQ(result.exitCode, portcheck::kExitPassed);
  EXPECT_EQ(platform::fake::ReportLines(), kWholePlugReport);
}

struct PlugCase {
  const char* plug;
  Lines lines;  // between the data register's lines and the restoring
  const char* verdict;
  int exitCode;
};

TEST_F(PortcheckTest, EveryFaultOfThePlugGivesItsNamedVerdict) {
  const std::string ok0 = "D0 -> pin 15 Error: passed";
  const std::string ok1 = "D1 -> pin 13 Select: passed";
  const std::string ok2 = "D2 -> pin 12 Paper end: passed";
  const std::string ok3 = "D3 -> pin 10 Acknowledge: passed";
  const std::string ok4 = "D4 -> pin 11 Busy: passed";
  const std::string control = kControlPassed;
  const std::string plug = kDataPlug;
  const PlugCase cases[] = {
      {"loopback:open=D2", {control, plug, ok0, ok1, "D2 -> pin 12 Paper end: stuck high", ok3, ok4},
       "Verdict: FAILED: D2", 1},
      {"loopback:open=D4", {control, plug, ok0, ok1, ok2, ok3, "D4 -> pin 11 Busy: stuck high"},
       "Verdict: FAILED: D4", 1},
      {"loopback:low=Busy", {control, plug, ok0, ok1, ok2, ok3, "D4 -> pin 11 Busy: stuck low"},
       "Verdict: FAILED: D4", 1},
      {"loopback:low=Error", {control, plug, "D0 -> pin 15 Error: stuck low", ok1, ok2, ok3, ok4},
       "Verdict: FAILED: D0", 1},
      {"loopback:high=Ack", {control, plug, ok0, ok1, ok2, "D3 -> pin 10 Acknowledge: stuck high", ok4},
       "Verdict: FAILED: D3", 1},
      {"loopback:short=D1+D2",
       {control, plug, ok0, "D1 -> pin 13 Select: shorted to D2", "D2 -> pin 12 Paper end: shorted to D1", ok3, ok4},
       "Verdict: FAILED: D1, D2", 1},
      {"loopback:short=D0+D4",
       {control, plug, "D0 -> pin 15 Error: shorted to D4", ok1, ok2, ok3, "D4 -> pin 11 Busy: shorted to D0"},
       "Verdict: FAILED: D0, D4", 1},
      {"loopback:short=D0+D1+D3",
       {control, plug, "D0 -> pin 15 Error: shorted to D1, D3", "D1 -> pin 13 Select: shorted to D0, D3", ok2,
        "D3 -> pin 10 Acknowledge: shorted to D0, D1", ok4},
       "Verdict: FAILED: D0, D1, D3", 1},
      {"loopback:open=D1:short=D3+D4:low=Error",
       {control, plug, "D0 -> pin 15 Error: stuck low", "D1 -> pin 13 Select: stuck high", ok2,
        "D3 -> pin 10 Acknowledge: shorted to D4", "D4 -> pin 11 Busy: shorted to D3"},
       "Verdict: FAILED: D0, D1, D3, D4", 1},
      // Four cut and one held: the one left still answers nothing, but the
      // held input is named, as no port without a plug shows it.
      {"loopback:open=D0:open=D1:open=D2:open=D3:low=Busy",
       {"Loopback plug: none (no input follows D0..D4); inputs read FFh: Busy held low"},
       kHeldLowVerdict,
       3},
      {"none", {"Loopback plug: none (no input follows D0..D4); inputs read 7Fh: all floating"},
       kNoPlugVerdict, 3},
      {"loopback:low=Error:low=Select:low=PaperEnd:low=Ack:low=Busy",
       {"Loopback plug: none (no input follows D0..D4); inputs read 87h: all held low"},
       kHeldLowVerdict,
       3},
  };
  for (const PlugCase& c : cases) {
    platform::fake::Reset();
    OnBench(std::string("plug=") + c.plug);
    const platform::fake::RunResult result = Run();
    EXPECT_EQ(result.exitCode, c.exitCode) << c.plug;
    EXPECT_EQ(PlugLines(), c.lines) << c.plug;
    EXPECT_EQ(Verdict(), c.verdict) << c.plug;
    const Lines& all = platform::fake::ReportLines();
    ASSERT_GE(all.size(), kDataPassed.size()) << c.plug;
    EXPECT_EQ(Lines(all.begin(), all.begin() + static_cast<long>(kDataPassed.size())), kDataPassed) << c.plug;
  }
}

// The other common plug loops D0 and the four control lines: told apart
// from the data plug by what follows what, its wires named by their
// outputs; a plug of neither wiring is shown input by input.
TEST_F(PortcheckTest, TheControlPlugIsToldApartAndItsWiresNamed) {
  const std::string ok0 = "D0 -> pin 15 Error: passed";
  const std::string ok1 = "Strobe -> pin 13 Select: passed";
  const std::string ok2 = "Autofeed -> pin 12 Paper end: passed";
  const std::string ok3 = "Init -> pin 10 Acknowledge: passed";
  const std::string ok4 = "Select-In -> pin 11 Busy: passed";
  const std::string control = kControlPassed;
  const std::string plug = "Loopback plug: control wiring (pins 2, 1, 14, 16, 17 to 15, 13, 12, 10, 11)";
  const PlugCase cases[] = {
      {"loopback-control", {control, plug, ok0, ok1, ok2, ok3, ok4}, "Verdict: passed", 0},
      {"loopback-control:open=Strobe", {control, plug, ok0, "Strobe -> pin 13 Select: stuck high", ok2, ok3, ok4},
       "Verdict: FAILED: Strobe", 1},
      {"loopback-control:low=Busy", {control, plug, ok0, ok1, ok2, ok3, "Select-In -> pin 11 Busy: stuck low"},
       "Verdict: FAILED: Select-In", 1},
      {"loopback-control:short=Init+SelectIn",
       {control, plug, ok0, ok1, ok2, "Init -> pin 10 Acknowledge: shorted to Select-In",
        "Select-In -> pin 11 Busy: shorted to Init"},
       "Verdict: FAILED: Init, Select-In", 1},
      {"loopback-control:short=D0+Autofeed:open=Init",
       {control, plug, "D0 -> pin 15 Error: shorted to Autofeed", ok1, "Autofeed -> pin 12 Paper end: shorted to D0",
        "Init -> pin 10 Acknowledge: stuck high", ok4},
       "Verdict: FAILED: D0, Autofeed, Init", 1},
      // Only D0's wire, which both wirings share, answers: no telling which.
      {"loopback:open=D1:open=D2:open=D3:low=Busy",
       {control, "Loopback plug: neither common wiring; what each input follows:", "  pin 15 Error: follows D0",
        "  pin 13 Select: stays high", "  pin 12 Paper end: stays high", "  pin 10 Acknowledge: stays high",
        "  pin 11 Busy: stays low"},
       "Verdict: FAILED: the plug follows neither wiring", 1},
      // Without D0's wire the control plug answers no data line, but its
      // Select-In and Autofeed wires still do: a faulty plug, not none.
      {"loopback-control:open=D0", {control, plug, "D0 -> pin 15 Error: stuck high", ok1, ok2, ok3, ok4},
       "Verdict: FAILED: D0", 1},
      {"loopback-control:open=D0:open=Strobe",
       {control, plug, "D0 -> pin 15 Error: stuck high", "Strobe -> pin 13 Select: stuck high", ok2, ok3, ok4},
       "Verdict: FAILED: D0, Strobe", 1},
      // With Select-In's wire cut too, nothing that may move before a plug
      // has answered reaches an input.
      {"loopback-control:open=D0:open=SelectIn",
       {"Loopback plug: none (no input follows D0..D4); inputs read 7Fh: all floating"}, kNoPlugVerdict, 3},
  };
  for (const PlugCase& c : cases) {
    platform::fake::Reset();
    OnBench(std::string("plug=") + c.plug);
    EXPECT_EQ(Run().exitCode, c.exitCode) << c.plug;
    EXPECT_EQ(PlugLines(), c.lines) << c.plug;
    EXPECT_EQ(Verdict(), c.verdict) << c.plug;
  }
}

// The interface board on the port, as stormlog leaves it: select line 14
// latched, the receiver holding a count not yet logged. The check finds no
// plug and stops there: no Init edge latched a new line, no Strobe pulse
// cleared the count, and the control lines never moved.
TEST_F(PortcheckTest, TheBoardIsLeftAsItWasWithItsCount) {
  OnBench("plug=board");
  constexpr uint8_t kLine14 = 0x70;  // select number 14 on D7..D4
  bench::Write(kControl, 0x00);      // Init low
  bench::Write(kData, kLine14);
  bench::Write(kControl, 0x04);  // Init rising: line 14 latched
  programtest::BenchCommand("strike 42 1");
  platform::fake::Advance(5 * programtest::kMs);
  bench::BoardView before{};
  ASSERT_TRUE(bench::ObserveBoard(1, before));
  ASSERT_EQ(before.selectLine, 14);
  ASSERT_EQ(before.receiverCount, 42);
  platform::fake::ClearTrace();

  EXPECT_EQ(Run().exitCode, portcheck::kExitNoPlug);
  bench::BoardView after{};
  ASSERT_TRUE(bench::ObserveBoard(1, after));
  EXPECT_EQ(after.addressLatch, before.addressLatch);
  EXPECT_EQ(after.receiverCount, 42);
  EXPECT_EQ(bench::EventsCollected(), 0u);
  // Select-In may move (it only picks a half of the device's byte); Init
  // and Strobe never do.
  constexpr uint8_t kInitAndStrobe = 0x05;
  for (const auto& write : platform::fake::Writes()) {
    if (write.first == kControl) {
      EXPECT_EQ(write.second & kInitAndStrobe, 0x04);
    }
  }
  EXPECT_EQ(PlugLines(), (Lines{"Loopback plug: none (no input follows D0..D4); inputs read "
                                "27h: Error, Select, Acknowledge held low"}));
  EXPECT_EQ(platform::fake::ReportLines().back(),
            kHeldLowVerdict);
}

TEST_F(PortcheckTest, ThePortIsLeftAsFoundControlFirst) {
  OnBench("plug=loopback:open=D2");
  bench::Write(kControl, 0x15);  // Strobe low, interrupt enabled
  bench::Write(kData, 0x5A);
  platform::fake::ClearTrace();
  Run();
  const auto writes = platform::fake::Writes();
  ASSERT_GE(writes.size(), 2u);
  EXPECT_EQ(writes[writes.size() - 2], std::make_pair(kControl, uint8_t{0x15}));
  EXPECT_EQ(writes.back(), std::make_pair(kData, uint8_t{0x5A}));
  EXPECT_EQ(bench::Read(kData), 0x5A);
  EXPECT_EQ(bench::Read(kControl) & 0x1F, 0x15);
  EXPECT_EQ(platform::fake::ReportLines()[platform::fake::ReportLines().size() - 2], "Port restored: data 5Ah, control 15h");
  // The checks themselves run with interrupts off and the data lines driving.
  for (size_t i = 0; i + 2 < writes.size(); ++i) {
    if (writes[i].first == kControl) {
      EXPECT_EQ(writes[i].second & 0xF0, 0) << i;
    }
  }
}

// Every plug the bench can make, of either wiring, each wire whole, cut,
// held low or held high, under every way of touching wires, judged against
// what the fault is: a held or cut input is stuck, a touching wire is
// shorted to the rest of its group. Only a plug whose every input is stuck
// looks like none; the wiring is told right whenever a wire beyond D0's
// (which both share) still follows its output.
TEST_F(PortcheckTest, EveryCombinationOfBenchFaultsIsNamedAsWhatItIs) {
  struct Wiring {
    const char* plug;
    portcheck::PlugKind kind;
    const char* benchNames[portcheck::kWireCount];   // in the fault syntax
    const char* reportNames[portcheck::kWireCount];  // in the report
  };
  const Wiring wirings[] = {
      {"plug=loopback", portcheck::PlugKind::kData, {"D0", "D1", "D2", "D3", "D4"}, {"D0", "D1", "D2", "D3", "D4"}},
      {"plug=loopback-control",
       portcheck::PlugKind::kControl,
       {"D0", "Strobe", "Autofeed", "Init", "SelectIn"},
       {"D0", "Strobe", "Autofeed", "Init", "Select-In"}},
  };
  const char* const kInputs[] = {"Error", "Select", "PaperEnd", "Ack", "Busy"};
  // The ways five wires touch: up to two groups of two or more.
  std::vector<std::vector<uint8_t>> shortSets = {{}};
  for (uint8_t a = 1; a < 32; ++a) {
    if (__builtin_popcount(a) < 2) continue;
    shortSets.push_back({a});
    for (uint8_t b = static_cast<uint8_t>(a + 1); b < 32; ++b) {
      if (__builtin_popcount(b) >= 2 && (a & b) == 0) shortSets.push_back({a, b});
    }
  }
  ASSERT_EQ(shortSets.size(), 52u);
  for (const Wiring& wiring : wirings) {
    for (const std::vector<uint8_t>& shorts : shortSets) {
      for (int states = 0; states < 1024; ++states) {  // 2 bits a wire: whole, open, low, high
        std::string plug = wiring.plug;
        std::string expected[portcheck::kWireCount];
        uint8_t following = 0;
        for (int n = 0; n < portcheck::kWireCount; ++n) {
          const int state = (states >> (2 * n)) & 3;
          if (state == 1) plug += std::string(":open=") + wiring.benchNames[n];
          if (state == 2) plug += std::string(":low=") + kInputs[n];
          if (state == 3) plug += std::string(":high=") + kInputs[n];
          expected[n] = state == 2 ? "stuck low" : state != 0 ? "stuck high" : "passed";
          if (state != 0) continue;
          following = static_cast<uint8_t>(following | (1 << n));
          for (const uint8_t group : shorts) {
            if ((group & (1 << n)) == 0) continue;
            std::string partners;
            for (int m = 0; m < portcheck::kWireCount; ++m) {
              if (m != n && (group & (1 << m)) != 0) partners += (partners.empty() ? "" : ", ") + std::string(wiring.reportNames[m]);
            }
            expected[n] = "shorted to " + partners;
          }
        }
        for (const uint8_t group : shorts) {
          plug += ":short=";
          for (int m = 0, first = 1; m < portcheck::kWireCount; ++m) {
            if ((group & (1 << m)) == 0) continue;
            plug += (first ? "" : "+") + std::string(wiring.benchNames[m]);
            first = 0;
          }
        }
        programtest::UseBench(plug);
        lptport::PortNumber = 1;
        lptport::PortBases[1] = kData;
        lptport::DerivePortSet();
        platform::fake::ClearTrace();
        const portcheck::LoopbackVerdict data =
            portcheck::JudgeLoopback(portcheck::ReadLoopback(portcheck::PlugKind::kData, 0x04));
        // The control plug answers the data lines only through D0: its own
        // wire, or a whole wire D0's driver touches, unless it touches
        // Select-In, low as the bench starts (control 0Ch), which wins.
        uint8_t answeringD0 = 1;
        for (const uint8_t group : shorts) {
          if ((group & 1) != 0) answeringD0 = (group & 0x10) != 0 ? 0 : group;
        }
        const bool found = wiring.kind == portcheck::PlugKind::kData ? following != 0 : (following & answeringD0) != 0;
        ASSERT_EQ(data.plugFound, found) << plug;
        if (!found) continue;
        const portcheck::LoopbackVerdict control =
            portcheck::JudgeLoopback(portcheck::ReadLoopback(portcheck::PlugKind::kControl, 0x04));
        const portcheck::PlugChoice choice = portcheck::ChoosePlug(data, control);
        ASSERT_EQ(choice.known, (following & 0x1E) != 0) << plug;
        if (!choice.known) continue;
        ASSERT_EQ(choice.kind, wiring.kind) << plug;
        const portcheck::LoopbackVerdict& verdict = wiring.kind == portcheck::PlugKind::kData ? data : control;
        for (uint8_t n = 0; n < portcheck::kWireCount; ++n) {
          const lpt::Text line = portcheck::WireText(wiring.kind, n, verdict.wires[n]);
          const std::string text(line.chars, line.length);
          ASSERT_EQ(text.substr(text.find(": ") + 2), expected[n]) << plug;
        }
      }
    }
  }
}

// Ended from outside (Ctrl-C) at any point between its first write and its
// own restoring, the program has the platform write the port back as found.
TEST_F(PortcheckTest, ThePortAsFoundIsKeptForAnInterruptWhileTheChecksRun) {
  OnBench("plug=loopback:short=D1+D2");
  bench::Write(kControl, 0x15);
  bench::Write(kData, 0x5A);
  platform::fake::ClearTrace();
  Run();
  const auto& trace = platform::fake::Trace();
  size_t firstWrite = 0;
  while (firstWrite < trace.size() && !trace[firstWrite].write) ++firstWrite;
  size_t lastWrite = trace.size();
  while (lastWrite > 0 && !trace[lastWrite - 1].write) --lastWrite;
  using Kept = platform::fake::PortForInterrupt;
  const std::vector<Kept> expected = {
      {true, kControl, 0x15, kData, 0x5A, firstWrite},
      {false, 0, 0, 0, 0, lastWrite},
  };
  EXPECT_EQ(platform::fake::PortsForInterrupt(), expected);
  ASSERT_GE(lastWrite, 1u);
  EXPECT_EQ(trace[lastWrite - 1], (platform::fake::PortAccess{true, kData, 0x5A, trace[lastWrite - 1].micros}));
}

// A plain port whose registers answer from the last byte written, with the
// bits in `dataStuckLow` and `controlDropped` lost on the way back; its
// status reads as `status` gives it from the data lines (nothing plugged
// in: 7Fh).
void PlainPort(uint8_t dataStuckLow, uint8_t controlDropped, uint8_t controlFound = 0x0C,
               std::function<uint8_t(uint8_t)> status = [](uint8_t) { return uint8_t{0x7F}; }) {
  platform::fake::SetBiosPorts(1, kData);
  platform::fake::SetRequestedPort(1);
  platform::fake::SetPortReader([=](uint16_t address) -> uint8_t {
    uint8_t last = address == kControl ? controlFound : 0x00;
    uint8_t data = 0x00;
    for (const auto& write : platform::fake::Writes()) {
      if (write.first == address) last = write.second;
      if (write.first == kData) data = write.second;
    }
    if (address == kData) return static_cast<uint8_t>(last & ~dataStuckLow);
    if (address == kControl) return static_cast<uint8_t>((last & ~controlDropped) | 0xE0);
    return status(static_cast<uint8_t>(data & ~dataStuckLow));
  });
}

// A whole data plug on the plain port: status bits 3..6 from D0..D3, Busy
// (inverted by the port) from D4.
uint8_t DataPlugStatus(uint8_t data) {
  return static_cast<uint8_t>(0x07 | ((data & 0x0F) << 3) | ((data & 0x10) != 0 ? 0 : 0x80));
}

TEST_F(PortcheckTest, RegisterBitsThatDoNotComeBackAreNamed) {
  PlainPort(0x04, 0x01, 0x0C, DataPlugStatus);
  const platform::fake::RunResult result = Run();
  EXPECT_EQ(result.exitCode, portcheck::kExitFailed);
  const Lines expected = {
      "Checking LPT1 at 0378h",
      "Data register, 00h FFh 55h AAh: FAILED, wrote FFh, read FBh (D2)",
      "Data register, walking one: FAILED, wrote 04h, read 00h (D2)",
      "Data register, walking zero: FAILED, wrote FEh, read FAh (D2)",
      "Control register bits 0..3: FAILED, wrote 01h, read 00h (Strobe)",
      kDataPlug,
      "D0 -> pin 15 Error: passed",
      "D1 -> pin 13 Select: passed",
      "D2 -> pin 12 Paper end: stuck low",
      "D3 -> pin 10 Acknowledge: passed",
      "D4 -> pin 11 Busy: passed",
      "Port restored: data 00h, control 0Ch",
      "Verdict: FAILED: data register, control register, D2",
  };
  EXPECT_EQ(platform::fake::ReportLines(), expected);
}

TEST_F(PortcheckTest, ADataLatchFaultWithoutAPlugFailsAndSaysWhatWasNotTested) {
  PlainPort(0x80, 0);
  EXPECT_EQ(Run().exitCode, portcheck::kExitFailed);
  EXPECT_EQ(Verdict(),
            "Verdict: FAILED: data register; no loopback plug: the lines were not tested");
}

TEST_F(PortcheckTest, InputsThatMoveOnTheirOwnAreNoPlug) {
  // Acknowledge changes with every read, as a printer's handshake may,
  // whatever the data lines do.
  uint8_t reads = 0;
  PlainPort(0, 0, 0x0C, [&reads](uint8_t) { return static_cast<uint8_t>(++reads % 3 == 0 ? 0xDF : 0x9F); });
  EXPECT_EQ(Run().exitCode, portcheck::kExitNoPlug);
  const Lines& lines = platform::fake::ReportLines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[4], "Loopback plug: none (no input follows D0..D4); inputs read DFh: "
                      "Paper end, Busy held low, Acknowledge changing on their own");
  EXPECT_EQ(lines[6], kHeldLowVerdict);
}

// "Port restored" says what the registers read after the writes back, and
// what was written where that differs.
TEST_F(PortcheckTest, TheRestoredLineReadsThePortBack) {
  PlainPort(0, 0);
  // Found holding 5Ah, but D1 no longer latches once written.
  platform::fake::SetPortReader([](uint16_t address) -> uint8_t {
    const auto writes = platform::fake::Writes();
    uint8_t last = address == kControl ? 0x0C : 0x5A;
    bool written = false;
    for (const auto& write : writes) {
      if (write.first != address) continue;
      last = write.second;
      written = true;
    }
    if (address == kData) return written ? static_cast<uint8_t>(last & ~0x02) : last;
    return address == kControl ? static_cast<uint8_t>(last | 0xE0) : uint8_t{0x7F};
  });
  Run();
  const Lines& lines = platform::fake::ReportLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Port restored: data 58h, control 0Ch (wrote data 5Ah, control 0Ch)");
}

TEST_F(PortcheckTest, ControlBitsFiveToSevenAreNotWrittenBack) {
  // The unlatched bits read 1; bit 5 written back would turn the data lines to input.
  PlainPort(0, 0, 0xE4);
  Run();
  const auto writes = platform::fake::Writes();
  ASSERT_GE(writes.size(), 2u);
  EXPECT_EQ(writes[writes.size() - 2], std::make_pair(kControl, uint8_t{0x04}));
}

// Through a driver that answers control reads from its copy, the latches
// cannot be read back: the step says so, and so does the verdict.
TEST_F(PortcheckTest, UnderADriversCopyTheControlStepIsNotTested) {
  static platform::PortBackend throughADriver = bench::kPortBackend;  // the bench's port as ppdev shows it
  throughADriver.limits = platform::kPortControlReadIsCopy;
  struct Case {
    const char* plug;
    int exitCode;
    const char* verdict;
  };
  const Case cases[] = {
      {"plug=loopback", 0, "Verdict: passed; the control register was not tested (ppdev)"},
      {"plug=loopback:open=D3", 1, "Verdict: FAILED: D3; the control register was not tested (ppdev)"},
      {"plug=none", 3, kNoPlugVerdict},
      // The control plug tests the lines electrically, through the driver too.
      {"plug=loopback-control", 0, "Verdict: passed"},
      {"plug=loopback-control:open=Autofeed", 1, "Verdict: FAILED: Autofeed"},
  };
  for (const Case& c : cases) {
    platform::fake::Reset();
    OnBench(c.plug);
    platform::fake::UseBackend(throughADriver);
    EXPECT_EQ(Run().exitCode, c.exitCode) << c.plug;
    const Lines& lines = platform::fake::ReportLines();
    ASSERT_GE(lines.size(), 6u);
    const bool controlPlug = std::string(c.plug).find("control") != std::string::npos;
    if (controlPlug) {
      EXPECT_EQ(lines[4], "Control register bits 0..3: not read back (ppdev); the plug tests the lines") << c.plug;
    } else if (c.exitCode != 3) {
      EXPECT_EQ(lines[4], "Control register bits 0..3: not tested (ppdev reads the driver's copy; "
                          "LPT_ACCESS=direct tests it)") << c.plug;
    }
    EXPECT_EQ(lines[lines.size() - 2], "Port restored: data 00h, control 0Ch (control as the driver's copy)") << c.plug;
    EXPECT_EQ(lines.back(), c.verdict) << c.plug;
  }
}

// A report that cannot be written (a full disk, a closed pipe) has a code
// of its own; the checks still run to the end and the port goes back.
TEST_F(PortcheckTest, ALostReportLineGivesItsOwnCode) {
  OnBench("plug=loopback:open=D1");
  bench::Write(kData, 0x5A);
  platform::fake::LoseReportLinesFrom(2);
  EXPECT_EQ(Run().exitCode, portcheck::kExitReportLost);
  EXPECT_EQ(bench::Read(kData), 0x5A);
  EXPECT_EQ(Verdict(), "Verdict: FAILED: D1");
}

// A loose wire: D2's input floats for a while, as when the cable is
// wiggled. Every pass is counted, and the tally says which wire failed, how
// often and how; the first pass's own lines saw nothing wrong.
TEST_F(PortcheckTest, RepeatedChecksFindALooseWire) {
  uint32_t statusReads = 0;
  PlainPort(0, 0, 0x0C, [&statusReads](uint8_t data) {
    ++statusReads;
    const bool loose = statusReads >= 600 && statusReads < 900;
    return DataPlugStatus(loose ? static_cast<uint8_t>(data | 0x04) : data);
  });
  platform::fake::SetRequestedPasses(50);
  EXPECT_EQ(Run().exitCode, portcheck::kExitFailed);
  const Lines& lines = platform::fake::ReportLines();
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[8], "D2 -> pin 12 Paper end: passed");
  EXPECT_EQ(lines[11].substr(0, 21), "Repeated: 50 passes, ") << lines[11];
  EXPECT_EQ(lines[12], "D0 -> pin 15 Error: never failed");
  EXPECT_EQ(lines[13], "D1 -> pin 13 Select: never failed");
  EXPECT_EQ(lines[14].substr(0, 31), "D2 -> pin 12 Paper end: failed ") << lines[14];
  EXPECT_NE(lines[14].find("stuck high"), std::string::npos) << lines[14];
  EXPECT_EQ(lines[15], "D3 -> pin 10 Acknowledge: never failed");
  EXPECT_EQ(lines[16], "D4 -> pin 11 Busy: never failed");
  EXPECT_EQ(lines[17], "Port restored: data 00h, control 0Ch");
  EXPECT_EQ(lines[18].substr(0, 21), "Verdict: FAILED: D2 (") << lines[18];
  EXPECT_NE(lines[18].find(" of 50 passes failed)"), std::string::npos) << lines[18];
  // A progress line after each further pass; the last one counts them all.
  const Lines& progress = platform::fake::ProgressLines();
  ASSERT_EQ(progress.size(), 49u);
  EXPECT_EQ(progress.front(), "Pass 2 of 50, 0 failed");
  EXPECT_EQ(progress.back().substr(0, 14), "Pass 50 of 50,");
}

// --repeat 0 runs until a stop is asked for (Ctrl-C): the pass under way
// ends, the port goes back, and the tally and verdict follow.
TEST_F(PortcheckTest, RepeatingUntilStoppedEndsWithTheTally) {
  OnBench("plug=loopback-control");
  bench::Write(kData, 0x5A);
  platform::fake::SetRequestedPasses(0);
  platform::fake::StopAfterChecks(5);
  EXPECT_EQ(Run().exitCode, portcheck::kExitPassed);
  EXPECT_TRUE(platform::fake::StopsCaught());
  const Lines& lines = platform::fake::ReportLines();
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[lines.size() - 8], "Repeated: 6 passes, 0 failed, stopped on request");
  EXPECT_EQ(lines[lines.size() - 7], "D0 -> pin 15 Error: never failed");
  EXPECT_EQ(lines[lines.size() - 3], "Select-In -> pin 11 Busy: never failed");
  EXPECT_EQ(lines[lines.size() - 2], "Port restored: data 5Ah, control 0Ch");
  EXPECT_EQ(lines.back(), "Verdict: passed (6 passes)");
  EXPECT_EQ(platform::fake::ProgressLines().back(), "Pass 6, 0 failed (Ctrl-C ends)");
}

TEST_F(PortcheckTest, RepeatedChecksNeedAPlugOfAKnownWiring) {
  OnBench("plug=none");
  platform::fake::SetRequestedPasses(10);
  EXPECT_EQ(Run().exitCode, portcheck::kExitNoPlug);
  const Lines& lines = platform::fake::ReportLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "Repeated: not run (no loopback plug of a known wiring)");
  EXPECT_FALSE(platform::fake::StopsCaught());
  EXPECT_TRUE(platform::fake::ProgressLines().empty());
}

TEST_F(PortcheckTest, WithoutANamedPortTheDialogChooses) {
  OnBench("ports=378,278,plug=loopback", 0);
  platform::fake::PushText("\r");  // the dialog offers the last port, LPT2
  const platform::fake::RunResult result = Run();
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_FALSE(platform::fake::ReportLines().empty());
  EXPECT_EQ(platform::fake::ReportLines()[0], "Checking LPT2 at 0278h");
  EXPECT_EQ(WritesTo(kData), 0u);
  EXPECT_GT(WritesTo(0x278), 0u);
}

TEST_F(PortcheckTest, RefusalsTouchNoRegister) {
  struct Case {
    const char* bench;
    int16_t requested;
    const char* keys;
    int exitCode;
    Lines lines;
  };
  const Lines noPort = {"No parallel port installed (the BIOS table lists none)",
                        "Verdict: no port: nothing was checked"};
  const Lines noSuchPort = {"The named port is not installed (the BIOS table has no address for it)",
                            "Verdict: no such port: nothing was checked"};
  const Case cases[] = {
      {"ports=none", 1, "", 4, noPort},
      {"ports=0,0", 0, "", 4, noPort},
      {"ports=378", 2, "", 2, noSuchPort},
      {"ports=378,0", 2, "", 2, noSuchPort},
      // The printer warning not answered with J: the user's own end, said.
      {"ports=378", 0, "\r", 0, {"Verdict: not checked: the printer warning was not answered with J"}},
  };
  for (const Case& c : cases) {
    platform::fake::Reset();
    OnBench(c.bench, c.requested);
    platform::fake::PushText(c.keys);
    const platform::fake::RunResult result = Run();
    EXPECT_EQ(result.end, platform::fake::RunResult::End::EndProgram) << c.bench;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.bench;
    EXPECT_EQ(platform::fake::ReportLines(), c.lines) << c.bench;
    EXPECT_TRUE(platform::fake::Writes().empty()) << c.bench;
    EXPECT_EQ(platform::fake::NoPortTold(), c.exitCode == 4) << c.bench;
  }
}

}  // namespace
}  // namespace portchecktest
