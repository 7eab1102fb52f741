// Storms of random keys for the port tester and the interface tester on the
// bench, in virtual time, and a model of where each key lands (main loop,
// data entry, help, test signal) that says what the program must write to
// the port after the key that completes a pass of its main loop.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/numberfield_oracle.h"
#include "tests/support/program_fixture.h"

namespace stress {

using programtest::BenchCommand;
using programtest::kControl;
using programtest::kData;
using programtest::kMs;

// A key as the programs hold it: the character code, or minus the second
// code of an extended key.
using Key = int16_t;
constexpr Key kF1 = -platform::kKeyF1;
constexpr Key kF3 = -platform::kKeyF3;
constexpr Key kF5 = -platform::kKeyF5;
constexpr Key kF9 = -platform::kKeyF9;
constexpr Key kF10 = -platform::kKeyF10;

// What the two testers do with a key. They differ only in the width of
// the decimal field and in the test signal's treatment of Autofeed.
struct TesterRules {
  int16_t fieldWidth;
  bool testLowersAutofeed;
  uint8_t startData;
  uint8_t startControl;
};

// The key that ends a pass of the main loop, with the images the pass
// writes: control first, then data.
struct PassEnd {
  size_t key;  // index into the storm
  uint8_t control;
  uint8_t data;
};

class TesterModel {
 public:
  explicit TesterModel(const TesterRules& rules)
      : rules_(rules), data_(rules.startData), control_(rules.startControl) {}

  bool InMainLoop() const { return state_ == State::kMain; }

  // Takes the next key; true when it completes a pass of the main loop.
  bool Feed(Key key, PassEnd& end) {
    delayMs_ = 0;
    switch (state_) {
      case State::kMain:
        return MainKey(key, end);
      case State::kDataKey:
        state_ = State::kMain;
        if (key >= '0' && key <= '7') {
          data_ ^= static_cast<uint8_t>(1u << (key - '0'));
        } else if (key == 'b' || key == 'B') {
          StartField(data_);
          return false;
        }
        return PassEnds(end);
      case State::kDataField:
        return FieldKey(key, end);
      case State::kHelp:
        state_ = State::kMain;
        return PassEnds(end);
      case State::kTest:
        state_ = State::kMain;
        delayMs_ = 499;  // the key may come early in the last half period
        return PassEnds(end);
    }
    return false;
  }

  bool InTest() const { return state_ == State::kTest; }
  // How long the program may still be busy after the last key, before it
  // reads the next one: keys that come meanwhile wait in the buffer.
  uint32_t DelayMs() const { return delayMs_; }
  uint8_t Data() const { return data_; }
  // How often the test signal flips D0 depends on how long it runs, which
  // virtual time shortens (a key poll jumps to the next moment due); the
  // program's own D0 after it is taken over.
  void TakeData(uint8_t data) { data_ = data; }

 private:
  enum class State { kMain, kDataKey, kDataField, kHelp, kTest };

  bool MainKey(Key key, PassEnd& end) {
    const Key upper = key >= 'a' && key <= 'z' ? static_cast<Key>(key - 32) : key;
    switch (upper) {
      case 'S': control_ ^= 0x01; break;
      case 'A': control_ ^= 0x02; break;
      case 'I': control_ ^= 0x04; break;
      case 'L': control_ ^= 0x08; break;
      case 'R': control_ ^= 0x10; break;
      case 'D': state_ = State::kDataKey; return false;
      case kF1: state_ = State::kHelp; return false;
      case kF5:
        // Autofeed is inverted: bit 1 clear means the line is high.
        if (rules_.testLowersAutofeed && (control_ & 0x02) == 0) control_ ^= 0x02;
        state_ = State::kTest;
        return false;
      default: break;
    }
    return PassEnds(end);
  }

  void StartField(int16_t start) {
    state_ = State::kDataField;
    field_ = numberfieldoracle::NumberField(rules_.fieldWidth, start);
  }

