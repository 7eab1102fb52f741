// The terminal key decoder under arbitrary byte streams, with the wait for
// the rest of a sequence running out at arbitrary places. Whatever comes in,
// the PC byte stream that comes out must stay well formed, and the decoder
// must be back on its feet after the wait runs out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/keyboard.h"
#include "platform/posix/keydecoder.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "key decoder: %s\n", what);
    abort();
  }
}

// Second codes the decoder may give after a 0.
bool IsKnownSecondCode(uint8_t code) {
  if (code == 3 || code == 15 || code == 133 || code == 134) return true;  // Ctrl-@, Shift-Tab, F11, F12
  if (code == 14 || code == 28 || code == 165) return true;                // Alt-Backspace, -Enter, -Tab
  if ((code >= 16 && code <= 27) || (code >= 30 && code <= 41) || (code >= 43 && code <= 53)) return true;  // Alt rows
  if (code >= 120 && code <= 131) return true;  // Alt with the digit row
  if (code >= platform::kKeyF1 && code <= platform::kKeyF10) return true;
  if (code >= 84 && code <= 113) return true;   // F1..F10 with Shift, Ctrl, Alt
  if (code >= 135 && code <= 140) return true;  // F11, F12 with Shift, Ctrl, Alt
  if ((code >= 115 && code <= 119) || code == 132 || code == 141 || code == 143 || (code >= 145 && code <= 147))
    return true;  // the cursor block with Ctrl
  if ((code >= 151 && code <= 153) || code == 155 || code == 157 || (code >= 159 && code <= 163))
    return true;  // the cursor block with Alt
  return code >= platform::kKeyHome && code <= platform::kKeyDelete;  // cursor block and keypad 5
}

// Checks the PC byte stream: extended keys whole and known, and no terminal
// byte that the decoder is meant to translate left as it came.
void CheckStream(const std::string& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(keys[i]);
    if (byte == 0) {
      Check(i + 1 < keys.size(), "half an extended key");
      Check(IsKnownSecondCode(static_cast<uint8_t>(keys[i + 1])), "unknown second code");
      ++i;
      continue;
    }
    Check(byte != '\n' && byte != 0x7F && byte != 0x03, "a terminal byte passed through untranslated");
  }
}

std::string Drain(platform::posix::keys::KeyDecoder& decoder) {
  std::string keys;
  while (decoder.HasKey()) keys += static_cast<char>(decoder.Pop());
  return keys;
}

}  // namespace

// Input: 8 bytes of a mask that says after which bytes the wait runs out
// (bit i % 64 for byte i) and after which a burst ends (bit (i + 32) % 64),
// then the terminal's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t cuts = 0;
  const size_t maskBytes = size < 8 ? size : 8;
  for (size_t i = 0; i < maskBytes; ++i) cuts = cuts << 8 | data[i];
  const uint8_t* input = data + maskBytes;
  const size_t length = size - maskBytes;

  // As the keyboard reads it: keys taken out after every byte.
  platform::posix::keys::KeyDecoder eager;
  std::string eagerKeys;
  // As a program that does not read for a while: keys pile up in the queue.
  platform::posix::keys::KeyDecoder lazy;
  size_t lazyCount = 0;
  std::string lazyKeys;

  for (size_t i = 0; i < length; ++i) {
    Check(eager.InputRoom() > 0, "no room although the queue was just emptied");
    eager.Feed(input[i]);
    lazy.Feed(input[i]);
    if (cuts >> ((i + 32) % 64) & 1) {
      eager.SettleLoneEsc();
      lazy.SettleLoneEsc();
    }
    if (cuts >> (i % 64) & 1) {
      eager.Expire();
      lazy.Expire();
      Check(!eager.Pending(), "still inside a sequence after the wait ran out");
    }
    eagerKeys += Drain(eager);
  }
  eager.Expire();
  lazy.Expire();
  eagerKeys += Drain(eager);
  lazyKeys = Drain(lazy);
  lazyCount = lazyKeys.size();

  CheckStream(eagerKeys);
  CheckStream(lazyKeys);
  Check(lazyCount <= 64, "more keys queued than the queue holds");
  // The queue drops keys only when full: short of that, when the keys are
  // read must not change which keys there are.
  if (eagerKeys.size() < 62) Check(lazyKeys == eagerKeys, "keys depend on when they are read");

  // Whatever came before, the next arrow key and letter arrive as such.
  for (platform::posix::keys::KeyDecoder* decoder : {&eager, &lazy}) {
    for (char c : std::string("\x1b[Ax")) decoder->Feed(static_cast<uint8_t>(c));
    decoder->Expire();
    Check(Drain(*decoder) == std::string("\0\x48x", 3), "no recovery after the wait ran out");
  }
  return 0;
}
