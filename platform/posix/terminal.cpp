#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cwchar>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/plaintext.h"
#include "platform/posix/clock.h"
#include "platform/posix/keyinput.h"
#include "platform/posix/localetext.h"
#include "platform/posix/termoutput.h"
#include "platform/posix/utf8.h"
#include "platform/cellarray.h"
#include "platform/textscreen.h"

// ncurses defines function-like macros (move, clear, erase, timeout) that
// would clash with ordinary names; the w* functions are all we use.
#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace platform::posix::term {
namespace {

namespace ts = platform::textscreen;

constexpr int kNeededColumns = 80;
constexpr int kNeededRows = 24;  // the programs draw rows 1..24; row 25 only scrolls
constexpr uint64_t kFrameNs = 1000000000ull / 60;
// How long the end waits for a terminal that is slow to take the last bytes.
constexpr int kEndWaitMs = 2000;

SCREEN* screen = nullptr;
FILE* output = nullptr;
int outputFd = -1;
termios savedModes;
termios programModes;  // what a stop gave back is set again from these
bool haveSavedModes = false;
bool hasAlternateScreen = false;

volatile sig_atomic_t resizePending = 0;
// The resize handler writes a byte here, so that a wait in poll(2) wakes
// even when the signal comes just before the wait begins.
int wakeFds[2] = {-1, -1};
volatile sig_atomic_t restoreArmed = 0;
// Set by SIGCONT: the terminal was the shell's meanwhile, draw it all anew.
volatile sig_atomic_t redrawPending = 0;
// Set by SIGCONT too, taken by the program (TakeResumed).
volatile sig_atomic_t resumedForProgram = 0;
struct sigaction stopAction;
// What a signal handler writes to give the display back: cancel a sequence
// cut short, attributes off, cursor on, leave the alternate screen.
char resetSequence[256];
size_t resetLength = 0;

// What the terminal shows, as far as we drew it.
ts::Cell drawn[ts::kRows][ts::kColumns];
bool drawnValid = false;
uint32_t drawnChanges = 0;
int drawnColumn = -1;
int drawnRow = -1;
int drawnVisible = -1;  // unknown
bool wantVisible = true;
uint64_t lastFrameNs = 0;  // when cells or the cursor were last sent
bool tooSmall = false;
bool noticeDrawn = false;

bool useColours = false;
short colourPairs[16][8];  // 0: not made yet, -1: no pair left
short nextPair = 1;

// PC colour numbers (blue = 1, red = 4) to curses colours (red = 1, blue = 4).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

int AppendReset(int c) {
  if (resetLength < sizeof resetSequence) resetSequence[resetLength++] = static_cast<char>(c);
  return c;
}

void AppendCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  tputs(value, 1, AppendReset);
}

void PrepareResetSequence() {
  resetLength = 0;
  AppendReset('\x18');  // CAN: ends an escape sequence a signal may have cut
  AppendCapability("sgr0");
  AppendCapability("cnorm");
  AppendCapability("rmcup");
  if (!hasAlternateScreen) {
    AppendReset('\r');
    AppendReset('\n');
  }
}

void OnResize(int) {
  const int savedErrno = errno;
  resizePending = 1;
  if (wakeFds[1] >= 0) {
    const ssize_t written = write(wakeFds[1], "w", 1);
    (void)written;  // a full pipe wakes the wait all the same
  }
  errno = savedErrno;
}

void MakeWakePipe() {
  if (wakeFds[0] >= 0) return;
  if (pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) wakeFds[0] = wakeFds[1] = -1;
}

// The modes ncurses would set on a terminal it writes to itself: keys at
// once and unechoed (Ctrl-C and Ctrl-\ stay signals), CR and LF as they
// come, no CR added to a line feed. Ctrl-S and Ctrl-Q are keys of the
// programs, not the terminal's flow control.
void ApplyProgramModes() {
  if (!haveSavedModes) return;
  programModes = savedModes;
  programModes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
  programModes.c_lflag |= ISIG;
  programModes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  programModes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  programModes.c_cc[VMIN] = 1;
  programModes.c_cc[VTIME] = 0;
  tcsetattr(outputFd, TCSANOW, &programModes);
}

void GiveTerminalBackNow() {
  if (resetLength > 0) platform::posix::termout::WriteNow(resetSequence, resetLength);
  if (haveSavedModes) tcsetattr(outputFd, TCSANOW, &savedModes);
}

