// The GPIO chip through libgpiod 1.6: the only file that names the library,
// so a move to libgpiod 2 (line requests and settings objects) stays here.
#include <gpiod.h>
#include <poll.h>

#include <cerrno>

#include "platform/posix/gpiochip.h"

namespace platform::posix::gpio {
namespace {

// Carries out the chip calls of the GPIO backend with libgpiod: one open chip, and for each line
// group a bulk that a request fills and the later level, direction and edge calls work on. A chip
// must be open before lines are requested, and a group requested before its levels are read or
// set. Callers reach these functions through Chip(), whose table the tests can swap.
constexpr const char* kConsumer = "lpt";
constexpr uint8_t kMaxGroupLines = 8;

gpiod_chip* chip = nullptr;
gpiod_line_bulk bulks[kGroupCount];
// Set only once the library has granted the group, so Close releases no bulk that was merely
// filled.
bool requested[kGroupCount] = {};

gpiod_line_bulk& BulkOf(Group group) { return bulks[static_cast<uint8_t>(group)]; }

void ToInts(const uint8_t* levels, unsigned count, int* values) {
  for (unsigned i = 0; i < count; ++i) values[i] = levels[i] != 0 ? 1 : 0;
}

int RequestType(Group group) {
  switch (group) {
    case Group::kData:
    case Group::kControl:
      return GPIOD_LINE_REQUEST_DIRECTION_OUTPUT;
    case Group::kInputs:
      return GPIOD_LINE_REQUEST_DIRECTION_INPUT;
    case Group::kError:
      return GPIOD_LINE_REQUEST_EVENT_BOTH_EDGES;
  }
  return GPIOD_LINE_REQUEST_DIRECTION_INPUT;
}

// Lines are released before the chip that owns them is closed; clearing the flags and the pointer
// makes a second call do nothing.
void Close() {
  for (uint8_t g = 0; g < kGroupCount; ++g) {
    if (requested[g]) gpiod_line_release_bulk(&bulks[g]);
    requested[g] = false;
  }
  if (chip != nullptr) gpiod_chip_close(chip);
  chip = nullptr;
}

bool Open(const char* name, uint32_t& lineCount, int& error) {
  Close();
  // Cleared first, so a lookup that fails without setting errno is reported as ENOENT and not as
  // some older error.
  errno = 0;
  chip = gpiod_chip_open_lookup(name);
  if (chip == nullptr) {
    error = errno != 0 ? errno : ENOENT;
    return false;
  }
  lineCount = gpiod_chip_num_lines(chip);
  return true;
}

bool Request(Group group, const uint32_t* offsets, uint8_t count, const uint8_t* levels, int& error) {
  gpiod_line_bulk& bulk = BulkOf(group);
  // Empties the bulk, so a repeated request does not add to the lines of the one before.
  gpiod_line_bulk_init(&bulk);
  for (uint8_t i = 0; i < count && i < kMaxGroupLines; ++i) {
    gpiod_line* line = gpiod_chip_get_line(chip, offsets[i]);
    if (line == nullptr) {
      error = errno;
      return false;
    }
    gpiod_line_bulk_add(&bulk, line);
  }
  const gpiod_line_request_config config = {kConsumer, RequestType(group), 0};
  int values[kMaxGroupLines] = {};
  if (levels != nullptr) ToInts(levels, count, values);
  // Only output groups come with levels; for inputs and edge events the library gets null.
  if (gpiod_line_request_bulk(&bulk, &config, levels != nullptr ? values : nullptr) != 0) {
    error = errno;
    return false;
  }
  requested[static_cast<uint8_t>(group)] = true;
  return true;
}

bool Set(Group group, const uint8_t* levels) {
  gpiod_line_bulk& bulk = BulkOf(group);
  int values[kMaxGroupLines];
  ToInts(levels, bulk.num_lines, values);
  return gpiod_line_set_value_bulk(&bulk, values) == 0;
}

bool Get(Group group, uint8_t* levels) {
  gpiod_line_bulk& bulk = BulkOf(group);
  int values[kMaxGroupLines] = {};
  if (gpiod_line_get_value_bulk(&bulk, values) != 0) return false;
  for (unsigned i = 0; i < bulk.num_lines; ++i) levels[i] = values[i] != 0 ? 1 : 0;
  return true;
}

bool MakeInputs(Group group) { return gpiod_line_set_direction_input_bulk(&BulkOf(group)) == 0; }

bool MakeOutputs(Group group, const uint8_t* levels) {
  gpiod_line_bulk& bulk = BulkOf(group);
  int values[kMaxGroupLines];
  ToInts(levels, bulk.num_lines, values);
  return gpiod_line_set_direction_output_bulk(&bulk, values) == 0;
}

int EdgeFd() {
  if (!requested[static_cast<uint8_t>(Group::kError)]) return -1;
  // Error is requested as a single line, so the first line's descriptor serves the whole group.
  return gpiod_line_event_get_fd(BulkOf(Group::kError).lines[0]);
}

uint8_t ReadEdges(Edge* edges, uint8_t max) {
  const int fd = EdgeFd();
  if (fd < 0 || max == 0) return 0;
  pollfd ready = {fd, POLLIN, 0};
  // Reading events blocks while none is queued; the poll with timeout 0 lets the call return 0 at
  // once instead.
  if (poll(&ready, 1, 0) <= 0) return 0;
  constexpr unsigned kBatch = 16;
  gpiod_line_event events[kBatch];
  const int got = gpiod_line_event_read_fd_multiple(fd, events, max < kBatch ? max : kBatch);
  if (got <= 0) return 0;
  for (int i = 0; i < got; ++i) {
    edges[i].rising = events[i].event_type == GPIOD_LINE_EVENT_RISING_EDGE;
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
    edges[i].nanos = static_cast<uint64_t>(events[i].ts.tv_sec) * 1000000000ull +
                     static_cast<uint64_t>(events[i].ts.tv_nsec);
  }
  return static_cast<uint8_t>(got);
}

const ChipCalls kLibgpiod = {Open, Request, Set, Get, MakeInputs, MakeOutputs, EdgeFd, ReadEdges, Close};
const ChipCalls* current = &kLibgpiod;
ChipCalls replacement;

}  // namespace

const ChipCalls& Chip() { return *current; }

void ReplaceChip(const ChipCalls& calls) {
  // The table is copied, so the caller's own need not outlive this call.
  replacement = calls;
  current = &replacement;
}

void RestoreChip() { current = &kLibgpiod; }

}  // namespace platform::posix::gpio
