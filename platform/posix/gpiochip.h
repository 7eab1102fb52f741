// The GPIO chip behind LPT_ACCESS=gpio, in one table of calls, so the
// backend knows no library and the tests can stand in for the chip. The
// port's lines are asked for in four groups: the data lines and the
// control lines as outputs, four status lines as inputs, and Error as an
// input with edge events, which the kernel timestamps and queues for us.
// platform/posix/gpiod.cpp fills the table from libgpiod.
#pragma once

#include <cstdint>

namespace platform::posix::gpio {

enum class Group : uint8_t { kData, kControl, kInputs, kError };
constexpr uint8_t kGroupCount = 4;

struct Edge {
  bool rising = false;
  uint64_t nanos = 0;  // the kernel's timestamp, CLOCK_MONOTONIC since Linux 5.7
};

// Every call gives errno's value on failure.
struct ChipCalls {
  // A chip by name (gpiochip0), path, number or label; its line count.
  bool (*open)(const char* chip, uint32_t& lineCount, int& error);
  // The group's `count` lines at `offsets`: outputs (data, control) at
  // `levels`, inputs, or Error with events on both edges.
  bool (*request)(Group group, const uint32_t* offsets, uint8_t count, const uint8_t* levels, int& error);
  // One level (0/1) a line of the group, in the order of the request.
  bool (*set)(Group group, const uint8_t* levels);
  bool (*get)(Group group, uint8_t* levels);
  // An output group turned into inputs, or back into outputs at `levels`.
  bool (*makeInputs)(Group group);
  bool (*makeOutputs)(Group group, const uint8_t* levels);
  // Readable while edges of Error wait to be read; -1 before the request.
  int (*edgeFd)();
  // The edges that wait, oldest first, at most `max`; returns at once.
  uint8_t (*readEdges)(Edge* edges, uint8_t max);
  // Every line released, the chip closed. Safe more than once.
  void (*close)();
};

const ChipCalls& Chip();

// For tests: `calls` stays in use until RestoreChip.
void ReplaceChip(const ChipCalls& calls);
void RestoreChip();

}  // namespace platform::posix::gpio