void OnContinue(int) {
  const int savedErrno = errno;
  if (restoreArmed && haveSavedModes) tcsetattr(outputFd, TCSANOW, &programModes);
  redrawPending = 1;
  resumedForProgram = 1;
  if (wakeFds[1] >= 0) {
    const ssize_t written = write(wakeFds[1], "c", 1);
    (void)written;
  }
  errno = savedErrno;
}

// Ctrl-Z: the terminal goes back to the shell for the stop; SIGCONT takes
// it again.
void OnStopKey(int) {
  const int savedErrno = errno;
  if (restoreArmed) GiveTerminalBackNow();
  struct sigaction stopHere {};
  stopHere.sa_handler = SIG_DFL;
  sigemptyset(&stopHere.sa_mask);
  sigaction(SIGTSTP, &stopHere, nullptr);
  sigset_t stopOnly;
  sigemptyset(&stopOnly);
  sigaddset(&stopOnly, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stopOnly, nullptr);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &stopAction, nullptr);
  errno = savedErrno;
}

void InstallStopHandlers() {
  struct sigaction before {};
  sigaction(SIGTSTP, nullptr, &before);
  // Without job control (ignored by the shell) Ctrl-Z stays without effect.
  if (before.sa_handler != SIG_IGN) {
    stopAction = {};
    stopAction.sa_handler = OnStopKey;
    sigemptyset(&stopAction.sa_mask);
    stopAction.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &stopAction, nullptr);
  }
  struct sigaction resume {};
  resume.sa_handler = OnContinue;
  sigemptyset(&resume.sa_mask);
  resume.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &resume, nullptr);
}

// After a stop: the alternate screen again, and every cell drawn anew.
void TakeResume() {
  redrawPending = 0;
  const char* smcup = tigetstr("smcup");
  if (smcup != nullptr && smcup != reinterpret_cast<char*>(-1)) {
    platform::posix::termout::Append(smcup, std::strlen(smcup));
  }
  curs_set(1);  // the stop showed the cursor; ncurses is to know
  drawnVisible = 1;
  clearok(curscr, TRUE);
  drawnValid = false;
  drawnColumn = -1;
}

// What ncurses drew, to the terminal.
void Present() {
  doupdate();
  platform::posix::termout::Send();
}

using platform::posix::localetext::ChooseLocale;
using platform::posix::localetext::LocaleEncodes;
bool CodesetIsUtf8() { return platform::posix::localetext::LocaleIsUtf8(); }