  // A number outside 0..255 asks again from 0.
  bool FieldKey(Key key, PassEnd& end) {
    if (!field_.Feed(key)) return false;
    const int16_t result = field_.Value();
    if (result < 0 || result > 255) {
      delayMs_ = 100;  // the tone of the refusal
      StartField(0);
      return false;
    }
    data_ = static_cast<uint8_t>(result);
    state_ = State::kMain;
    return PassEnds(end);
  }

  bool PassEnds(PassEnd& end) {
    end.control = control_;
    end.data = data_;
    return true;
  }

  TesterRules rules_;
  State state_ = State::kMain;
  uint32_t delayMs_ = 0;
  uint8_t data_;
  uint8_t control_;
  numberfieldoracle::NumberField field_{0, 0};
};

// Random keys: any character code, any extended key, the programs' own
// commands more often, and now and then a long run of one key.
class KeySource {
 public:
  explicit KeySource(uint32_t seed) : random_(seed) {}

  Key Next() {
    if (runLeft_ > 0) {
      --runLeft_;
      return runKey_;
    }
    const Key key = Fresh();
    if (Chance(3)) {
      runKey_ = key;
      runLeft_ = Between(20, 300);
    }
    return key;
  }

  uint32_t Between(uint32_t low, uint32_t high) { return std::uniform_int_distribution<uint32_t>(low, high)(random_); }
  bool Chance(uint32_t percent) { return Between(1, 100) <= percent; }

 private:
  Key Fresh() {
    static constexpr Key kCommands[] = {'S', 's', 'A', 'a', 'I', 'i', 'L', 'l', 'R', 'r', 'D', 'd', 'b', 'B',
                                        '0', '7', '8', '-', '+', '\r', '\b', 27, '\t', kF1, kF3, kF5};
    const uint32_t kind = Between(1, 100);
    if (kind <= 40) return static_cast<Key>(Between(1, 255));
    if (kind <= 65) return static_cast<Key>(-static_cast<int>(Between(1, 255)));
    if (kind <= 80) return static_cast<Key>(Between('0', '9'));
    return kCommands[Between(0, sizeof kCommands / sizeof kCommands[0] - 1)];
  }

  std::mt19937 random_;
  Key runKey_ = 0;
  uint32_t runLeft_ = 0;
};

inline void PushAt(uint64_t at, Key key) {
  if (key < 0) {
    platform::fake::PushExtendedAt(at, static_cast<uint8_t>(-key));
  } else {
    platform::fake::PushKeyAt(at, static_cast<uint8_t>(key));
  }
}

inline std::string Hex(uint32_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", byte & 0xFF);
  return text;
}

inline std::string KeyName(Key key) { return key < 0 ? "0," + std::to_string(-key) : std::to_string(key); }

}  // namespace stress

