// The memory routines the compiler may call on its own, even from
// freestanding code. Loop-to-call recognition is off here, or these loops
// would become calls to themselves.
#include <cstddef>
#include <cstdint>

// The attribute works per function, so each routine here has to carry it.
#define LPT_PLAIN_LOOPS __attribute__((optimize("no-tree-loop-distribute-patterns")))

extern "C" {

// C linkage keeps the plain names that calls emitted by the compiler refer to.
void* memcpy(void* destination, const void* source, size_t count);
void* memmove(void* destination, const void* source, size_t count);
void* memset(void* destination, int value, size_t count);
int memcmp(const void* left, const void* right, size_t count);

// Copies upwards only; overlapping blocks need memmove.
LPT_PLAIN_LOOPS void* memcpy(void* destination, const void* source, size_t count) {
  auto* to = static_cast<uint8_t*>(destination);
  const auto* from = static_cast<const uint8_t*>(source);
  while (count-- > 0) *to++ = *from++;
  return destination;
}

LPT_PLAIN_LOOPS void* memmove(void* destination, const void* source, size_t count) {
  auto* to = static_cast<uint8_t*>(destination);
  const auto* from = static_cast<const uint8_t*>(source);
  // Overlap decides the direction. Moving three bytes from address 10 to 11 runs from the end (12
  // to 13, 11 to 12, 10 to 11); going upwards would overwrite byte 11 before it was read.
  if (to < from) {
    while (count-- > 0) *to++ = *from++;
  } else {
    while (count-- > 0) to[count] = from[count];
  }
  return destination;
}

// Only the low byte of value is stored: 0x1FF fills with FFh.
LPT_PLAIN_LOOPS void* memset(void* destination, int value, size_t count) {
  auto* to = static_cast<uint8_t*>(destination);
  while (count-- > 0) *to++ = static_cast<uint8_t>(value);
  return destination;
}

LPT_PLAIN_LOOPS int memcmp(const void* left, const void* right, size_t count) {
  const auto* a = static_cast<const uint8_t*>(left);
  const auto* b = static_cast<const uint8_t*>(right);
  for (; count > 0; --count, ++a, ++b) {
    // Bytes compare as unsigned, so 80h ranks above 7Fh; the first difference decides.
    if (*a != *b) return *a < *b ? -1 : 1;
  }
  // Also reached at once when count is 0, so empty blocks are equal.
  return 0;
}

}  // extern "C"
