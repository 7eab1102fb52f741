/*
 * Feeds terminal bytes to the key decoder and compares the keys that come out with the bytes a PC
 * keyboard read would give: one byte for a plain key, 0 and a code for an extended one. Most cases
 * are table rows run through Decode, where marks in the input stand for the timing that separates
 * a typed Esc from the start of a sequence. The tests at the end drive a decoder directly, to look
 * at its state between bytes: what is pending, the interrupt flag and the room in the queue.
 */
#include "platform/posix/keydecoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Marks in the input, bytes no terminal sends as keys: here a burst of
// bytes ended with nothing more waiting, and here the wait for the rest of
// a sequence ran out.
const std::string kBurstEnd = "\xfe";
// FEh and FFh occur in no valid UTF-8, so a mark cannot be taken for part of a letter. Both marks
// must stay above the tables, which join them into their inputs while the file's globals are being
// initialised in order.
const std::string kWaitOver = "\xff";

// The PC bytes for the terminal's bytes, with the wait for more run out at
// the end (as when the user stops typing).
std::string Decode(const std::string& input) {
  // A new decoder for each input, so nothing pending carries over from one case to the next.
  platform::posix::keys::KeyDecoder decoder;
  for (char c : input) {
    if (c == kBurstEnd[0]) {
      // Esc comes out here, but the rest of a cut sequence is still swallowed: Esc, this mark,
      // "[A" and "x" give Esc and x, with no arrow and no "[A" as text.
      decoder.SettleLoneEsc();
    } else if (c == kWaitOver[0]) {
      // After this the next byte starts afresh: Esc, this mark and "s" give Esc and s, while Esc
      // and "s" without a mark give Alt+S, 00h 1Fh.
      decoder.Expire();
    } else {
      decoder.Feed(static_cast<uint8_t>(c));
    }
  }
  // Without this an Esc or "\x1b[" at the end of the input would stay pending and its key would be
  // missing from the result.
  decoder.Expire();
  // Keys are taken out only after the whole input is fed, so the keys of one case must fit in the
  // decoder's queue together.
  std::string keys;
  while (decoder.HasKey()) keys += static_cast<char>(decoder.Pop());
  return keys;
}

// The zero is added by count because a literal "\0" would convert to an empty string.
// Extended(72), the up arrow, is the two bytes 00h 48h.
std::string Extended(int second) { return std::string(1, '\0') + static_cast<char>(second); }

struct Case {
  // Becomes part of the test's name, so it must be unique within its table and hold only letters
  // and digits.
  const char* name;
  // A std::string rather than a pointer, so that it can hold the zero byte a terminal sends for
  // Ctrl+@.
  std::string input;
  std::string keys;
};

class KeyDecoding : public testing::TestWithParam<Case> {};

TEST_P(KeyDecoding, GivesPcKeyBytes) { EXPECT_EQ(Decode(GetParam().input), GetParam().keys); }

