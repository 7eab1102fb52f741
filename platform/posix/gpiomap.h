// Which GPIO line stands for each of the port's 17 lines: the chip and one
// offset per line, from LPT_GPIO ("CHIP:D0=5,D1=6,...") or from a file
// holding the same text (LPT_GPIO=/path, or the default file when the
// variable is unset). Pure text work, so a table test covers every refusal.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::posix::gpio {

// The port's lines, in the order of their register bits: data, control,
// status.
enum PortLine : uint8_t {
  kD0, kD1, kD2, kD3, kD4, kD5, kD6, kD7,
  kStrobe, kAutofeed, kInit, kSelectIn,
  kError, kSelect, kPaperEnd, kAck, kBusy,
  kPortLineCount,
};

constexpr uint8_t kFirstControlLine = kStrobe;
constexpr uint8_t kFirstStatusLine = kError;

// "D0", "Strobe", ... as the map and the messages name them.
const char* LineName(uint8_t line);

constexpr size_t kChipNameSize = 64;
constexpr size_t kMapTextSize = 4096;

struct LineMap {
  char chip[kChipNameSize] = "";
  uint32_t offset[kPortLineCount] = {};
  // How long the inputs need to follow an output (slow level shifters,
  // optocouplers): a status read comes at least this long after the last
  // write. 0: at once.
  uint32_t settleMicros = 0;
};

// Used when LPT_GPIO is unset.
constexpr const char* kDefaultMapFile = "/etc/lpt/gpio.conf";

// Parses "CHIP:NAME=OFFSET,...": names as LineName gives them, in any case,
// a '-' ignored (Select-In); commas, blanks or line ends between entries;
// '#' starts a comment to the line's end. Every line exactly once, no two
// on one offset; settle=MICROSECONDS (0..100000) at most once. False with a message naming what is wrong.
bool ParseMap(const char* text, LineMap& map, char* message, size_t messageSize);

// The map from LPT_GPIO's value (null: unset): the text itself, or a file
// when it begins with '/' or '.'. False with the message of a bad map or of
// a file that cannot be read; both are bad settings.
bool LoadMap(const char* value, LineMap& map, char* message, size_t messageSize);

}  // namespace platform::posix::gpio