// The lines and blocks of the screen in the terminal's line-drawing set
// (terminfo acsc), for a locale whose character set lacks them: each by
// its shape, double lines as single ones.
struct LineDrawing {
  uint8_t cp437;
  char acs;
};
constexpr LineDrawing kLineDrawing[] = {
    {0xC4, 'q'}, {0xB3, 'x'}, {0xDA, 'l'}, {0xBF, 'k'}, {0xC0, 'm'}, {0xD9, 'j'}, {0xC3, 't'}, {0xB4, 'u'},
    {0xC2, 'w'}, {0xC1, 'v'}, {0xC5, 'n'},  // single
    {0xCD, 'q'}, {0xBA, 'x'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'}, {0xBB, 'k'}, {0xB8, 'k'}, {0xB7, 'k'},
    {0xC8, 'm'}, {0xD4, 'm'}, {0xD3, 'm'}, {0xBC, 'j'}, {0xBE, 'j'}, {0xBD, 'j'}, {0xCC, 't'}, {0xC6, 't'},
    {0xC7, 't'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'}, {0xCA, 'v'},
    {0xCF, 'v'}, {0xD0, 'v'}, {0xCE, 'n'}, {0xD8, 'n'}, {0xD7, 'n'},  // double and mixed
    {0xDB, '0'}, {0xDC, '0'}, {0xDF, '0'}, {0xDD, '0'}, {0xDE, '0'}, {0xB2, '0'}, {0xB1, 'a'}, {0xB0, 'h'},
    {0xF8, 'f'}, {0xF1, 'g'}, {0xFA, '~'}, {0xF9, '~'}, {0xF3, 'z'}, {0xF2, 'y'}, {0xE3, '{'}, {0x9C, '}'},
    {0x18, '-'}, {0x19, '.'}, {0x1A, '+'}, {0x1B, ','},  // signs and arrows
};
// The characters the programs draw their frames and panels with.
constexpr uint8_t kScreenLines[] = {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC, 0xDD, 0xDE};

bool LocaleShowsLines() {
  if (CodesetIsUtf8()) return true;
  for (uint8_t c : kScreenLines) {
    if (!LocaleEncodes(lpt::UnicodeFromCp437(c))) return false;
  }
  return true;
}

const char* Capability(const char* name);

// Whether the terminal's line-drawing set (terminfo acsc: pairs of the
// character asked for and the one to send) has the character.
bool LineDrawingHas(char c) {
  const char* pairs = Capability("acsc");
  for (size_t i = 0; pairs[i] != '\0' && pairs[i + 1] != '\0'; i += 2) {
    if (pairs[i] == c) return true;
  }
  return false;
}

// How each code page character goes out: 0 as itself in the locale, else
// the line-drawing set's character, or '?' where neither has it.
char glyphFallback[256];

void ChooseGlyphs() {
  const bool utf8 = CodesetIsUtf8();
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    glyphFallback[c] = 0;
    if (utf8 || LocaleEncodes(lpt::UnicodeFromCp437(code))) continue;
    glyphFallback[c] = '?';
    for (const LineDrawing& line : kLineDrawing) {
      if (line.cp437 == code) glyphFallback[c] = line.acs;
    }
    // Without a solid block in the set (xterm), the checkerboard is the
    // nearest thing to a block.
    if (glyphFallback[c] == '0' && !LineDrawingHas('0')) glyphFallback[c] = 'a';
  }
}

short PairOf(uint8_t foreground, uint8_t background) {
  short& slot = colourPairs[foreground][background];
  if (slot != 0) return slot;
  if (nextPair >= COLOR_PAIRS) {
    slot = -1;
    return slot;
  }
  short colour = kCursesColour[foreground & 7];
  if ((foreground & 8) != 0 && COLORS >= 16) colour = static_cast<short>(colour + 8);
  init_pair(nextPair, colour, kCursesColour[background]);
  slot = nextPair++;
  return slot;
}

// The look of a PC attribute. 07h, 0Fh and 70h, which nearly everything is
// drawn in, use the terminal's own colours, so they look right on any
// terminal, dark or light, colour or not.
void StyleOf(uint8_t attribute, attr_t& attrs, short& pair) {
  const uint8_t foreground = attribute & 0x0F;
  const uint8_t background = (attribute >> 4) & 0x07;
  attrs = (attribute & 0x80) != 0 ? A_BLINK : A_NORMAL;
  pair = 0;
  switch (attribute & 0x7F) {
    case 0x07: return;
    case 0x0F: attrs |= A_BOLD; return;
    case 0x70: attrs |= A_REVERSE; return;
    default: break;
  }
  if (useColours) {
    const short made = PairOf(foreground, background);
    if (made > 0) {
      pair = made;
      if ((foreground & 8) != 0 && COLORS < 16) attrs |= A_BOLD;
      return;
    }
  }
  // Without colours: light on dark is normal, dark on light inverse, as a
  // monochrome adapter shows them; blue on black underlined as there.
  if (background > (foreground & 7)) {
    attrs |= A_REVERSE;
  } else if ((foreground & 7) == 1 && background == 0) {
    attrs |= A_UNDERLINE;
  }
  if ((foreground & 8) != 0) attrs |= A_BOLD;
}

void PutCell(int row, int column, ts::Cell cell) {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  StyleOf(cell.attribute, attrs, pair);
  if (const char fallback = glyphFallback[cell.character]; fallback != 0) {
    const chtype shown = fallback == '?' ? static_cast<chtype>('?') : NCURSES_ACS(fallback);
    mvwaddch(stdscr, row, column, shown | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
    return;
  }
  wchar_t wide[2] = {static_cast<wchar_t>(lpt::UnicodeFromCp437(cell.character)), L'\0'};
  cchar_t shown;
  setcchar(&shown, wide, attrs, pair, nullptr);
  // On the bottom right cell the cursor cannot advance, so this reports an
  // error; the cell is set all the same.
  mvwadd_wch(stdscr, row, column, &shown);
}

void DrawChangedCells(int rows) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= ts::kColumns; ++column) {
      const ts::Cell cell = ts::At(static_cast<int16_t>(column), static_cast<int16_t>(row));
      ts::Cell& shown = drawn[row - 1][column - 1];
      if (drawnValid && cell == shown) continue;
      shown = cell;
      PutCell(row - 1, column - 1, cell);
    }
  }
}

