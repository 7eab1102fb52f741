/*
 * Works out what a loopback plug puts on the port's five inputs for given output levels, including
 * wiring faults. Every mask uses bit n for wire n, whichever wiring is used. ParseFaults turns the
 * settings text into such masks, and InputsOf applies them at each call; nothing is kept between
 * calls. Both must be given the same wiring, because a fault is stored by wire number: bit 3 is D3
 * on one plug and Init on the other.
 */
#include "bench/loopback.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace bench::loopback {
namespace {

// Each wire's input, in wire order: D0 -> 15 Error, D1 -> 13 Select,
// D2 -> 12 Paper end, D3 -> 10 Acknowledge, D4 -> 11 Busy; on the control
// plug Strobe, Autofeed, Init and Select-In take the places of D1..D4.
constexpr const char* kInputNames[kWires] = {"Error", "Select", "PaperEnd", "Ack", "Busy"};
// The order must match `levels` in OutputLevels, as a name's index here becomes its wire number.
constexpr const char* kControlOutputNames[kWires] = {"D0", "Strobe", "Autofeed", "Init", "SelectIn"};

// The levels of the wiring's outputs, bit n for wire n.
uint8_t OutputLevels(const pins::Outputs& out, Wiring wiring) {
  // The mask is 1Fh: D5 to D7 have no wire on the plug.
  if (wiring == Wiring::kData) return static_cast<uint8_t>(out.data & ((1u << kWires) - 1));
  const bool levels[kWires] = {(out.data & 1) != 0, out.strobe, out.autofeed, out.init, out.selectIn};
  uint8_t bits = 0;
  for (uint8_t wire = 0; wire < kWires; ++wire) {
    if (levels[wire]) bits = static_cast<uint8_t>(bits | (1u << wire));
  }
  return bits;
}

void SetInput(pins::Inputs& in, uint8_t wire, bool level) {
  switch (wire) {
    case 0: in.error = level; break;
    case 1: in.select = level; break;
    case 2: in.paperEnd = level; break;
    case 3: in.ack = level; break;
    default: in.busy = level; break;
  }
}

// A pushed-together group of drivers: the one pulling low wins, as TTL
// outputs sink far more than they source.
uint8_t AfterShorts(uint8_t levels, const Faults& faults) {
  // A slot of 0 is unused. With D1 high and D2 low, the group 06h finds only 02h set, so both go
  // low; if both are high nothing changes. Parsed groups share no wire, so their order does not
  // matter.
  for (const uint8_t group : faults.shorts) {
    if (group == 0) continue;
    if ((levels & group) != group) levels = static_cast<uint8_t>(levels & ~group);
  }
  return levels;
}

// A piece of the settings text from `begin` up to but not including `end`. It is not terminated,
// so nothing may read past `end`.
struct Span {
  const char* begin;
  const char* end;
  size_t Length() const { return static_cast<size_t>(end - begin); }
  bool Is(const char* word) const {
    return Length() == strlen(word) && strncasecmp(begin, word, Length()) == 0;
  }
};

bool Refuse(Span item, const char* what, char* message, size_t messageSize) {
  snprintf(message, messageSize, "LPT_BENCH: '%.*s' %s", static_cast<int>(item.Length()), item.begin, what);
  return false;
}

// "D0".."D4" (either case) -> wire; on the control plug D0, Strobe,
// Autofeed, Init, SelectIn.
bool OutputWire(Span name, Wiring wiring, uint8_t& wire) {
  if (wiring == Wiring::kControl) {
    for (uint8_t n = 0; n < kWires; ++n) {
      if (name.Is(kControlOutputNames[n])) {
        wire = n;
        return true;
      }
    }
    return false;
  }
  if (name.Length() != 2 || (name.begin[0] != 'D' && name.begin[0] != 'd')) return false;
  // With five wires D4 is the last one accepted.
  if (name.begin[1] < '0' || name.begin[1] >= '0' + kWires) return false;
  wire = static_cast<uint8_t>(name.begin[1] - '0');
  return true;
}

bool InputWire(Span name, uint8_t& wire) {
  for (uint8_t n = 0; n < kWires; ++n) {
    if (name.Is(kInputNames[n])) {
      wire = n;
      return true;
    }
  }
  return false;
}

// The end of the text is treated like a final plus sign. `D1+D2` sets 02h, then 06h, and passes
// with two members. A single name, a repeated one or an empty one between two plus signs fails.
bool ShortGroup(Span value, Wiring wiring, uint8_t& group) {
  group = 0;
  uint8_t members = 0;
  const char* from = value.begin;
  for (const char* c = value.begin;; ++c) {
    // The end is tested first, so the character there is not read.
    if (c != value.end && *c != '+') continue;
    uint8_t wire = 0;
    if (!OutputWire(Span{from, c}, wiring, wire) || (group & (1u << wire)) != 0) return false;
    group = static_cast<uint8_t>(group | (1u << wire));
    ++members;
    if (c == value.end) return members >= 2;
    from = c + 1;
  }
}

constexpr const char* kNoFault = "is no loopback fault (open=Dn, short=Dm+Dn, low=INPUT, high=INPUT)";
constexpr const char* kNoControlFault =
    "is no loopback fault (open=OUTPUT, short=OUTPUT+OUTPUT, low=INPUT, high=INPUT)";

bool Item(Span item, Wiring wiring, Faults& faults, char* message, size_t messageSize) {
  const bool data = wiring == Wiring::kData;
  // Splits at the first equals sign; memchr is given the length because the item has no
  // terminator.
  const char* equals = static_cast<const char*>(memchr(item.begin, '=', item.Length()));
  if (equals == nullptr) return Refuse(item, data ? kNoFault : kNoControlFault, message, messageSize);
  const Span name{item.begin, equals};
  const Span value{equals + 1, item.end};
  uint8_t wire = 0;
  if (name.Is("open")) {
    if (!OutputWire(value, wiring, wire)) {
      return Refuse(value, data ? "is no data line of the plug (D0 to D4)"
                                : "is no output of the plug (D0, Strobe, Autofeed, Init, SelectIn)",
                    message, messageSize);
    }
    // Repeating the same cut is harmless, as it sets a bit already set.
    faults.open = static_cast<uint8_t>(faults.open | (1u << wire));
    return true;
  }
  if (name.Is("short")) {
    uint8_t group = 0;
    if (!ShortGroup(value, wiring, group)) {
      return Refuse(value, data ? "is no short (two or more of D0..D4 joined by +, e.g. D1+D2)"
                                : "is no short (two or more outputs joined by +, e.g. Strobe+Init)",
                    message, messageSize);
    }
    // All slots are checked before one is filled, so a refused group is stored nowhere. D1+D2 with
    // D2+D3 is refused; D1+D2+D3 puts the three in one group.
    for (uint8_t& slot : faults.shorts) {
      if ((slot & group) != 0) return Refuse(value, "overlaps another short", message, messageSize);
    }
    for (uint8_t& slot : faults.shorts) {
      if (slot == 0) {
        slot = group;
        return true;
      }
    }
    return Refuse(value, "is one short too many", message, messageSize);
  }
  if (name.Is("low") || name.Is("high")) {
    if (!InputWire(value, wire)) {
      return Refuse(value, "is no input of the plug (Error, Select, PaperEnd, Ack, Busy)", message, messageSize);
    }
    const uint8_t bit = static_cast<uint8_t>(1u << wire);
    // Looks at both masks, so an input cannot be held low and high at once.
    if (((faults.heldLow | faults.heldHigh) & bit) != 0) {
      return Refuse(value, "is held twice", message, messageSize);
    }
    if (name.Is("low")) faults.heldLow = static_cast<uint8_t>(faults.heldLow | bit);
    else faults.heldHigh = static_cast<uint8_t>(faults.heldHigh | bit);
    return true;
  }
  return Refuse(name, data ? kNoFault : kNoControlFault, message, messageSize);
}

}  // namespace

