// The number entry field as documented, key by key: which keys it keeps,
// which end it and with what value, the typed text read as the C library
// reads a whole number. The fuzz target and the key storms both hold the
// field to it.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/keyboard.h"

namespace numberfieldoracle {

inline bool IsNumberChar(int16_t key) {
  return (key >= '0' && key <= '9') || key == '+' || key == ',' || key == '-' || key == '.' || key == 'E' ||
         key == 'e';
}

// What the typed text gives: a sign at most, then digits only, within
// -32768..32767.
inline bool Converts(const std::string& typed, int16_t& value) {
  if (typed.empty()) return false;
  const size_t digitsFrom = typed[0] == '+' || typed[0] == '-' ? 1 : 0;
  if (digitsFrom == typed.size()) return false;
  for (size_t i = digitsFrom; i < typed.size(); ++i) {
    if (typed[i] < '0' || typed[i] > '9') return false;
  }
  errno = 0;
  const long number = strtol(typed.c_str(), nullptr, 10);
  if (errno != 0 || number < -32768 || number > 32767) return false;
  value = static_cast<int16_t>(number);
  return true;
}

class NumberField {
 public:
  // `width` as the field is asked for; it keeps 1..15 characters.
  NumberField(int16_t width, int16_t start)
      : room_(width < 1 ? 1 : width > 15 ? 15 : static_cast<size_t>(width)), start_(start), value_(start) {}

  // Takes one key (minus the second code of an extended one); true when it
  // ends the entry, with Value() the result.
  bool Feed(int16_t key) {
    if (key == platform::kKeyEnter) {
      if (typed_.empty()) return true;
      if (Converts(typed_, value_)) return true;
      value_ = 0;  // a wrong number counts as 0 and the entry starts again
      typed_.clear();
    } else if (key == platform::kKeyEsc) {
      value_ = start_;
      return true;
    } else if (key == platform::kKeyTab || key <= 0) {  // 0: a two-step key with second code 0
      return true;
    } else if (key == platform::kKeyBackspace) {
      if (!typed_.empty()) typed_.pop_back();
    } else if (IsNumberChar(key) && typed_.size() < room_) {
      typed_ += static_cast<char>(key);
    }
    return false;
  }

  int16_t Value() const { return value_; }

 private:
  size_t room_;
  int16_t start_;
  int16_t value_;
  std::string typed_;
};

}  // namespace numberfieldoracle