void ShowTooSmall() {
  werase(stdscr);
  char size[64];
  std::snprintf(size, sizeof size, "now %d x %d.", COLS, LINES);
  const char* const notice[] = {"The terminal is too small:", "these programs need 80 x 24,", size,
                               "Please make it larger."};
  int row = 0;
  for (const char* text : notice) {
    if (row >= LINES) break;
    mvwaddnstr(stdscr, row++, 0, text, COLS);
  }
  leaveok(stdscr, TRUE);
  curs_set(0);
  drawnVisible = 0;
  drawnColumn = -1;
  drawnValid = false;
  wnoutrefresh(stdscr);
  Present();
  noticeDrawn = true;
}

void TakeNewSize() {
  resizePending = 0;
  winsize size{};
  if (ioctl(outputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  tooSmall = LINES < kNeededRows || COLS < kNeededColumns;
  noticeDrawn = false;
  // The terminal may have reflowed what it showed: draw everything anew.
  werase(stdscr);
  clearok(curscr, TRUE);
  drawnValid = false;
  drawnColumn = -1;
}

int AppendOutput(int c) {
  const char byte = static_cast<char>(c);
  platform::posix::termout::Append(&byte, 1);
  return c;
}

// A terminal capability, or an empty text where the terminal lacks it.
const char* Capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? "" : value;
}

// What follows the screen (the report, the shell's prompt) starts in column
// 1 below the rows in use, as on DOS: ncurses left the cursor on the
// terminal's last row, which may hold text or lie far below the screen.
void MoveBelowRowsInUse() {
  int row = ts::LastRowInUse();
  if (row > LINES) row = LINES;
  tputs(tiparm(Capability("cup"), row - 1, 0), 1, AppendOutput);
  AppendOutput('\n');
}

// The reprint keeps what the attributes said in the form any terminal has:
// bright as bold, dark on light (the inverse 70h) as reverse video.
void AppendStyle(uint8_t attribute, std::string& line) {
  const uint8_t foreground = attribute & 0x0F;
  const uint8_t background = (attribute >> 4) & 0x07;
  line += Capability("sgr0");
  if ((foreground & 8) != 0) line += Capability("bold");
  if (background > (foreground & 7)) line += Capability("rev");
}

// A character of the reprint in the locale's encoding; where the locale
// lacks it, lines and blocks in plain ASCII.
void AppendCharacter(uint8_t c, std::string& line) {
  const char fallback = glyphFallback[c];
  if (fallback == 0) {
    char bytes[MB_LEN_MAX > 8 ? MB_LEN_MAX : 8];
    size_t length = 0;
    if (CodesetIsUtf8()) {
      platform::posix::utf8::AppendCodePoint(lpt::UnicodeFromCp437(c), bytes, sizeof bytes, length);
    } else {
      std::mbstate_t state{};
      length = std::wcrtomb(bytes, static_cast<wchar_t>(lpt::UnicodeFromCp437(c)), &state);
    }
    if (length != static_cast<size_t>(-1)) line.append(bytes, length);
    return;
  }
  switch (fallback) {
    case 'q': line += '-'; break;
    case 'x': line += '|'; break;
    case '0': case 'a': case 'h': line += '#'; break;
    case '?': line += '?'; break;
    default: line += '+'; break;
  }
}

// After leaving the alternate screen: what the program showed, as text.
void ReprintCells(FILE* to) {
  const int rows = ts::LastRowInUse();
  for (int row = 1; row <= rows; ++row) {
    std::string line;
    size_t usedLength = 0;
    int style = -1;
    for (int column = 1; column <= ts::kColumns; ++column) {
      const ts::Cell cell = ts::At(static_cast<int16_t>(column), static_cast<int16_t>(row));
      if (cell.attribute != style) {
        style = cell.attribute;
        AppendStyle(cell.attribute, line);
      }
      AppendCharacter(cell.character, line);
      if (ts::ShowsSomething(cell)) usedLength = line.size();
    }
    line.resize(usedLength);
    line += Capability("sgr0");
    std::fputs(line.c_str(), to);
    std::fputc('\n', to);
  }
}

// Sends what changed; `nowNs` becomes the time of the frame when one goes out.
// While the terminal has not taken the last frame, no new one is made: once
// it has, it gets the screen as it is then.
void SendFrame(uint64_t nowNs) {
  if (screen == nullptr) return;
  if (platform::posix::termout::Behind() && !platform::posix::termout::Send()) {
    lastFrameNs = nowNs;  // tried again a frame later
    return;
  }
  if (redrawPending) TakeResume();
  if (resizePending) TakeNewSize();
  if (tooSmall) {
    if (!noticeDrawn) {
      ShowTooSmall();
      lastFrameNs = nowNs;
    }
    return;
  }
  const int rows = LINES < ts::kRows ? LINES : ts::kRows;
  const uint32_t changes = ts::ChangeCount();
  const int column = ts::Column();
  const int row = ts::Row() > rows ? rows : ts::Row();
  const bool cellsChanged = !drawnValid || changes != drawnChanges;
  const bool cursorMoved = wantVisible && (column != drawnColumn || row != drawnRow);
  const bool visibilityChanged = drawnVisible != (wantVisible ? 1 : 0);
  if (!cellsChanged && !cursorMoved && !visibilityChanged) return;

  if (visibilityChanged && !wantVisible) curs_set(0);
  if (cellsChanged) {
    DrawChangedCells(rows);
    drawnChanges = changes;
    drawnValid = true;
  }
  leaveok(stdscr, wantVisible ? FALSE : TRUE);
  if (wantVisible) {
    wmove(stdscr, row - 1, column - 1);
    drawnColumn = column;
    drawnRow = row;
  } else {
    drawnColumn = -1;  // the terminal's cursor goes wherever drawing leaves it
  }
  wnoutrefresh(stdscr);
  doupdate();
  if (visibilityChanged && wantVisible) curs_set(1);
  platform::posix::termout::Send();
  drawnVisible = wantVisible ? 1 : 0;
  lastFrameNs = nowNs;
}

}  // namespace

