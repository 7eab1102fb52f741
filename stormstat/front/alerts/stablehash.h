// A short mark of a text that stays the same from run to run and machine
// to machine (FNV-1a), for names kept on disk and on the broker.
#pragma once

#include <cstdint>
#include <string>

namespace stormstat {

inline uint32_t StableHash(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace stormstat