// Literals such as "\x1b" "a" are split because a hex escape takes in every hex digit after it:
// unsplit, the a would belong to the number. Sequences that are also the start of longer ones need
// the wait to decide: "\x1b[" followed by kWaitOver is Alt+[, code 26, and "\x1bO" at the end of
// the input is Alt+O, code 24.
const Case kCases[] = {
    {"Letters", "aZ5 ~", "aZ5 ~"},
    {"CtrlLetterAsItsCode", "\x01\x1a", "\x01\x1a"},
    {"CtrlSAndCtrlQAreKeys", "\x13\x11", "\x13\x11"},
    {"EnterCr", "\r", "\r"},
    {"EnterLf", "\n", "\r"},
    {"EnterCrLfOnce", "\r\n", "\r"},
    {"TwoEntersLf", "\n\n", "\r\r"},
    {"BackspaceDel", "\x7f", "\b"},
    {"BackspaceCtrlH", "\b", "\b"},
    {"Tab", "\t", "\t"},
    {"EscAlone", "\x1b", "\x1b"},
    {"EscTwice", "\x1b\x1b", "\x1b\x1b"},
    {"EscAloneInItsBurst", "\x1b" + kBurstEnd, "\x1b"},
    {"EscTwiceInOneBurst", "\x1b\x1b" + kBurstEnd, "\x1b\x1b"},
    {"EscThenLetterTypedSlowly", "\x1b" + kBurstEnd + kWaitOver + "s", "\x1bs"},
    {"EscThenLetterAfterTheWaitWithoutBurstEnd", "\x1b" + kWaitOver + "s", "\x1bs"},
    {"EscThenArrowTypedSlowly", "\x1b" + kBurstEnd + kWaitOver + "\x1b[A", "\x1b" + Extended(72)},
    {"RestOfACutSequenceIsNoKey", "\x1b" + kBurstEnd + "[A" + "x", "\x1bx"},
    {"RestOfACutFunctionKeyIsNoKey", "\x1b" + kBurstEnd + "[21~" + "x", "\x1bx"},
    {"RestOfACutAltLetterIsNoKey", "\x1b" + kBurstEnd + "s" + "x", "\x1bx"},
    {"EscAfterASettledEscIsAKey", "\x1b" + kBurstEnd + "\x1b" + kBurstEnd, "\x1b\x1b"},
    {"AltLetters", "\x1bs\x1bS\x1bq\x1bp\x1b" "a\x1bl\x1bz\x1bm",
     Extended(31) + Extended(31) + Extended(16) + Extended(25) + Extended(30) + Extended(38) + Extended(44) +
         Extended(50)},
    {"AltDigits", "\x1b" "1\x1b" "9\x1b" "0\x1b-\x1b=",
     Extended(120) + Extended(128) + Extended(129) + Extended(130) + Extended(131)},
    {"AltShiftedDigitsAndPunctuation", "\x1b!\x1b)\x1b<\x1b?\x1b|", Extended(120) + Extended(129) + Extended(51) +
                                                                        Extended(53) + Extended(43)},
    {"AltPunctuation", "\x1b;\x1b'\x1b`\x1b\\\x1b,\x1b.\x1b/\x1b]",
     Extended(39) + Extended(40) + Extended(41) + Extended(43) + Extended(51) + Extended(52) + Extended(53) +
         Extended(27)},
    {"AltBracketAndAltO", "\x1b[" + kWaitOver + "\x1bO", Extended(26) + Extended(24)},
    {"AltEnterBackspaceTab", "\x1b\r\x1b\x7f\x1b\t", Extended(28) + Extended(14) + Extended(165)},
    {"AltWithoutPcCodeIsEscAndKey", "\x1b\x01\x1b\xc3\xa4", "\x1b\x01\x1b\x84"},
    {"CtrlAtIsExtended", std::string(1, '\0'), Extended(3)},
    {"ArrowsCsi", "\x1b[A\x1b[B\x1b[C\x1b[D", Extended(72) + Extended(80) + Extended(77) + Extended(75)},
    {"ArrowsSs3", "\x1bOA\x1bOD", Extended(72) + Extended(75)},
    {"ShiftArrowIsTheArrow", "\x1b[1;2C\x1b[1;2A", Extended(77) + Extended(72)},
    {"HomeEndXterm", "\x1b[H\x1b[F\x1bOH\x1bOF", Extended(71) + Extended(79) + Extended(71) + Extended(79)},
    {"HomeEndVt220", "\x1b[1~\x1b[4~", Extended(71) + Extended(79)},
    {"HomeEndRxvt", "\x1b[7~\x1b[8~", Extended(71) + Extended(79)},
    {"InsDelPgUpPgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", Extended(82) + Extended(83) + Extended(73) + Extended(81)},
    {"F1toF4Ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", Extended(59) + Extended(60) + Extended(61) + Extended(62)},
    {"F1toF4Rxvt", "\x1b[11~\x1b[14~", Extended(59) + Extended(62)},
    {"F5toF10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     Extended(63) + Extended(64) + Extended(65) + Extended(66) + Extended(67) + Extended(68)},
    {"LinuxConsoleF1F5", "\x1b[[A\x1b[[E", Extended(59) + Extended(63)},
    {"F11F12", "\x1b[23~\x1b[24~", Extended(133) + Extended(134)},
    {"ShiftTab", "\x1b[Z", Extended(15)},
    {"KeypadApplicationMode", "\x1bOM\x1bOq\x1bOk", "\r1+"},
    {"UnknownSequenceDropped", "\x1b[99~x", "x"},
    {"MouseAndPrivateReportsDropped", "\x1b[<0;3;4Mx\x1b[?1;2cy", "xy"},
    {"FocusReportDropped", "\x1b[Ix", "x"},
    {"UmlautsToCodePage", "äöüÄÖÜß", "\x84\x94\x81\x8e\x99\x9a\xe1"},
    {"BoxAndSymbols", "═±°µ", "\xcd\xf1\xf8\xe6"},
    {"MissingFromCodePageDropped", "a€b😀c", "abc"},
    {"CutUtf8Dropped", "\xc3" "a", "a"},
    {"StrayContinuationDropped", "\x80" "a", "a"},
    {"OverlongDropped", "\xc0\x81\xe0\x80\x81" "a", "a"},
    {"ControlCutsSequence", "\x1b[1\r", "\r"},
    {"SequenceAfterText", "ab\x1b[Ac", "ab" + Extended(72) + "c"},
};

// Function and cursor keys with Shift, Ctrl and Alt give the PC's codes, in
// each form terminals send them: xterm's modifier parameter, SS3 with the
// modifier, rxvt's endings and its Esc before the sequence, and the codes
// rxvt and the Linux console send for Shift with F3..F10.
const Case kModifiedCases[] = {
    {"XtermShiftCtrlAltF10", "\x1b[21;2~\x1b[21;5~\x1b[21;3~", Extended(93) + Extended(103) + Extended(113)},
    {"XtermShiftCtrlAltF1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", Extended(84) + Extended(94) + Extended(104)},
    {"XtermShiftF4F5F9", "\x1b[1;2S\x1b[15;2~\x1b[20;2~", Extended(87) + Extended(88) + Extended(92)},
    {"XtermCtrlF5", "\x1b[15;5~", Extended(98)},
    {"XtermF11F12Modified", "\x1b[23;2~\x1b[24;2~\x1b[23;5~\x1b[24;5~\x1b[23;3~\x1b[24;3~",
     Extended(135) + Extended(136) + Extended(137) + Extended(138) + Extended(139) + Extended(140)},
    {"AltBeforeCtrlBeforeShift", "\x1b[21;8~\x1b[21;6~\x1b[21;4~\x1b[21;9~",
     Extended(113) + Extended(103) + Extended(113) + Extended(113)},
    {"Ss3WithModifier", "\x1bO2P\x1bO5Q", Extended(84) + Extended(95)},
    {"RxvtShiftF3toF10", "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
     Extended(86) + Extended(87) + Extended(88) + Extended(89) + Extended(90) + Extended(91) + Extended(92) +
         Extended(93)},
    {"RxvtShiftEndings", "\x1b[23$\x1b[24$\x1b[15$", Extended(135) + Extended(136) + Extended(88)},
    {"RxvtCtrlEndings", "\x1b[11^\x1b[21^\x1b[24^\x1b[34^", Extended(94) + Extended(103) + Extended(138) + Extended(103)},
    {"RxvtCtrlShiftEndingIsCtrl", "\x1b[15@", Extended(98)},
    {"RxvtAltIsEscBeforeTheSequence", "\x1b\x1b[21~\x1b\x1b[11~\x1b\x1bOA",
     Extended(113) + Extended(104) + Extended(152)},
    {"LinuxConsoleAltF1", "\x1b\x1b[[A", Extended(104)},
    {"CtrlAndAltCursorKeys", "\x1b[1;5A\x1b[1;5B\x1b[1;5D\x1b[1;5C\x1b[1;3H\x1b[5;5~\x1b[3;3~",
     Extended(141) + Extended(145) + Extended(115) + Extended(116) + Extended(151) + Extended(132) + Extended(163)},
    {"EscEscThenLetterIsEscAndAltLetter", "\x1b\x1bs", "\x1b" + Extended(31)},
    {"EscThreeTimes", "\x1b\x1b\x1b", "\x1b\x1b\x1b"},
};

// In xterm's form the parameter is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, and the PC has
// one code for a key with several held. For F10, 6 is Shift and Ctrl and gives Ctrl's 103; 4 is
// Shift and Alt and 8 is all three, and both give Alt's 113.
INSTANTIATE_TEST_SUITE_P(Modified, KeyDecoding, testing::ValuesIn(kModifiedCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The prefix differs from the one above, so the two tables can be filtered apart and may reuse
// each other's case names.
INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoding, testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Goes byte by byte with no end of burst and no expiry, so only the bytes themselves can settle
// what the Esc was.
TEST(KeyDecoder, LoneEscWaitsForTheSequenceToDecide) {
  platform::posix::keys::KeyDecoder decoder;
  decoder.Feed(0x1b);
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed('[');
  decoder.Feed('B');
  EXPECT_FALSE(decoder.Pending());
  ASSERT_TRUE(decoder.HasKey());
  // An extended key takes two pops, first the 0 and then its code.
  EXPECT_EQ(decoder.Pop(), 0);
  EXPECT_EQ(decoder.Pop(), 80);
  EXPECT_FALSE(decoder.HasKey());
}

// Esc is as quick as any other key once nothing more came with it.
TEST(KeyDecoder, LoneEscIsGivenAtOnceWhenItsBurstEnds) {
  platform::posix::keys::KeyDecoder decoder;
  decoder.Feed(0x1b);
  decoder.SettleLoneEsc();
  ASSERT_TRUE(decoder.HasKey());
  EXPECT_EQ(decoder.Pop(), 0x1b);
  EXPECT_TRUE(decoder.Pending()) << "the rest of a cut sequence may still come";
  // Ends the wait for a rest without giving the Esc a second time; the empty queue at the end of
  // the test shows it.
  decoder.Expire();
  EXPECT_FALSE(decoder.Pending());
  // Only a lone Esc is settled early; a sequence begun waits for its rest.
  decoder.Feed(0x1b);
  decoder.Feed('[');
  // False once "[" has followed, which is why SettleLoneEsc leaves this Esc alone.
  EXPECT_FALSE(decoder.EscPending());
  decoder.SettleLoneEsc();
  EXPECT_FALSE(decoder.HasKey());
}

// The interrupt is a flag beside the queue, and taking it clears it, so one Ctrl+C is reported
// once. The 3 in Ctrl+@'s code is something else: there it follows a 0 as an extended key.
TEST(KeyDecoder, CtrlCByteIsAnInterruptNotAKey) {
  platform::posix::keys::KeyDecoder decoder;
  decoder.Feed(0x03);
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_TRUE(decoder.TakeInterrupt());
  EXPECT_FALSE(decoder.TakeInterrupt());
}

// The queue has 64 places. After 63 letters the arrow's two bytes do not fit and are dropped
// together, and y takes the last place. Had the 0 alone gone in, a reader would take the byte
// after it for the code of an extended key.
TEST(KeyDecoder, FullQueueNeverHoldsHalfAnExtendedKey) {
  platform::posix::keys::KeyDecoder decoder;
  for (int i = 0; i < 63; ++i) decoder.Feed('x');
  for (char c : std::string("\x1b[A")) decoder.Feed(static_cast<uint8_t>(c));  // no room for two
  decoder.Feed('y');  // room for one
  std::string keys;
  while (decoder.HasKey()) keys += static_cast<char>(decoder.Pop());
  EXPECT_EQ(keys, std::string(63, 'x') + "y");
  // Emptied, the queue promises room for 32 input bytes, half its places, as a single byte can
  // give two: Ctrl+@ does.
  EXPECT_EQ(decoder.InputRoom(), 32);
}

}  // namespace