bool Start(char* message, size_t messageSize) {
  ChooseLocale();
  if (!CheckTerminalType(message, messageSize)) return false;
  haveSavedModes = tcgetattr(fileno(stdout), &savedModes) == 0;

  MakeWakePipe();
  struct sigaction resize {};
  resize.sa_handler = OnResize;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, nullptr);  // ours, so that ncurses keeps out of it
  InstallStopHandlers();  // before ncurses, which then leaves Ctrl-Z to us

  if (!StartOn(stdout, stdin, nullptr, message, messageSize)) return false;
  ApplyProgramModes();
  return true;
}

bool CheckTerminalType(char* message, size_t messageSize) {
  const char* type = std::getenv("TERM");
  const char* const fix = "set TERM to the terminal's type (for example TERM=xterm-256color)";
  if (type == nullptr || *type == '\0') {
    std::snprintf(message, messageSize, "TERM is not set; %s", fix);
    return false;
  }
  char shown[64];
  size_t length = 0;
  platform::plaintext::AppendPlain(type, shown, sizeof shown, length);
  int status = 0;
  TERMINAL* const before = cur_term;
  if (setupterm(type, fileno(stdout), &status) != OK) {
    std::snprintf(message, messageSize, "TERM=%s is not known to terminfo; %s, or install its entry (ncurses-term)",
                  shown, fix);
    return false;
  }
  const bool addressable = *Capability("cup") != '\0';
  const bool drawsLines = *Capability("acsc") != '\0' && *Capability("smacs") != '\0';
  TERMINAL* const probed = set_curterm(before);
  del_curterm(probed);
  if (!addressable) {
    std::snprintf(message, messageSize, "TERM=%s cannot place the cursor; run in a terminal that can, or %s", shown,
                  fix);
    return false;
  }
  ChooseLocale();
  if (!drawsLines && !LocaleShowsLines()) {
    std::snprintf(message, messageSize,
                  "the locale's character set %s has no box lines and TERM=%s no line-drawing set; use a UTF-8 "
                  "locale (for example LC_ALL=C.UTF-8)",
                  nl_langinfo(CODESET), shown);
    return false;
  }
  return true;
}