// Shorts act on the outputs, before the cuts, so a cut wire's driver still pulls its partner down.
// With D1 and D2 shorted, D1 low and its wire open, Select reads high from the pull-up while
// PaperEnd reads low.
pins::Inputs InputsOf(const pins::Outputs& out, const Faults& faults, Wiring wiring) {
  const uint8_t levels = AfterShorts(OutputLevels(out, wiring), faults);
  pins::Inputs in;
  for (uint8_t wire = 0; wire < kWires; ++wire) {
    const uint8_t bit = static_cast<uint8_t>(1u << wire);
    bool level = (levels & bit) != 0;
    if ((faults.open & bit) != 0) level = true;  // a cut wire leaves the input to its pull-up
    // A held input comes after the cut and overrides it, since the fault sits at the input itself.
    if ((faults.heldLow & bit) != 0) level = false;
    if ((faults.heldHigh & bit) != 0) level = true;
    SetInput(in, wire, level);
  }
  return in;
}

// Fills `faults` item by item: `open=D0:low=Busy` gives open 01h and heldLow 10h. Empty text
// counts as an empty fault and fails. After a failure, items before the bad one remain set, so the
// caller must not use the result.
bool ParseFaults(const char* begin, const char* end, Wiring wiring, Faults& faults, char* message,
                 size_t messageSize) {
  faults = Faults{};
  const char* from = begin;
  for (const char* c = begin;; ++c) {
    if (c != end && *c != ':') continue;
    const Span item{from, c};
    if (item.Length() == 0) {
      snprintf(message, messageSize, "LPT_BENCH: an empty loopback fault (two colons, or one at the end)");
      return false;
    }
    if (!Item(item, wiring, faults, message, messageSize)) return false;
    if (c == end) return true;
    from = c + 1;
  }
}

}  // namespace bench::loopback
