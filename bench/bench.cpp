// The bench's ports: the latches, the plug on each port and the register
// accesses that reach them.
#include "bench/bench.h"

#include <cstdio>

#include "bench/board.h"
#include "bench/clock.h"
#include "bench/control.h"
#include "bench/loopback.h"
#include "bench/pins.h"
#include "bench/receiver.h"
#include "bench/settings.h"
#include "bench/state.h"
#include "bench/storm.h"
#include "platform/hostports.h"
#include "platform/hosttime.h"
#include "platform/trace/porttrace.h"

namespace bench {
namespace {

constexpr uint64_t kDefaultSeed = 1;  // a storm repeats unless seed= says otherwise
constexpr uint8_t kPowerOnData = 0x00;
constexpr uint8_t kPowerOnControl = 0x0C;  // as the BIOS leaves it: Init high, Select-In active

// Only the output side is stored; the levels on the input pins are worked out afresh from the
// latches at each status read.
struct Port {
  uint8_t dataLatch = kPowerOnData;
  uint8_t controlLatch = kPowerOnControl;
  board::Board board;
};

settings::Settings active;
// StartPorts sets up all kMaxPorts entries, but a register access reaches only those below
// active.portCount.
Port ports[kMaxPorts];
// Shared by every port while nothing is plugged in; the status command replaces it and Reset sets
// it back to floating.
pins::Inputs openInputs = pins::kFloating;

// Commands first: they came before now, each at its own moment.
void Update(uint64_t nowMicros) {
  control::Poll(nowMicros);
  receiver::AdvanceTo(nowMicros);
  control::HangIfFrozen();
}

// The trace notes a write before the bench sees it: what the hardware did
// up to then must be in the trace first, at its own moments.
void CatchUp(uint64_t nowMicros) {
  control::Poll(nowMicros);
  receiver::AdvanceTo(nowMicros);
}

pins::Inputs BoardInputs(uint8_t index, const pins::Outputs& out) {
  const Port& port = ports[index];
  const uint8_t line = board::SelectedLine(port.board);
  uint8_t byte = 0;
  bool present = false;
  if (line == board::kReceiverLine) {
    byte = receiver::Count(index);
    present = true;
  } else if (line != board::kNoSelectLine) {
    present = board::DeviceByte(line, byte);
  }
  pins::Inputs in = board::DeviceInputs(present, byte, out);
  in.error = receiver::ErrorLine();
  receiver::NoteStatusRead(index, line == board::kReceiverLine);
  return in;
}

// Goes from latches to output pins, through the plug to input pins, and then to the status byte.
// With device byte 5A on the selected line and Select-In high, the upper half 5 is chosen and
// appears in status bits 7 to 4.
uint8_t ReadStatus(uint8_t index) {
  const Port& port = ports[index];
  const pins::Outputs out = pins::OutputsOf(port.dataLatch, port.controlLatch);
  switch (active.plug) {
    case settings::Plug::kLoopback:
      return pins::StatusOf(loopback::InputsOf(out, active.loopbackFaults, loopback::Wiring::kData));
    case settings::Plug::kLoopbackControl:
      return pins::StatusOf(loopback::InputsOf(out, active.loopbackFaults, loopback::Wiring::kControl));
    case settings::Plug::kBoard:
      return pins::StatusOf(BoardInputs(index, out));
    case settings::Plug::kNone:
      break;
  }
  return pins::StatusOf(openInputs);
}

void OutputsChanged(uint8_t index, uint64_t nowMicros) {
  if (active.plug != settings::Plug::kBoard) return;
  Port& port = ports[index];
  const pins::Outputs out = pins::OutputsOf(port.dataLatch, port.controlLatch);
  board::Drive(port.board, out);
  receiver::DriveClear(index, board::SelectedLine(port.board) == board::kReceiverLine && !out.strobe);
  if (platform::trace::tracing) platform::trace::NoteHardware(nowMicros);
}

// What a meter would find on the board of port `index` now.
platform::trace::HardwareView ViewOf(uint8_t index) {
  const board::Board& b = ports[index].board;
  platform::trace::HardwareView view;
  view.selectNumber = board::SelectedLine(b);
  view.addressNibble = board::AddressLines(b);
  view.dataOutput = b.dataOutput;
  view.receiverError = receiver::ErrorLine();
  view.receiverCount = receiver::Count(index);
  return view;
}

// The trace's view of the board behind the port at `base`. It must not move
// the receiver's time on: the trace asks while the receiver is moving it.
bool ObserveForTrace(uint16_t base, platform::trace::HardwareView& view) {
  // An empty table entry has base 0, so without this test a base of 0 would match a port that is
  // not there.
  if (active.plug != settings::Plug::kBoard || base == 0) return false;
  for (uint8_t i = 0; i < active.portCount; ++i) {
    if (active.bases[i] != base) continue;
    view = ViewOf(i);
    return true;
  }
  return false;
}

void StartPorts() {
  for (uint8_t i = 0; i < kMaxPorts; ++i) {
    ports[i] = Port{};
    ports[i].board.initPin = pins::OutputsOf(kPowerOnData, kPowerOnControl).init;
    OutputsChanged(i, 0);
  }
}

}  // namespace

namespace state {

settings::Plug CurrentPlug() { return active.plug; }

// Kept as pin levels, not as the byte, because ReadStatus sends the inputs of every plug through
// StatusOf.
void SetOpenStatus(uint8_t status) { openInputs = pins::InputsForStatus(status); }

}  // namespace state

void Reset() {
  platform::trace::ObserveHardwareWith(nullptr, nullptr);
  control::Close();
  receiver::Reset();
  board::ClearDevices();
  clock::Stop();
  active = settings::Settings{};
  openInputs = pins::kFloating;
  StartPorts();
}

bool Configure(const char* text, char* message, size_t messageSize) {
  Reset();
  settings::Settings parsed;
  if (!settings::Parse(text, parsed, message, messageSize)) return false;
  active = parsed;
  const uint64_t now = platform::HostMicros();
  clock::Start(active.clockGiven ? &active.clock : nullptr, now);
  storm::Start(active.stormPerMinute, active.seedGiven ? active.seed : kDefaultSeed, now);
  StartPorts();
  platform::trace::ObserveHardwareWith(ObserveForTrace, CatchUp);
  return true;
}

uint8_t PortCount() { return active.portCount; }

uint16_t PortBase(uint8_t number) {
  if (number < 1 || number > active.portCount) return 0;
  return active.bases[number - 1];
}

bool StartControl(char* message, size_t messageSize) {
  // The FIFO is optional, so having no path counts as success.
  if (active.controlPath[0] == '\0') return true;
  return control::Open(active.controlPath, message, messageSize);
}

// Time moves on and the FIFO is polled before the index is checked, so even an access to a port
// that does not exist drives the bench.
uint8_t ReadRegister(uint8_t index, platform::PortRegister reg) {
  Update(platform::HostMicros());
  if (index >= active.portCount) return platform::kEmptyBus;
  const Port& port = ports[index];
  switch (reg) {
    case platform::PortRegister::kData:
      return port.dataLatch;  // SPP: the latch is on the pins and reads back
    case platform::PortRegister::kStatus:
      return ReadStatus(index);
    default:
      return pins::ControlReadBack(port.controlLatch);
  }
}

// The latch must hold the new value before OutputsChanged derives the pins from it. Writing the
// same value again still goes through there.
void WriteRegister(uint8_t index, platform::PortRegister reg, uint8_t value) {
  const uint64_t now = platform::HostMicros();
  Update(now);
  if (index >= active.portCount) return;
  Port& port = ports[index];
  if (reg == platform::PortRegister::kData) port.dataLatch = value;
  else if (reg == platform::PortRegister::kControl) port.controlLatch = value;
  else return;  // the status register takes no writes
  OutputsChanged(index, now);
}

uint8_t Read(uint16_t address) { return platform::hostports::Read(kPortBackend, address); }

void Write(uint16_t address, uint8_t value) { platform::hostports::Write(kPortBackend, address, value); }

uint32_t EventsRaised() {
  // Without this, events that began since the last register access would be missing from the
  // number. The FIFO is not polled here.
  receiver::AdvanceTo(platform::HostMicros());
  return receiver::EventsRaised();
}

uint32_t EventsCollected() { return receiver::EventsCollected(); }

bool EventAt(uint32_t index, EventRecord& record) { return receiver::EventAt(index, record); }

bool ObserveBoard(uint8_t number, BoardView& view) {
  if (active.plug != settings::Plug::kBoard || number < 1 || number > active.portCount) return false;
  const uint8_t index = static_cast<uint8_t>(number - 1);
  // ViewOf does not move time, so the receiver is brought up to date here before it is looked at.
  receiver::AdvanceTo(platform::HostMicros());
  const platform::trace::HardwareView seen = ViewOf(index);
  view.addressLatch = ports[index].board.addressLatch;
  view.selectLine = seen.selectNumber;
  view.addressLines = seen.addressNibble;
  view.dataOutput = seen.dataOutput;
  view.receiverCount = seen.receiverCount;
  view.errorLine = seen.receiverError;
  return true;
}

}  // namespace bench