bool StartOn(FILE* out, FILE* in, const char* terminalType, char* message, size_t messageSize) {
  FILE* const drawTo = platform::posix::termout::Open(fileno(out), message, messageSize);
  if (drawTo == nullptr) return false;
  // ncurses draws into memory and never sees the terminal: the modes are
  // ours (ApplyProgramModes), and so are the size and the sending.
  screen = newterm(terminalType, drawTo, in);
  if (screen == nullptr) {
    platform::posix::termout::Close();
    const char* type = terminalType != nullptr ? terminalType : std::getenv("TERM");
    std::snprintf(message, messageSize, "terminal type '%s' (TERM) is not known here",
                  type != nullptr ? type : "");
    return false;
  }
  set_term(screen);
  ChooseGlyphs();
  output = out;
  outputFd = fileno(out);
  winsize size{};
  if (ioctl(outputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  // ncurses' own idea of the modes, for its cursor motions (no CR with LF).
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  // ncurses would break off a refresh when input is waiting and finish it
  // later; the shadow of what was drawn must stay true.
  typeahead(-1);
  useColours = has_colors();
  if (useColours) {
    start_color();
    use_default_colors();  // pair 0 is the terminal's own foreground and background
  }
  std::memset(colourPairs, 0, sizeof colourPairs);
  nextPair = 1;

  const char* rmcup = tigetstr("rmcup");
  hasAlternateScreen = rmcup != nullptr && rmcup != reinterpret_cast<char*>(-1) && *rmcup != '\0';
  PrepareResetSequence();

  drawnValid = false;
  drawnColumn = -1;
  drawnVisible = -1;
  lastFrameNs = 0;
  tooSmall = LINES < kNeededRows || COLS < kNeededColumns;
  noticeDrawn = false;
  platform::posix::keys::SetInputFd(fileno(in));
  restoreArmed = 1;
  return true;
}

bool Active() { return screen != nullptr; }

void Flush() { SendFrame(platform::posix::clock::MonotonicNanos()); }

// Only frames sent count: the first change after a quiet spell goes out at
// once, later ones at most 60 times a second.
void FlushIfDue(uint64_t nowNs) {
  if (nowNs >= lastFrameNs + kFrameNs) SendFrame(nowNs);
}

bool TooSmall() {
  if (screen == nullptr) return false;
  if (resizePending) TakeNewSize();
  return tooSmall;
}

int WakeFd() { return wakeFds[0]; }

void DrainWake() {
  char bytes[64];
  while (wakeFds[0] >= 0 && read(wakeFds[0], bytes, sizeof bytes) > 0) {
  }
}

void SetCursorVisible(bool visible) { wantVisible = visible; }

int OutputWaitFd() { return platform::posix::termout::BehindFd(); }

bool TakeResumed() {
  const bool resumed = resumedForProgram != 0;
  resumedForProgram = 0;
  return resumed;
}

namespace {
void OnResumeWithoutTerminal(int) { resumedForProgram = 1; }
}  // namespace

void WatchResumeWithoutTerminal() {
  struct sigaction action {};
  action.sa_handler = OnResumeWithoutTerminal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGCONT, &action, nullptr);
}

void Bell() {
  if (screen == nullptr) return;
  Flush();
  beep();
  platform::posix::termout::Send();
}

void Finish(const char* reportLine) {
  FILE* to = stdout;
  if (screen != nullptr) {
    to = output;
    endwin();
    // Where no alternate screen takes the program's screen away, a screen
    // the program cleared is cleared on the terminal too, cursor home;
    // otherwise what follows starts below the rows in use.
    if (!hasAlternateScreen) {
      if (ts::LastRowInUse() == 0) {
        tputs(Capability("clear"), 1, AppendOutput);
      } else {
        MoveBelowRowsInUse();
      }
    }
    platform::posix::termout::SendAll(kEndWaitMs);
    platform::posix::termout::Close();
    if (haveSavedModes) tcsetattr(outputFd, TCSANOW, &savedModes);
    restoreArmed = 0;
    if (hasAlternateScreen) ReprintCells(to);
    delscreen(screen);
    screen = nullptr;
  }
  if (reportLine != nullptr) {
    // Each character in at most MB_LEN_MAX bytes of the locale's encoding.
    std::string line(std::strlen(reportLine) * MB_LEN_MAX + 1, '\0');
    size_t length = 0;
    platform::posix::localetext::AppendUtf8(reportLine, line.data(), line.size(), length);
    std::fputs(line.c_str(), to);
    std::fputc('\n', to);
  }
  std::fflush(to);
}

void EmergencyRestore() {
  if (!restoreArmed) return;
  restoreArmed = 0;
  GiveTerminalBackNow();
  platform::posix::termout::RestoreFlagsNow();
}

}  // namespace platform::posix::term

namespace platform {

// The cells go into the cell model (platform/cellconsole.cpp); only the
// bell reaches the terminal at once.
void Bell() { platform::posix::term::Bell(); }

}  // namespace platform
