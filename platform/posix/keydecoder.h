// Turns the bytes a terminal sends for key presses into the byte stream of
// the PC keyboard BIOS: characters in code page 437, and extended keys as 0
// followed by their second code. Pure: fed byte by byte, no terminal needed.
//
// Understood: xterm/VT220 CSI and SS3 sequences, their modifier parameters
// (Shift, Ctrl, Alt with function and cursor keys give the PC's own codes:
// Shift-F10 0,93, Ctrl-F10 0,103, Alt-F10 0,113), the rxvt and Linux console
// function keys with rxvt's '$' '^' '@' endings and Esc before a sequence as
// Alt, Alt with a letter, digit or punctuation key (sent as Esc and the
// key), as the PC's extended Alt codes, UTF-8. A lone Esc cannot be told from the
// start of a sequence by its byte alone: the caller says when nothing more
// came with it (SettleLoneEsc) and when the wait for more is over (Expire).
#pragma once

#include <cstdint>

namespace platform::posix::keys {

class KeyDecoder {
 public:
  void Feed(uint8_t byte);

  // The wait for the rest of a sequence is over: a lone Esc becomes 27,
  // Esc with '[' or 'O' is Alt with that key, a sequence cut short is
  // dropped.
  void Expire();

  // An Esc came last and nothing followed it in the same burst: terminals
  // send a sequence in one write, so it is the Esc key, given at once. What
  // still comes before Expire and would have continued a sequence (the rest
  // of one cut in transit) is dropped rather than taken as keys.
  void SettleLoneEsc();

  // True inside a sequence, or after a settled Esc, until Expire.
  bool Pending() const { return state_ != State::kGround; }
  // True when only a lone Esc is pending, so SettleLoneEsc would give it.
  bool EscPending() const { return state_ == State::kEscape; }

  bool HasKey() const { return count_ > 0; }
  uint8_t Pop();
  // Room for the keys of this many more input bytes (each gives at most two).
  uint16_t InputRoom() const { return static_cast<uint16_t>((kQueueSize - count_) / 2); }

  // True once after Ctrl-C came in as a byte (the terminal's signal keys off).
  bool TakeInterrupt();

 private:
  enum class State : uint8_t { kGround, kEscape, kEscSettled, kCsi, kSs3, kLinuxFunction, kUtf8 };
  static constexpr uint16_t kQueueSize = 64;
  static constexpr uint8_t kMaxParameters = 16;

  void Ground(uint8_t byte);
  void Escape(uint8_t byte);
  void AfterSettledEsc(uint8_t byte);
  void StartSequence(State sequence);
  void Sequence(uint8_t byte);
  void Utf8(uint8_t byte);
  void FinishCsi(uint8_t final);
  void FinishSs3(uint8_t final);
  void Push(uint8_t byte);
  void PushExtended(uint8_t second);

  State state_ = State::kGround;
  bool afterCr_ = false;
  bool interrupt_ = false;
  bool privateParameters_ = false;
  bool dropSequence_ = false;  // the rest of a sequence whose Esc was given
  uint8_t parameterLength_ = 0;
  uint16_t firstParameter_ = 0;
  uint16_t secondParameter_ = 0;  // xterm's modifier
  uint8_t parameterIndex_ = 0;
  bool altPrefix_ = false;  // an Esc before the sequence's own: rxvt's Alt
  uint32_t codePoint_ = 0;
  uint32_t codePointMinimum_ = 0;
  uint8_t utf8Left_ = 0;
  uint8_t queue_[kQueueSize] = {};
  uint16_t head_ = 0;
  uint16_t count_ = 0;
};

}  // namespace platform::posix::keys
