#include "platform/posix/keydecoder.h"

#include "platform/keyboard.h"
#include "platform/text.h"

namespace platform::posix::keys {
namespace {

using namespace platform;

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kDel = 0x7F;
// Second codes the PC gives that keyboard.h does not name.
constexpr uint8_t kKeyShiftTab = 15;
constexpr uint8_t kKeyCtrlAt = 3;  // Ctrl-2 / Ctrl-@: 0 then 3
constexpr uint8_t kKeyPad5 = 76;
constexpr uint8_t kKeyF11 = 133;
constexpr uint8_t kKeyF12 = 134;

// Modifier bits as xterm counts them: its parameter is 1 + these.
constexpr uint8_t kShift = 1;
constexpr uint8_t kAlt = 2;
constexpr uint8_t kCtrl = 4;
constexpr uint8_t kMeta = 8;  // taken as Alt

// The PC's codes of F1..F10 with Shift, Ctrl and Alt run on from these;
// F11 and F12 have theirs after the plain ones.
constexpr uint8_t kShiftF1 = 84;
constexpr uint8_t kCtrlF1 = 94;
constexpr uint8_t kAltF1 = 104;
constexpr uint8_t kShiftF11 = 135;
constexpr uint8_t kCtrlF11 = 137;
constexpr uint8_t kAltF11 = 139;

// The cursor block with Ctrl and with Alt; with Shift it gives its own code.
struct ModifiedKey {
  uint8_t plain;
  uint8_t ctrl;
  uint8_t alt;
};
constexpr ModifiedKey kCursorBlock[] = {
    {kKeyUp, 141, 152},   {kKeyDown, 145, 160},   {kKeyLeft, 115, 155},     {kKeyRight, 116, 157},
    {kKeyHome, 119, 151}, {kKeyEnd, 117, 159},    {kKeyPageUp, 132, 153},   {kKeyPageDown, 118, 161},
    {kKeyInsert, 146, 162}, {kKeyDelete, 147, 163}, {kKeyPad5, 143, kKeyPad5},
};

struct FinalKey {
  uint8_t final;
  uint8_t second;
};

// CSI and SS3 sequences that end in a letter.
constexpr FinalKey kLetterKeys[] = {
    {'A', kKeyUp},   {'B', kKeyDown}, {'C', kKeyRight}, {'D', kKeyLeft}, {'H', kKeyHome},
    {'F', kKeyEnd},  {'E', kKeyPad5}, {'P', kKeyF1},    {'Q', kKeyF2},   {'R', kKeyF3},
    {'S', kKeyF4},   {'Z', kKeyShiftTab},
};

// CSI n ~ (VT220, xterm; 7 and 8 are rxvt's Home and End, 11..15 its F1..F5).
constexpr FinalKey kTildeKeys[] = {
    {1, kKeyHome},  {2, kKeyInsert}, {3, kKeyDelete}, {4, kKeyEnd},  {5, kKeyPageUp},
    {6, kKeyPageDown}, {7, kKeyHome}, {8, kKeyEnd},   {11, kKeyF1},  {12, kKeyF2},
    {13, kKeyF3},   {14, kKeyF4},    {15, kKeyF5},    {17, kKeyF6},  {18, kKeyF7},
    {19, kKeyF8},   {20, kKeyF9},    {21, kKeyF10},   {23, kKeyF11}, {24, kKeyF12},
};

// CSI n ~ that rxvt and the Linux console send for Shift with F3..F10 (and
// for Shift-F1 and F2 the codes of F11 and F12, which cannot be told apart).
constexpr FinalKey kShiftedTildeKeys[] = {
    {25, kKeyF3}, {26, kKeyF4}, {28, kKeyF5}, {29, kKeyF6}, {31, kKeyF7}, {32, kKeyF8}, {33, kKeyF9}, {34, kKeyF10},
};

// SS3 from the numeric keypad in application mode: the characters it stands for.
constexpr FinalKey kKeypadCharacters[] = {
    {'M', kKeyEnter}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'},
    {'o', '/'},       {'X', '='}, {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'},
    {'t', '4'},       {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};

// Alt with a key gives 0 and the key's scan code, whatever Shift does. The
// scan codes run on along each row of the keyboard.
struct AltRow {
  const char* keys;
  const char* shifted;
  uint8_t firstCode;
};
constexpr AltRow kAltRows[] = {
    {"qwertyuiop[]", "QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43},
    {"1234567890-=", "!@#$%^&*()_+", 120},
};
constexpr FinalKey kAltControlKeys[] = {
    {'\r', 28}, {'\t', 165}, {kDel, 14}, {'\b', 14},
};

// 0 when the PC has no Alt code for the byte.
uint8_t AltCode(uint8_t byte) {
  for (const FinalKey& key : kAltControlKeys) {
    if (key.final == byte) return key.second;
  }
  for (const AltRow& row : kAltRows) {
    for (uint8_t i = 0; row.keys[i] != '\0'; ++i) {
      if (row.keys[i] == byte || row.shifted[i] == byte) return static_cast<uint8_t>(row.firstCode + i);
    }
  }
  return 0;
}

template <typename Table>
uint8_t Lookup(const Table& table, uint16_t key) {
  for (const FinalKey& entry : table) {
    if (entry.final == key) return entry.second;
  }
  return 0;
}

bool IsFinalByte(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// xterm's modifier parameter (2..16) as modifier bits.
uint8_t ModifiersOf(uint16_t parameter) {
  if (parameter < 2 || parameter > 16) return 0;
  const auto bits = static_cast<uint8_t>(parameter - 1);
  return static_cast<uint8_t>((bits & (kShift | kAlt | kCtrl)) | ((bits & kMeta) != 0 ? kAlt : 0));
}

// The PC's code of an extended key held with modifiers: Alt before Ctrl
// before Shift, as the BIOS looks at them.
uint8_t WithModifiers(uint8_t second, uint8_t modifiers) {
  if (modifiers == 0) return second;
  if (second >= kKeyF1 && second <= kKeyF10) {
    const auto index = static_cast<uint8_t>(second - kKeyF1);
    if ((modifiers & kAlt) != 0) return static_cast<uint8_t>(kAltF1 + index);
    if ((modifiers & kCtrl) != 0) return static_cast<uint8_t>(kCtrlF1 + index);
    return static_cast<uint8_t>(kShiftF1 + index);
  }
  if (second == kKeyF11 || second == kKeyF12) {
    const auto index = static_cast<uint8_t>(second - kKeyF11);
    if ((modifiers & kAlt) != 0) return static_cast<uint8_t>(kAltF11 + index);
    if ((modifiers & kCtrl) != 0) return static_cast<uint8_t>(kCtrlF11 + index);
    return static_cast<uint8_t>(kShiftF11 + index);
  }
  for (const ModifiedKey& key : kCursorBlock) {
    if (key.plain != second) continue;
    if ((modifiers & kAlt) != 0) return key.alt;
    if ((modifiers & kCtrl) != 0) return key.ctrl;
    return second;
  }
  return second;
}

}  // namespace

void KeyDecoder::Feed(uint8_t byte) {
  switch (state_) {
    case State::kGround: Ground(byte); break;
    case State::kEscape: Escape(byte); break;
    case State::kEscSettled: AfterSettledEsc(byte); break;
    case State::kCsi:
    case State::kSs3:
    case State::kLinuxFunction: Sequence(byte); break;
    case State::kUtf8: Utf8(byte); break;
  }
}

void KeyDecoder::Expire() {
  if (altPrefix_ && (state_ == State::kEscape || state_ == State::kCsi || state_ == State::kSs3)) Push(kEsc);
  altPrefix_ = false;
  if (state_ == State::kEscape) {
    Push(kEsc);
  } else if ((state_ == State::kCsi || state_ == State::kSs3) && parameterLength_ == 0 &&
             !privateParameters_ && !dropSequence_) {
    // Alt-[ or Alt-O, which start sequences too.
    PushExtended(AltCode(state_ == State::kCsi ? '[' : 'O'));
  }
  state_ = State::kGround;
  dropSequence_ = false;
}

void KeyDecoder::SettleLoneEsc() {
  if (state_ != State::kEscape) return;
  if (altPrefix_) Push(kEsc);
  altPrefix_ = false;
  Push(kEsc);
  state_ = State::kEscSettled;
}

uint8_t KeyDecoder::Pop() {
  if (count_ == 0) return 0;
  const uint8_t byte = queue_[head_];
  head_ = static_cast<uint16_t>((head_ + 1) % kQueueSize);
  --count_;
  return byte;
}

bool KeyDecoder::TakeInterrupt() {
  const bool taken = interrupt_;
  interrupt_ = false;
  return taken;
}

void KeyDecoder::Ground(uint8_t byte) {
  altPrefix_ = false;
  const bool wasAfterCr = afterCr_;
  afterCr_ = false;
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte == '\r') {
    afterCr_ = true;
    Push(kKeyEnter);
  } else if (byte == '\n') {
    if (!wasAfterCr) Push(kKeyEnter);  // CR LF from one Enter counts once
  } else if (byte == kDel || byte == '\b') {
    Push(kKeyBackspace);
  } else if (byte == kCtrlC) {
    interrupt_ = true;
  } else if (byte == 0) {
    PushExtended(kKeyCtrlAt);  // a bare 0 would swallow the next key as a second code
  } else if (byte < 0x80) {
    Push(byte);
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    codePoint_ = byte & 0x1Fu;
    codePointMinimum_ = 0x80;
    utf8Left_ = 1;
    state_ = State::kUtf8;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    codePoint_ = byte & 0x0Fu;
    codePointMinimum_ = 0x800;
    utf8Left_ = 2;
    state_ = State::kUtf8;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    codePoint_ = byte & 0x07u;
    codePointMinimum_ = 0x10000;
    utf8Left_ = 3;
    state_ = State::kUtf8;
  }
  // Stray continuation bytes and bytes that never start UTF-8 are dropped.
}

void KeyDecoder::StartSequence(State sequence) {
  parameterLength_ = 0;
  firstParameter_ = 0;
  secondParameter_ = 0;
  parameterIndex_ = 0;
  privateParameters_ = false;
  state_ = sequence;
}

void KeyDecoder::Escape(uint8_t byte) {
  if (byte == '[') {
    StartSequence(State::kCsi);
  } else if (byte == 'O') {
    StartSequence(State::kSs3);
  } else if (byte == kEsc) {
    // Esc pressed twice, or rxvt's Alt before a sequence: which, the next
    // byte tells.
    if (altPrefix_) Push(kEsc);
    altPrefix_ = true;
  } else {
    if (altPrefix_) Push(kEsc);
    altPrefix_ = false;
    if (const uint8_t alt = AltCode(byte); alt != 0) {
      // Alt with a key; Esc and a key typed as quickly are no different.
      state_ = State::kGround;
      PushExtended(alt);
    } else {
      Push(kEsc);
      state_ = State::kGround;
      Ground(byte);
    }
  }
}

// Within the wait after an Esc given at once: what would have continued a
// sequence is its rest, cut off in transit, and no key.
void KeyDecoder::AfterSettledEsc(uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    StartSequence(byte == '[' ? State::kCsi : State::kSs3);
    dropSequence_ = true;
    return;
  }
  state_ = State::kGround;
  if (byte == kEsc || AltCode(byte) == 0) Ground(byte);
}

void KeyDecoder::Sequence(uint8_t byte) {
  if (state_ == State::kLinuxFunction) {
    // ESC [ [ A .. E: F1..F5 of the Linux console.
    state_ = State::kGround;
    const bool drop = dropSequence_;
    dropSequence_ = false;
    if (byte >= 'A' && byte <= 'E' && !drop) {
      PushExtended(WithModifiers(static_cast<uint8_t>(kKeyF1 + (byte - 'A')), altPrefix_ ? kAlt : 0));
    }
    altPrefix_ = false;
    return;
  }
  if (byte < 0x20 || byte == kDel) {
    // A control byte cuts the sequence short; the byte is a key of its own.
    state_ = State::kGround;
    dropSequence_ = false;
    Ground(byte);
    return;
  }
  if (state_ == State::kCsi && byte == '[' && parameterLength_ == 0) {
    state_ = State::kLinuxFunction;
    return;
  }
  // rxvt ends a key with Shift in '$' (with Ctrl in '^', both in '@').
  const bool rxvtShift = state_ == State::kCsi && byte == '$' && parameterLength_ > 0;
  if (IsFinalByte(byte) || rxvtShift) {
    const State sequence = state_;
    state_ = State::kGround;
    const bool drop = dropSequence_;
    dropSequence_ = false;
    if (drop || privateParameters_ || parameterLength_ > kMaxParameters) return;
    if (sequence == State::kCsi) {
      FinishCsi(byte);
    } else {
      FinishSs3(byte);
    }
    return;
  }
  // Parameter and intermediate bytes.
  if (parameterLength_ <= kMaxParameters) ++parameterLength_;
  if (byte >= '0' && byte <= '9') {
    uint16_t& parameter = parameterIndex_ == 0 ? firstParameter_ : secondParameter_;
    if (parameterIndex_ < 2 && parameter < 1000) parameter = static_cast<uint16_t>(parameter * 10 + (byte - '0'));
  } else if (byte == ';') {
    if (parameterIndex_ < 2) ++parameterIndex_;
  } else {
    // '<', '=', '>', '?' and intermediates: mouse and private reports, no keys.
    privateParameters_ = true;
  }
}

void KeyDecoder::FinishCsi(uint8_t final) {
  uint8_t modifiers = ModifiersOf(secondParameter_);
  if (altPrefix_) modifiers |= kAlt;
  altPrefix_ = false;
  uint8_t second = 0;
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    if (final == '$' || final == '@') modifiers |= kShift;
    if (final == '^' || final == '@') modifiers |= kCtrl;
    second = Lookup(kTildeKeys, firstParameter_);
    if (second == 0) {
      second = Lookup(kShiftedTildeKeys, firstParameter_);
      if (second != 0) modifiers |= kShift;
    }
  } else {
    second = Lookup(kLetterKeys, final);
    if (second == kKeyShiftTab) modifiers = 0;  // Shift is in the key already
  }
  if (second != 0) PushExtended(WithModifiers(second, modifiers));
}

void KeyDecoder::FinishSs3(uint8_t final) {
  // Some terminals put the modifier right after the O: ESC O 5 P.
  uint8_t modifiers = ModifiersOf(firstParameter_);
  if (altPrefix_) modifiers |= kAlt;
  altPrefix_ = false;
  const uint8_t second = Lookup(kLetterKeys, final);
  if (second != 0) {
    PushExtended(WithModifiers(second, modifiers));
    return;
  }
  const uint8_t character = Lookup(kKeypadCharacters, final);
  if (character != 0) Push(character);
}

void KeyDecoder::Utf8(uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    // Cut short: drop it and take the byte afresh.
    state_ = State::kGround;
    Ground(byte);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3Fu);
  if (--utf8Left_ > 0) return;
  state_ = State::kGround;
  const bool valid = codePoint_ >= codePointMinimum_ && codePoint_ <= 0x10FFFF &&
                     !(codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF);
  if (!valid) return;
  // What the code page lacks cannot be typed on the PC either.
  const uint8_t code = lpt::Cp437FromUnicode(codePoint_);
  if (code != 0) Push(code);
}

void KeyDecoder::Push(uint8_t byte) {
  if (count_ == kQueueSize) return;  // full, as the BIOS buffer drops keys
  queue_[(head_ + count_) % kQueueSize] = byte;
  ++count_;
}

void KeyDecoder::PushExtended(uint8_t second) {
  if (count_ + 2 > kQueueSize) return;  // never half an extended key
  Push(0);
  Push(second);
}

}  // namespace platform::posix::keys
