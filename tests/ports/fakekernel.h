// A stand-in for the kernel behind the port calls: it logs every call as a
// line of text and answers as the test tells it, and it lays out a system
// root with /proc/sys/dev/parport and /dev entries in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fakekernel {

// One claimed port as the parport_pc driver keeps it: the data latch, its
// soft copy of the control register, and the direction of the data lines.
struct Port {
  uint8_t dataLatch = 0;
  uint8_t control = 0x0C;  // what a claim writes on a port without interrupt
  bool dataReversed = false;
  uint8_t inputLines = 0xFF;  // what the data pins carry while the port does not drive them
};

struct Kernel {
  std::vector<std::string> log;
  std::map<std::string, int> openErrors;     // path below the root -> errno
  std::map<std::string, int> ioctlErrors;    // "PPCLAIM" -> errno
  std::map<uint16_t, int> iopermErrors;      // base -> errno
  uint8_t statusValue = 0x7F;                // what PPRSTATUS and inb of a status port give
  std::map<int, Port> ports;                 // by file descriptor, from the claim on
  uid_t uid = 1000, euid = 1000;
  gid_t gid = 1000;
  int setresuidError = 0;
};

// The kernel that the port calls reach while a test runs.
Kernel& Current();

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A port the kernel lists: parportN with the text of its base-addr file.
  void AddParport(int n, const std::string& baseAddrText);

  std::vector<std::string> Log() const { return Current().log; }
  void ClearLog() { Current().log.clear(); }

  bool RunSetUp(std::string& message, int& exitCode);

  std::string root_;
};

}  // namespace fakekernel