namespace stress {

// Something to happen at a virtual moment. One is scheduled at a time, the
// next from the one before: the fake looks at every pending action on each
// port access.
struct Happening {
  uint64_t at;
  std::function<void()> action;
};

inline void ScheduleChain(std::shared_ptr<std::vector<Happening>> plan, size_t next) {
  if (next >= plan->size()) return;
  platform::fake::At((*plan)[next].at, [plan, next] {
    (*plan)[next].action();
    ScheduleChain(plan, next + 1);
  });
}

struct StormFigures {
  size_t keys = 0;
  size_t passes = 0;
  size_t noise = 0;
};

enum class Noise { kStatusLines, kBoard };

// Runs a tester under `keyCount` random keys with random changes on its
// status lines, then checks after every key that completed a pass of the
// main loop that the pass wrote the control register and then the data
// register, with the images the keys made, and that F10 still ends it.
inline StormFigures RunTesterStorm(void (*program)(), const TesterRules& rules, Noise noise, uint32_t seed,
                                   size_t keyCount) {
  programtest::StartOnBench(noise == Noise::kBoard ? "plug=board" : "plug=none");

  KeySource source(seed);
  TesterModel model(rules);
  std::vector<Key> keys;
  std::vector<uint64_t> keyTimes;
  uint64_t at = 100 * kMs;
  auto push = [&](Key key) {
    PassEnd end{};
    end.key = keys.size();
    keys.push_back(key);
    keyTimes.push_back(at);
    PushAt(at, key);
    model.Feed(key, end);
    // Each key comes when the one before has been dealt with, so that the
    // writes between two arrivals belong to the first.
    at += (model.InTest() ? source.Between(10, 2500) : model.DelayMs() + source.Between(1, 30)) * kMs;
  };
  while (keys.size() < keyCount) {
    Key key = source.Next();
    if (key == kF10 && model.InMainLoop()) key = kF9;  // the end comes last
    push(key);
  }
  if (!model.InMainLoop()) push(platform::kKeyEsc);  // ends any dialog, in range
  push(kF10);

  auto plan = std::make_shared<std::vector<Happening>>();
  StormFigures figures;
  for (uint64_t t = 50 * kMs; t < at; t += source.Between(1, 40) * kMs) {
    std::string command;
    if (noise == Noise::kStatusLines) {
      command = "status " + Hex(source.Between(0, 255));
    } else if (source.Chance(30)) {
      command = source.Chance(50) ? "error high" : "error low";
    } else {
      command = "device " + std::to_string(source.Between(0, 13)) + " " + Hex(source.Between(0, 255));
    }
    plan->push_back({t, [command] { BenchCommand(command); }});
    ++figures.noise;
  }
  std::stable_sort(plan->begin(), plan->end(), [](const Happening& a, const Happening& b) { return a.at < b.at; });
  ScheduleChain(plan, 0);

  const platform::fake::RunResult result = platform::fake::Run(program);
  EXPECT_EQ(result.end, platform::fake::RunResult::End::EndProgram) << "seed " << seed;
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(platform::fake::PendingKeys(), 0u) << "the program ended before its keys";

  // The model again, key by key, against the writes made between one key's
  // arrival and the next one's.
  const auto& trace = platform::fake::Trace();
  auto windowWrites = [&](size_t k) {
    const uint64_t until = k + 1 < keys.size() ? keyTimes[k + 1] : UINT64_MAX;
    auto it = std::lower_bound(trace.begin(), trace.end(), keyTimes[k],
                               [](const platform::fake::PortAccess& a, uint64_t t) { return a.micros < t; });
    std::vector<platform::fake::PortAccess> writes;
    for (; it != trace.end() && it->micros < until; ++it) {
      if (it->write) writes.push_back(*it);
    }
    return writes;
  };
  TesterModel check(rules);
  size_t wrong = 0;
  auto fail = [&](size_t k, const std::string& what) {
    if (++wrong <= 5) ADD_FAILURE() << "seed " << seed << ", key " << k << " (" << KeyName(keys[k]) << "): " << what;
  };
  for (size_t k = 0; k < keys.size(); ++k) {
    const bool endsTest = check.InTest();
    const uint8_t dataBefore = check.Data();
    PassEnd end{};
    const bool passEnds = check.Feed(keys[k], end);
    const std::vector<platform::fake::PortAccess> writes = windowWrites(k);
    if (check.InTest()) {
      // The test signal moves D0 alone.
      for (const auto& w : writes) {
        if (w.address == kData && (w.value | 1) != (dataBefore | 1)) fail(k, "the test signal wrote " + Hex(w.value));
      }
      continue;
    }
    if (!passEnds) continue;
    std::string got;
    for (size_t i = 0; i < writes.size() && i < 2; ++i) got += " " + Hex(writes[i].address >> 8) + Hex(writes[i].address) + "=" + Hex(writes[i].value);
    if (writes.size() < 2 || writes[0].address != kControl || writes[1].address != kData) {
      fail(k, "the pass did not write control, then data:" + got);
      continue;
    }
    if (endsTest) {
      if ((writes[1].value | 1) != (end.data | 1)) fail(k, "data after the test:" + got);
      check.TakeData(writes[1].value);
      end.data = writes[1].value;
    }
    if (writes[0].value != end.control || writes[1].value != end.data) {
      fail(k, "expected control " + Hex(end.control) + " then data " + Hex(end.data) + ", the pass wrote" + got);
    }
    ++figures.passes;
  }
  EXPECT_EQ(wrong, 0u);
  figures.keys = keys.size();
  programtest::ReleaseBench();
  return figures;
}

}  // namespace stress
