// Value Change Dump files as logic-analyser viewers read them (GTKWave,
// PulseView, sigrok-cli): one-bit wires only, since the widest range of
// readers takes those; a time stamp in nanoseconds before each group of
// changes; only changes. A size limit ends the file with a stamp (so that a
// viewer shows the last changes) and a comment, instead of the group that
// would pass it. Made to be written from a poll loop: no
// allocation, one write() per buffer-full, and what has been completed can be
// put on disk from a signal handler (Close uses only write and close).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::vcd {

constexpr uint16_t kMaxWires = 160;
constexpr size_t kBufferSize = 64 * 1024;
constexpr size_t kMaxNameLength = 31;

// A wire's level before anything is known of it.
constexpr int8_t kUnknown = -1;

struct Writer {
  int fd = -1;
  uint64_t limitBytes = 0;
  const char* limitComment = "";  // a whole "$comment ... $end" line, kept by the caller
  uint64_t writtenBytes = 0;      // to the file so far
  char buffer[kBufferSize];
  size_t used = 0;
  size_t committed = 0;  // the whole groups in the buffer; all a signal handler writes
  uint16_t wires = 0;
  int8_t levels[kMaxWires];
  bool definitionsEnded = false;
  bool ended = false;          // size limit, write failure or Close
  bool limitReached = false;
  int writeError = 0;          // errno of the write that failed, 0 while none has
  bool groupStamped = false;
  uint64_t groupNanos = 0;
  uint64_t lastStamp = 0;
  uint64_t committedStamp = 0;  // the last stamp of the whole groups
  bool anyStamp = false;
  uint64_t oldestUnwrittenNanos = 0;  // the stamp of the first group still in the buffer
  volatile int closing = 0;
};

// Creates (or empties) the file at `path` for `writer`. `limitBytes` bounds
// the whole file, the closing comment included. False with errno's value in
// `error` when the file cannot be written.
bool Create(Writer& writer, const char* path, uint64_t limitBytes, const char* limitComment, int& error);

// The header, before EndDefinitions: a keyword section ("date", "version",
// "comment") with its text, scopes and wires in the order the viewer lists
// them. AddWire gives the wire's number for Change, or kMaxWires when full.
void Section(Writer& writer, const char* keyword, const char* text);
void BeginScope(Writer& writer, const char* name);
void EndScope(Writer& writer);
uint16_t AddWire(Writer& writer, const char* name, int8_t initialLevel = kUnknown);

// Ends the header and writes every wire's starting level at time 0.
void EndDefinitions(Writer& writer);

// One group of changes at `nanos` (later than the last group's stamp, or
// moved just after it, so that no change is hidden behind another). Only
// levels that differ from the wire's last one are written, and the stamp
// only when there is one.
void BeginChanges(Writer& writer, uint64_t nanos);
void Change(Writer& writer, uint16_t wire, bool level);
void EndChanges(Writer& writer);

// A write that fails (a full disk) ends the file where its last whole
// group ended, with `$comment the trace ends here: ...; the program ran on
// $end` where the disk still takes that, and writeError set.

// Puts the buffer on disk when its oldest group is `maxAgeNanos` old at
// `nowNanos`, so that a quiet trace does not hold an event back for hours.
void FlushIfOlder(Writer& writer, uint64_t nowNanos, uint64_t maxAgeNanos);

// A last stamp at `nanos` (where it is later than the last change), then
// everything completed onto disk and the file closed. Safe more than once
// and from a signal handler; a group being written when the signal came is
// left out.
void Close(Writer& writer, uint64_t nanos);

// The wire's identifier code in the file ("!", "\"", ... "!!"); `code` holds
// at least 3 bytes.
void WireCode(uint16_t wire, char* code);

}  // namespace platform::vcd
