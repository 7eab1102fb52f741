#include "platform/trace/porttrace.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/hosttime.h"
#include "platform/plaintext.h"
#include "platform/portregisters.h"
#include "platform/trace/vcd.h"

#ifndef LPT_VERSION
#define LPT_VERSION "?"
#endif

extern char* program_invocation_short_name;  // glibc's, for the header's version line

namespace platform::trace {
namespace {

constexpr uint8_t kMaxPorts = 3;
constexpr uint64_t kFlushAgeNanos = 1000000000;  // an event is on disk within a second
// A status read that finds the lines as before takes no time stamp; every so
// many of them look whether the buffer has waited too long.
constexpr uint32_t kQuietReadsPerLook = 4096;

using platform::PortRegister;
constexpr PortRegister kData = PortRegister::kData;
constexpr PortRegister kStatus = PortRegister::kStatus;
constexpr PortRegister kControl = PortRegister::kControl;

constexpr uint8_t kDirectionBit = 0x20;  // control bit 5: the data lines are inputs
// Many ports read control bits 7..5 as 1 whatever was written: a read shows
// the four lines and the interrupt enable, the direction is known from
// writes only.
constexpr uint8_t kLastControlBitRead = 4;

// The port's lines as a connector shows them, in pin order, then the two
// control bits that reach no pin. `inverted`: the port inverts the line
// between register bit and pin.
struct Line {
  const char* name;
  PortRegister reg;
  uint8_t bit;
  bool inverted;
};

// The position in this table is the wire's offset from a port's firstLine: DeclarePort adds the
// wires in this order and ChangeLines counts in the same order.
constexpr Line kLines[] = {
    {"p01_strobe", kControl, 0, true},  // Strobe is inverted
    {"p02_d0", kData, 0, false},
    {"p03_d1", kData, 1, false},
    {"p04_d2", kData, 2, false},
    {"p05_d3", kData, 3, false},
    {"p06_d4", kData, 4, false},
    {"p07_d5", kData, 5, false},
    {"p08_d6", kData, 6, false},
    {"p09_d7", kData, 7, false},
    {"p10_ack", kStatus, 6, false},
    {"p11_busy", kStatus, 7, true},  // Busy is inverted
    {"p12_paper_end", kStatus, 5, false},
    {"p13_select", kStatus, 4, false},
    {"p14_autofeed", kControl, 1, true},  // Autofeed is inverted
    {"p15_error", kStatus, 3, false},
    {"p16_init", kControl, 2, false},
    {"p17_select_in", kControl, 3, true},  // Select-In is inverted
    {"irq_enable", kControl, 4, false},
    {"direction", kControl, 5, false},
};
constexpr uint16_t kLineCount = sizeof kLines / sizeof kLines[0];

// The simulated hardware's wires, most significant bit first as a viewer
// stacks them.
enum class Field : uint8_t { kSelect, kAddress, kOutput, kError, kCount };

struct HardwareWire {
  const char* name;
  Field field;
  uint8_t bit;
};

constexpr HardwareWire kHardwareWires[] = {
    {"select3", Field::kSelect, 3},  {"select2", Field::kSelect, 2},  {"select1", Field::kSelect, 1},
    {"select0", Field::kSelect, 0},  {"address3", Field::kAddress, 3}, {"address2", Field::kAddress, 2},
    {"address1", Field::kAddress, 1}, {"address0", Field::kAddress, 0}, {"out7", Field::kOutput, 7},
    {"out6", Field::kOutput, 6},     {"out5", Field::kOutput, 5},     {"out4", Field::kOutput, 4},
    {"out3", Field::kOutput, 3},     {"out2", Field::kOutput, 2},     {"out1", Field::kOutput, 1},
    {"out0", Field::kOutput, 0},     {"error", Field::kError, 0},     {"count6", Field::kCount, 6},
    {"count5", Field::kCount, 5},    {"count4", Field::kCount, 4},    {"count3", Field::kCount, 3},
    {"count2", Field::kCount, 2},    {"count1", Field::kCount, 1},    {"count0", Field::kCount, 0},
};

// What the trace remembers of one port. A base of 0 marks a table entry without a port; it keeps
// its place so that indexes agree with the port table. The known flags are false until the first
// access, because 0 is also a valid register value.
struct TracedPort {
  uint16_t base = 0;
  uint16_t firstLine = 0;
  bool hasHardware = false;
  uint16_t firstHardwareWire = 0;
  bool dataInput = false;  // control bit 5 as last written or read
  bool latchKnown = false;
  uint8_t dataLatch = 0;
  bool statusKnown = false;
  uint8_t status = 0;
};

vcd::Writer writer;
TracedPort ports[kMaxPorts];
uint8_t portCount = 0;
TimeBase timeBase = TimeBase::kMonotonic;
uint64_t startNanos = 0;
uint64_t startMicros = 0;
HardwareObserver observer = nullptr;
HardwareCatchUp catchUp = nullptr;
uint32_t quietReads = 0;
char limitComment[160] = "";
char shownPath[256] = "";  // the file's name as messages show it
bool failureTold = false;

uint64_t MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// A time at or before the start gives 0; the unsigned subtraction would otherwise wrap to a huge
// time.
uint64_t NanosOfHostMicros(uint64_t micros) { return micros > startMicros ? (micros - startMicros) * 1000u : 0; }

// The time since the trace began, in ns.
uint64_t Now() {
  if (timeBase == TimeBase::kHostMicros) return NanosOfHostMicros(platform::HostMicros());
  const uint64_t now = MonotonicNanos();
  return now > startNanos ? now - startNanos : 0;
}

TracedPort* PortOf(uint16_t address, PortRegister& reg) {
  for (uint8_t i = 0; i < portCount; ++i) {
    TracedPort& port = ports[i];
    // The offset from the base selects the register: with base 378h, address 379h gives offset 1.
    // Entries with base 0 are skipped so that low addresses match nothing.
    if (port.base != 0 && address >= port.base && address - port.base < platform::kPortRegisterCount) {
      reg = static_cast<PortRegister>(address - port.base);
      return &port;
    }
  }
  return nullptr;
}

// `lastBit`: the highest bit of the register that the access shows.
void ChangeLines(const TracedPort& port, PortRegister reg, uint8_t value, uint8_t lastBit = 7) {
  for (uint16_t i = 0; i < kLineCount; ++i) {
    const Line& line = kLines[i];
    if (line.reg != reg || line.bit > lastBit) continue;
    const bool bitSet = (value >> line.bit & 1) != 0;
    // The wire carries the pin's level, not the register bit. Writing 01h to control sets bit 0,
    // and since strobe is inverted its wire goes to 0; a status of 80h likewise puts the busy wire
    // at 0.
    vcd::Change(writer, static_cast<uint16_t>(port.firstLine + i), bitSet != line.inverted);
  }
}

uint8_t FieldValue(const HardwareView& view, Field field) {
  switch (field) {
    case Field::kSelect:
      return view.selectNumber;
    case Field::kAddress:
      return view.addressNibble;
    case Field::kOutput:
      return view.dataOutput;
    case Field::kError:
      return view.receiverError ? 1 : 0;
    case Field::kCount:
      return view.receiverCount;
  }
  return 0;
}

void ChangeHardware(const TracedPort& port, const HardwareView& view) {
  // Counts the wires in table order, which must stay the order in which DeclarePort added them.
  uint16_t wire = port.firstHardwareWire;
  for (const HardwareWire& w : kHardwareWires) {
    vcd::Change(writer, wire++, (FieldValue(view, w.field) >> w.bit & 1) != 0);
  }
}

// The groups of one access are done: a trace that has ended (size limit,
// write failure) stops costing the accesses anything.
void EndAccess(uint64_t nanos) {
  // Closes the group that BeginChanges opened, and only then looks at the writer's state, so that
  // an end reached while writing this group is noticed at once.
  vcd::EndChanges(writer);
  if (writer.ended) {
    tracing = false;
    return;
  }
  vcd::FlushIfOlder(writer, nanos, kFlushAgeNanos);
}

void NoteAccess(TracedPort* port, PortRegister reg, uint8_t value, bool write) {
  if (write && catchUp != nullptr) catchUp(platform::HostMicros());
  // The poll loops' case, made cheap: the status lines as they were.
  if (reg == kStatus && !write && port->statusKnown && value == port->status) {
    if (++quietReads % kQuietReadsPerLook == 0) vcd::FlushIfOlder(writer, Now(), kFlushAgeNanos);
    return;
  }
  const uint64_t nanos = Now();
  vcd::BeginChanges(writer, nanos);
  switch (reg) {
    case kData:
      if (write) {
        port->dataLatch = value;
        port->latchKnown = true;
      }
      // Written data reaches the pins only while the lines are outputs.
      if (!write || !port->dataInput) ChangeLines(*port, kData, value);
      break;
    case kStatus:
      if (write) break;  // the status register takes no writes
      ChangeLines(*port, kStatus, value);
      port->status = value;
      port->statusKnown = true;
      break;
    case kControl: {
      if (!write) {
        ChangeLines(*port, kControl, value, kLastControlBitRead);
        break;
      }
      ChangeLines(*port, kControl, value);
      const bool wasInput = port->dataInput;
      port->dataInput = (value & kDirectionBit) != 0;
      if (wasInput && !port->dataInput && port->latchKnown) ChangeLines(*port, kData, port->dataLatch);
      break;
    }
  }
  EndAccess(nanos);
}

void NoteAccess(uint16_t address, uint8_t value, bool write) {
  PortRegister reg = kData;
  TracedPort* port = PortOf(address, reg);
  // An address outside the traced ports is passed over without a trace entry.
  if (port != nullptr) NoteAccess(port, reg, value, write);
}

void PutPlain(const char* text, char* to, size_t size) {
  size_t length = 0;
  platform::plaintext::AppendPlain(text, to, size, length);
}

void WriteHeader(const char* access) {
  char text[256];
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  vcd::Section(writer, "date", text);
  std::snprintf(text, sizeof text, "%s %s", program_invocation_short_name, LPT_VERSION);
  vcd::Section(writer, "version", text);
  // snprintf returns the length the full text would have had, so the length can pass the buffer's
  // size after a cut. Each further step tests it first, which keeps text + length inside the
  // buffer and the remaining size from wrapping.
  size_t length = static_cast<size_t>(std::snprintf(text, sizeof text, "ports"));
  for (uint8_t i = 0; i < portCount && length < sizeof text; ++i) {
    length += static_cast<size_t>(std::snprintf(text + length, sizeof text - length, " LPT%u %Xh",
                                                static_cast<unsigned>(i + 1), ports[i].base));
  }
  if (length < sizeof text) std::snprintf(text + length, sizeof text - length, " by %s", access);
  vcd::Section(writer, "comment", text);
  vcd::Section(writer, "timescale", "1 ns");
}

void DeclarePort(uint8_t index, TracedPort& port) {
  char scope[8];
  std::snprintf(scope, sizeof scope, "lpt%u", static_cast<unsigned>(index + 1));
  vcd::BeginScope(writer, scope);
  // The count of wires so far is the number the next one gets; ChangeLines later adds the table
  // position to it.
  port.firstLine = writer.wires;
  for (const Line& line : kLines) vcd::AddWire(writer, line.name);
  HardwareView view;
  // The observer is asked here whether this port has simulated hardware. The answer holds for the
  // whole trace, since wires cannot be added after the definitions end.
  port.hasHardware = observer != nullptr && observer(port.base, view);
  if (port.hasHardware) {
    vcd::BeginScope(writer, "board");
    port.firstHardwareWire = writer.wires;
    for (const HardwareWire& w : kHardwareWires) {
      // These wires start with the state just observed, while the port's own lines are declared
      // without a value: nothing is known of them before the first access.
      vcd::AddWire(writer, w.name, static_cast<int8_t>((FieldValue(view, w.field) >> w.bit) & 1));
    }
    vcd::EndScope(writer);
  }
  vcd::EndScope(writer);
}

}  // namespace

// Splits "FILE,max=MB" at its commas. On false, `message` holds the reason and `settings` may be
// partly filled; without max= the default size of Settings stays.
bool ParseSettings(const char* text, Settings& settings, char* message, size_t messageSize) {
  settings = Settings{};
  const char* comma = std::strchr(text, ',');
  // The path ends at the first comma, so a file name cannot contain one.
  const size_t pathLength = comma != nullptr ? static_cast<size_t>(comma - text) : std::strlen(text);
  if (pathLength == 0) {
    std::snprintf(message, messageSize, "LPT_TRACE needs a file name: LPT_TRACE=FILE or LPT_TRACE=FILE,max=MB");
    return false;
  }
  if (pathLength >= kMaxPathLength) {
    std::snprintf(message, messageSize, "LPT_TRACE: the file name is longer than %zu bytes", kMaxPathLength - 1);
    return false;
  }
  std::memcpy(settings.path, text, pathLength);
  settings.path[pathLength] = '\0';
  // Each round starts on a comma and ends on the next one or on nullptr. A comma with nothing
  // after it gives an empty option, which is refused; of several max= settings the last one
  // counts.
  for (const char* option = comma; option != nullptr;) {
    ++option;
    const char* end = std::strchr(option, ',');
    const size_t length = end != nullptr ? static_cast<size_t>(end - option) : std::strlen(option);
    char shown[48];
    // The option is not zero-terminated at its comma, so the size passed limits the copy to its
    // own characters: for "max=5x,max=3" it is 7, six characters and the zero.
    PutPlain(option, shown, length + 1 < sizeof shown ? length + 1 : sizeof shown);
    if (length < 4 || std::strncmp(option, "max=", 4) != 0) {
      std::snprintf(message, messageSize, "LPT_TRACE: unknown setting '%s' (the one known: max=MB)", shown);
      return false;
    }
    uint64_t megabytes = 0;
    // A bare "max=" has no digits and counts as no number.
    bool number = length > 4;
    for (size_t i = 4; i < length && number; ++i) {
      const char c = option[i];
      number = c >= '0' && c <= '9';
      if (number) megabytes = megabytes * 10 + static_cast<uint64_t>(c - '0');
      // Tested after each digit, so a long row of digits ends the loop before the product can
      // overflow.
      if (megabytes > kMaxMegabytes) number = false;
    }
    if (!number || megabytes == 0) {
      std::snprintf(message, messageSize, "LPT_TRACE: '%s' is no size: max= takes whole MB from 1 to %u", shown,
                    static_cast<unsigned>(kMaxMegabytes));
      return false;
    }
    settings.maxBytes = megabytes * kBytesPerMegabyte;
    option = end;
  }
  return true;
}

bool Start(const Settings& settings, const platform::PortTable& table, TimeBase base, const char* access,
           char* message, size_t messageSize) {
  Stop();
  int error = 0;
  std::snprintf(limitComment, sizeof limitComment,
                "$comment the trace ends here: it reached its size limit of %llu bytes; the program ran on $end\n",
                static_cast<unsigned long long>(settings.maxBytes));
  PutPlain(settings.path, shownPath, sizeof shownPath);
  if (!vcd::Create(writer, settings.path, settings.maxBytes, limitComment, error)) {
    std::snprintf(message, messageSize, "LPT_TRACE=%s: the trace file cannot be written: %s", shownPath,
                  std::strerror(error));
    return false;
  }
  timeBase = base;
  startNanos = MonotonicNanos();
  startMicros = platform::HostMicros();
  portCount = 0;
  for (uint8_t i = 0; i < table.count && i < kMaxPorts; ++i) {
    ports[portCount] = TracedPort{};
    ports[portCount].base = table.base[i];
    ++portCount;
  }
  WriteHeader(access);
  for (uint8_t i = 0; i < portCount; ++i) {
    if (ports[i].base != 0) DeclarePort(i, ports[i]);
  }
  vcd::EndDefinitions(writer);
  // A file that takes no header (/dev/full, a full disk) is refused as one
  // that cannot be opened, before the program starts.
  if (writer.writeError != 0) {
    std::snprintf(message, messageSize, "LPT_TRACE=%s: the trace file cannot be written: %s", shownPath,
                  std::strerror(writer.writeError));
    failureTold = true;
    vcd::Close(writer, 0);
    return false;
  }
  failureTold = false;
  tracing = !writer.ended;
  return true;
}

void Stop() {
  tracing = false;
  if (writer.fd >= 0) vcd::Close(writer, Now());
  if (writer.writeError == 0 || failureTold) return;
  // Told at the end, when the terminal is the shell's again; write() alone,
  // as Stop may run in a signal handler.
  failureTold = true;
  static constexpr char kMiddle[] = ": the trace ended early, it could not be written on (";
  static constexpr char kTail[] = "); the program ran on untraced\n";
  const char* reason = strerrordesc_np(writer.writeError);
  (void)!write(STDERR_FILENO, program_invocation_short_name, std::strlen(program_invocation_short_name));
  (void)!write(STDERR_FILENO, ": LPT_TRACE=", 12);
  (void)!write(STDERR_FILENO, shownPath, std::strlen(shownPath));
  (void)!write(STDERR_FILENO, kMiddle, sizeof kMiddle - 1);
  (void)!write(STDERR_FILENO, reason, std::strlen(reason));
  (void)!write(STDERR_FILENO, kTail, sizeof kTail - 1);
}

void NoteRead(uint16_t address, uint8_t value) {
  if (tracing) NoteAccess(address, value, false);
}

void NoteWrite(uint16_t address, uint8_t value) {
  if (tracing) NoteAccess(address, value, true);
}

namespace {

const platform::PortBackend* inner = nullptr;
platform::PortBackend traced{};

// The port layer has found the entry of the table and the register; the
// trace's ports are the same entries.
uint8_t TracedRead(uint8_t port, PortRegister reg) {
  // The value exists only after the real read, so the time stamp falls after it.
  const uint8_t value = inner->read(port, reg);
  if (tracing && port < portCount) NoteAccess(&ports[port], reg, value, false);
  return value;
}

void TracedWrite(uint8_t port, PortRegister reg, uint8_t value) {
  // Noted before the write is passed on, so that hardware changes reported during the write come
  // after it in the file.
  if (tracing && port < portCount) NoteAccess(&ports[port], reg, value, true);
  inner->write(port, reg, value);
}

}  // namespace

const platform::PortBackend& Traced(const platform::PortBackend& backend) {
  // Only a pointer is kept, so the backend must live as long as the wrapper is used. There is one
  // wrapper: a second call redirects it.
  inner = &backend;
  traced = backend;
  // Only read and write are replaced; the rest of the copied backend stays as it was.
  traced.read = TracedRead;
  traced.write = TracedWrite;
  return traced;
}

void ObserveHardwareWith(HardwareObserver hardwareObserver, HardwareCatchUp hardwareCatchUp) {
  observer = hardwareObserver;
  catchUp = hardwareCatchUp;
}

void NoteHardware(uint64_t hostMicros) {
  if (!tracing || observer == nullptr) return;
  // The caller gives the moment of the change, which is converted to the trace's own zero instead
  // of reading the clock here.
  const uint64_t nanos = NanosOfHostMicros(hostMicros);
  vcd::BeginChanges(writer, nanos);
  for (uint8_t i = 0; i < portCount; ++i) {
    HardwareView view;
    // Without the hasHardware test a port with no board wires would use firstHardwareWire 0 and
    // overwrite the lines of the first port.
    if (ports[i].hasHardware && observer(ports[i].base, view)) ChangeHardware(ports[i], view);
  }
  EndAccess(nanos);
}

}  // namespace platform::trace
