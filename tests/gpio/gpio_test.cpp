#include <gtest/gtest.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/portio.h"
#include "platform/posix/gpiochip.h"
#include "platform/posix/ports.h"
#include "tests/ports/fakekernel.h"

namespace {

namespace gpio = platform::posix::gpio;
using gpio::Group;

// A chip of 24 lines: what the program drives on its outputs, the level
// the outside world gives its inputs, and Error's queue of edges.
struct Chip {
  std::string name;
  int openError = 0;
  int requestError = 0;  // for the Error line's request
  uint32_t lines = 24;
  std::vector<uint32_t> offsets[gpio::kGroupCount];
  bool level[64] = {};
  bool inputs = false;  // the data lines turned around
  std::deque<gpio::Edge> edges;
  bool closed = true;
};

Chip chip;

std::vector<uint32_t>& OffsetsOf(Group group) { return chip.offsets[static_cast<uint8_t>(group)]; }

bool Open(const char* name, uint32_t& lineCount, int& error) {
  if (chip.openError != 0) {
    error = chip.openError;
    return false;
  }
  chip.name = name;
  chip.closed = false;
  lineCount = chip.lines;
  return true;
}

bool Request(Group group, const uint32_t* offsets, uint8_t count, const uint8_t* levels, int& error) {
  if (group == Group::kError && chip.requestError != 0) {
    error = chip.requestError;
    return false;
  }
  OffsetsOf(group).assign(offsets, offsets + count);
  for (uint8_t i = 0; levels != nullptr && i < count; ++i) chip.level[offsets[i]] = levels[i] != 0;
  return true;
}

bool Set(Group group, const uint8_t* levels) {
  if (group == Group::kData && chip.inputs) return false;
  for (size_t i = 0; i < OffsetsOf(group).size(); ++i) chip.level[OffsetsOf(group)[i]] = levels[i] != 0;
  return true;
}

bool Get(Group group, uint8_t* levels) {
  for (size_t i = 0; i < OffsetsOf(group).size(); ++i) levels[i] = chip.level[OffsetsOf(group)[i]] ? 1 : 0;
  return true;
}

bool MakeInputs(Group) {
  chip.inputs = true;
  return true;
}

bool MakeOutputs(Group group, const uint8_t* levels) {
  chip.inputs = false;
  return Set(group, levels);
}

int EdgeFd() { return -1; }

uint8_t ReadEdges(gpio::Edge* edges, uint8_t max) {
  uint8_t n = 0;
  while (n < max && !chip.edges.empty()) {
    edges[n++] = chip.edges.front();
    chip.edges.pop_front();
  }
  return n;
}

void Close() {
  chip.closed = true;
  for (auto& offsets : chip.offsets) offsets.clear();
}

const gpio::ChipCalls kStandIn = {Open, Request, Set, Get, MakeInputs, MakeOutputs, EdgeFd, ReadEdges, Close};

// Offsets far from the port's order, so a line taken for another shows.
constexpr uint32_t kD[8] = {20, 3, 11, 7, 0, 15, 9, 22};
constexpr uint32_t kStrobe = 1, kAutofeed = 14, kInit = 5, kSelectIn = 18;
constexpr uint32_t kError = 8, kSelect = 2, kPaperEnd = 23, kAck = 12, kBusy = 6;
constexpr const char* kMap =
    "sim:D0=20,D1=3,D2=11,D3=7,D4=0,D5=15,D6=9,D7=22,Strobe=1,Autofeed=14,Init=5,SelectIn=18,"
    "Error=8,Select=2,PaperEnd=23,Ack=12,Busy=6";

constexpr uint16_t kBase = 0x0A00;
constexpr uint16_t kData = kBase, kStatus = kBase + 1, kControl = kBase + 2;

class GpioTest : public fakekernel::KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    chip = Chip{};
    gpio::ReplaceChip(kStandIn);
    setenv("LPT_ACCESS", "gpio", 1);
    setenv("LPT_GPIO", kMap, 1);
    unsetenv("LPT_BENCH");
  }
  void TearDown() override {
    platform::posix::ports::Release();
    gpio::RestoreChip();
    unsetenv("LPT_ACCESS");
    unsetenv("LPT_GPIO");
    KernelTest::TearDown();
  }

  void Open() {
    std::string message;
    int exitCode = 0;
    ASSERT_TRUE(RunSetUp(message, exitCode)) << message;
  }

  static uint8_t DataOnLines() {
    uint8_t byte = 0;
    for (int bit = 0; bit < 8; ++bit) byte |= chip.level[kD[bit]] ? 1 << bit : 0;
    return byte;
  }

  static void Edge(bool rising, uint64_t nanos) { chip.edges.push_back({rising, nanos}); }

  static bool ErrorShown() { return (platform::PortRead(kStatus) & 0x08) != 0; }

  // The kernel's clock of the edges.
  static uint64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
  }
};

