// The loopback plug's faults at the status register, and their settings.
#include <string>

#include "tests/bench/bench_fixture.h"

namespace benchtest {
namespace {

using LoopbackTest = BenchTest;

struct FaultCase {
  const char* plug;
  uint8_t data;
  uint8_t status;
};

TEST_F(LoopbackTest, FaultsChangeWhatTheInputsRead) {
  const FaultCase cases[] = {
      // A cut wire leaves its input to the pull-up.
      {"loopback:open=D2", 0x00, 0xA7},
      {"loopback:open=D2", 0x04, 0xA7},
      {"loopback:open=D4", 0x00, 0x07},  // Busy pin high reads 0
      // Touching wires: the driver pulling low wins.
      {"loopback:short=D1+D2", 0x02, 0x87},
      {"loopback:short=D1+D2", 0x04, 0x87},
      {"loopback:short=D1+D2", 0x06, 0xB7},
      {"loopback:short=D0+D3+D4", 0x11, 0x87},
      {"loopback:short=D0+D3+D4", 0x19, 0x4F},
      {"loopback:short=D0+D1:short=D3+D4", 0x09, 0x87},
      // An input held at one level, whatever drives it.
      {"loopback:low=Busy", 0x10, 0x87},
      {"loopback:low=Busy", 0x00, 0x87},
      {"loopback:high=Error", 0x00, 0x8F},
      {"loopback:low=paperend", 0x1F, 0x5F},
      // Held wins over open, and the other wires stay right.
      {"loopback:open=D3:low=Ack", 0x08, 0x87},
      {"loopback:open=D0", 0x1E, 0x7F},
  };
  for (const FaultCase& c : cases) {
    Configure(std::string("plug=") + c.plug);
    bench::Write(kData, c.data);
    EXPECT_EQ(bench::Read(kStatus), c.status) << c.plug << " data " << int(c.data);
  }
}

struct ControlCase {
  const char* plug;
  uint8_t data;
  uint8_t control;
  uint8_t status;
};

// The control plug: D0 -> Error, Strobe -> Select, Autofeed -> Paper end,
// Init -> Acknowledge, Select-In -> Busy, with the port's inversions on
// Strobe, Autofeed and Select-In (out) and Busy (in) between.
TEST_F(LoopbackTest, TheControlPlugLoopsTheControlLines) {
  const ControlCase cases[] = {
      {"loopback-control", 0x00, 0x0B, 0x87},  // every pin low
      {"loopback-control", 0x01, 0x04, 0x7F},  // every pin high
      {"loopback-control", 0x00, 0x0A, 0x97},  // Strobe pin high alone
      {"loopback-control", 0x00, 0x09, 0xA7},  // Autofeed alone
      {"loopback-control", 0x00, 0x0F, 0xC7},  // Init alone
      {"loopback-control", 0x00, 0x03, 0x07},  // Select-In alone: Busy pin high reads 0
      {"loopback-control", 0xFE, 0x0B, 0x87},  // D1..D7 reach nothing
      {"loopback-control:open=Strobe", 0x00, 0x0B, 0x97},
      {"loopback-control:short=Init+SelectIn", 0x00, 0x0F, 0x87},
      {"loopback-control:short=Init+SelectIn", 0x00, 0x07, 0x47},
      {"loopback-control:low=Ack:short=d0+autofeed", 0x01, 0x0F, 0x87},
      {"loopback-control:low=Ack:short=d0+autofeed", 0x01, 0x04, 0x3F},
  };
  for (const ControlCase& c : cases) {
    Configure(std::string("plug=") + c.plug);
    bench::Write(kControl, c.control);
    bench::Write(kData, c.data);
    EXPECT_EQ(bench::Read(kStatus), c.status) << c.plug << " data " << int(c.data) << " control " << int(c.control);
  }
}

struct BadCase {
  const char* settings;
  const char* message;
};

TEST_F(LoopbackTest, BadFaultsAreRefusedNamingTheItem) {
  const BadCase cases[] = {
      {"plug=loopback:", "is no plug"},
      {"plug=loopback:open=D5", "'D5' is no data line of the plug"},
      {"plug=loopback:open=", "'' is no data line"},
      {"plug=loopback:open=Busy", "'Busy' is no data line"},
      {"plug=loopback:short=D1", "'D1' is no short"},
      {"plug=loopback:short=D1+D1", "'D1+D1' is no short"},
      {"plug=loopback:short=D1+", "is no short"},
      {"plug=loopback:short=D1+D2:short=D2+D3", "'D2+D3' overlaps another short"},
      {"plug=loopback:low=D2", "'D2' is no input of the plug"},
      {"plug=loopback:low=Busy:high=Busy", "'Busy' is held twice"},
      // The faults' forms named, so that a stuck input is found as low= or high=.
      {"plug=loopback:stuck=Busy", "'stuck' is no loopback fault (open=Dn, short=Dm+Dn, low=INPUT, high=INPUT)"},
      {"plug=loopback:open", "'open' is no loopback fault"},
      {"plug=loopback:open=D1::low=Ack", "an empty loopback fault"},
      {"plug=loopback:open=D1:", "an empty loopback fault"},
      {"plug=board:open=D1", "is no plug"},
      {"plug=loopback-control:open=D1", "'D1' is no output of the plug (D0, Strobe, Autofeed, Init, SelectIn)"},
      {"plug=loopback-control:short=Strobe", "is no short (two or more outputs joined by +, e.g. Strobe+Init)"},
      {"plug=loopback-control:cut=Init", "is no loopback fault (open=OUTPUT, short=OUTPUT+OUTPUT"},
      {"plug=loopback-control:", "is no plug"},
  };
  for (const BadCase& c : cases) {
    char message[200] = {};
    EXPECT_FALSE(bench::Configure(c.settings, message, sizeof message)) << c.settings;
    EXPECT_NE(std::string(message).find(c.message), std::string::npos) << c.settings << " gave: " << message;
  }
}

TEST_F(LoopbackTest, AFaultlessPlugAfterAFaultyOneIsWhole) {
  Configure("plug=loopback:open=D0:low=Busy");
  Configure("plug=loopback");
  bench::Write(kData, 0x0F);
  EXPECT_EQ(bench::Read(kStatus), 0xFF);
}

}  // namespace
}  // namespace benchtest