TEST_F(GpioTest, OnePortAtItsOwnAddressStartingAsAClaimedPcPort) {
  Open();
  EXPECT_EQ(chip.name, "sim");
  EXPECT_EQ(platform::posix::ports::Count(), 1);
  EXPECT_EQ(platform::posix::ports::Base(1), kBase);
  EXPECT_EQ(platform::PortRead(kData), 0x00);
  EXPECT_EQ(platform::PortRead(kControl), 0xCC);
  EXPECT_EQ(DataOnLines(), 0x00);
  EXPECT_TRUE(chip.level[kStrobe]);
  EXPECT_TRUE(chip.level[kAutofeed]);
  EXPECT_TRUE(chip.level[kInit]);
  EXPECT_FALSE(chip.level[kSelectIn]);
  EXPECT_EQ(platform::PortRead(kBase + 3), 0xFF) << "no register there";
}

TEST_F(GpioTest, DataByteOnTheDataLines) {
  Open();
  for (const uint8_t byte : {0xA5, 0x01, 0x80, 0xFF, 0x00}) {
    platform::PortWrite(kData, byte);
    EXPECT_EQ(DataOnLines(), byte);
    EXPECT_EQ(platform::PortRead(kData), byte);
  }
}

// The control lines at the pins as a PC port puts them: Strobe, Autofeed
// and Select-In inverted, Init straight; bit 4 has no line.
TEST_F(GpioTest, ControlBitsAtTheLinesWithThePortsInversions) {
  Open();
  struct Case {
    uint8_t control;
    bool strobe, autofeed, init, selectIn;
  };
  const Case cases[] = {
      {0x00, true, true, false, true},  {0x01, false, true, false, true}, {0x02, true, false, false, true},
      {0x04, true, true, true, true},   {0x08, true, true, false, false}, {0x1F, false, false, true, false},
  };
  for (const Case& c : cases) {
    platform::PortWrite(kControl, c.control);
    EXPECT_EQ(chip.level[kStrobe], c.strobe) << int{c.control};
    EXPECT_EQ(chip.level[kAutofeed], c.autofeed) << int{c.control};
    EXPECT_EQ(chip.level[kInit], c.init) << int{c.control};
    EXPECT_EQ(chip.level[kSelectIn], c.selectIn) << int{c.control};
    EXPECT_EQ(platform::PortRead(kControl), c.control | 0xC0);
  }
}

TEST_F(GpioTest, StatusFromTheInputLinesWithBusyInverted) {
  Open();
  struct Case {
    bool error, select, paperEnd, ack, busy;
    uint8_t status;
  };
  const Case cases[] = {
      {false, false, false, false, true, 0x07},  {false, false, false, false, false, 0x87},
      {true, false, false, false, true, 0x0F},   {false, true, false, false, true, 0x17},
      {false, false, true, false, true, 0x27},   {false, false, false, true, true, 0x47},
      {true, true, true, true, false, 0xFF},
  };
  for (const Case& c : cases) {
    chip.level[kError] = c.error;
    chip.level[kSelect] = c.select;
    chip.level[kPaperEnd] = c.paperEnd;
    chip.level[kAck] = c.ack;
    chip.level[kBusy] = c.busy;
    EXPECT_EQ(platform::PortRead(kStatus), c.status);
  }
}

// Control bit 5 turns the data lines into inputs: a data read gives what
// is on them, a data write is latched and driven once they are outputs
// again.
TEST_F(GpioTest, DirectionBitTurnsTheDataLinesAround) {
  Open();
  platform::PortWrite(kData, 0x3C);
  platform::PortWrite(kControl, 0x20);
  ASSERT_TRUE(chip.inputs);
  for (int bit = 0; bit < 8; ++bit) chip.level[kD[bit]] = (0x96 >> bit) & 1;
  EXPECT_EQ(platform::PortRead(kData), 0x96);
  platform::PortWrite(kData, 0x5A);
  EXPECT_EQ(DataOnLines(), 0x96) << "an input is not driven";
  platform::PortWrite(kControl, 0x00);
  EXPECT_FALSE(chip.inputs);
  EXPECT_EQ(DataOnLines(), 0x5A);
  EXPECT_EQ(platform::PortRead(kData), 0x5A);
}

// A pulse that came and went between two looks still shows once, with the
// kernel's moment of its rise; the next read shows the line as it is.
TEST_F(GpioTest, PulseBetweenTwoReadsShowsOnceWithItsMoment) {
  Open();
  EXPECT_FALSE(ErrorShown());
  const uint64_t t = Now();
  Edge(true, t + 1000);
  Edge(false, t + 3000);
  Edge(true, t + 5000);  // a second rise before the look: the receiver's count holds both
  Edge(false, t + 6000);
  EXPECT_TRUE(ErrorShown());
  const platform::StatusEdges* edges = platform::posix::ports::Active().edges;
  ASSERT_NE(edges, nullptr);
  uint64_t moment = 0;
  ASSERT_TRUE(edges->takeRise(moment));
  EXPECT_EQ(moment, t + 1000);
  EXPECT_FALSE(edges->takeRise(moment)) << "given once";
  EXPECT_FALSE(ErrorShown());
  EXPECT_FALSE(ErrorShown());
}

// The kernel queues an edge a little after the level changed, so reads can
// show a high phase, and even its end, before its edges are queued: those
// late edges make no second event, while a pulse after them does.
TEST_F(GpioTest, LateEdgesOfAShownPhaseMakeNoSecondEvent) {
  Open();
  const platform::StatusEdges* edges = platform::posix::ports::Active().edges;
  uint64_t moment = 0;
  struct Case {
    const char* what;
    bool riseQueuedBeforeLow;  // the rise came in before the read that saw the line low
  };
  for (const Case c : {Case{"rise late", true}, Case{"rise and fall late", false}}) {
    const uint64_t rise = Now();
    chip.level[kError] = true;
    EXPECT_TRUE(ErrorShown()) << c.what;
    if (c.riseQueuedBeforeLow) {
      Edge(true, rise);
      ASSERT_TRUE(edges->takeRise(moment)) << "the late edge still gives the moment";
      EXPECT_EQ(moment, rise);
    }
    chip.level[kError] = false;
    const uint64_t fall = Now();
    EXPECT_FALSE(ErrorShown()) << c.what;
    if (!c.riseQueuedBeforeLow) Edge(true, rise);
    Edge(false, fall);
    EXPECT_FALSE(ErrorShown()) << c.what;
    EXPECT_FALSE(edges->waiting()) << c.what;
    const uint64_t next = Now();
    Edge(true, next + 1000);
    Edge(false, next + 2000);
    EXPECT_TRUE(ErrorShown()) << c.what << ": a new pulse";
    ASSERT_TRUE(edges->takeRise(moment));
    EXPECT_EQ(moment, next + 1000);
    EXPECT_FALSE(ErrorShown()) << c.what;
  }
}

TEST_F(GpioTest, RefusalsWithTheirExitCodesLeaveNothingHeld) {
  struct Case {
    const char* map;
    int openError;
    int requestError;
    uint32_t lines;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {"sim:D0=1", 0, 0, 24, 2, "LPT_GPIO: no offset for D1"},
      {kMap, ENOENT, 0, 24, 12, "LPT_GPIO: no GPIO chip sim: gpiodetect"},
      {kMap, EACCES, 0, 24, 10, "LPT_GPIO: chip sim: permission denied"},
      {kMap, EIO, 0, 24, 13, "LPT_GPIO: chip sim cannot be opened: Input/output error"},
      {kMap, 0, 0, 23, 2, "LPT_GPIO: PaperEnd=23: chip sim has the lines 0..22 only"},
      {kMap, 0, EBUSY, 24, 11, "LPT_GPIO: the lines of Error (from offset 8) are held by another program"},
  };
  for (const Case& c : cases) {
    chip = Chip{};
    chip.openError = c.openError;
    chip.requestError = c.requestError;
    chip.lines = c.lines;
    setenv("LPT_GPIO", c.map, 1);
    std::string message;
    int exitCode = 0;
    EXPECT_FALSE(RunSetUp(message, exitCode)) << c.message;
    EXPECT_EQ(exitCode, c.exitCode) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_TRUE(chip.closed) << c.message;
    EXPECT_EQ(platform::posix::ports::Count(), 0) << c.message;
  }
}

}  // namespace
