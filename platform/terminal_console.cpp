#include "platform/terminal_console.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/exit_chain.h"
#include "platform/signal_handling.h"

namespace platform {

namespace {

// The terminal: keys come from standard input, the screen goes to standard
// output (its modes and size are read from there too).
constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;

// BIOS colour numbers in ANSI order: BIOS 1 is blue (ANSI 4), 4 red (ANSI 1),
// 3 cyan (ANSI 6), 6 brown (ANSI 3, dark yellow).
constexpr short kBiosToAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// For the emergency restore, prepared while the terminal is taken: the
// modes the terminal had and the control strings that put its display back.
struct termios savedModes;
bool haveSavedModes = false;
char restoreSequence[256];
std::size_t restoreLength = 0;
volatile bool terminalTaken = false;

void RestoreNow() {
  if (!terminalTaken) return;
  terminalTaken = false;
  if (restoreLength) {
    [[maybe_unused]] ssize_t n = write(kOut, restoreSequence, restoreLength);
  }
  if (haveSavedModes) tcsetattr(kIn, TCSAFLUSH, &savedModes);
}

void AppendCap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  std::size_t n = std::strlen(s);
  if (restoreLength + n >= sizeof restoreSequence) return;
  std::copy_n(s, n, restoreSequence + restoreLength);
  restoreLength += n;
}

const char* Cap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
  return s;
}

bool UsesUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Writes a control string to the terminal at once. ncurses holds what putp
// sends until the process ends; its own output is flushed at every refresh,
// so writing straight after it keeps the order.
void WriteNow(const char* s) {
  for (std::size_t left = std::strlen(s); left > 0;) {
    ssize_t n = write(kOut, s, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s += n;
    left -= static_cast<std::size_t>(n);
  }
}

// The terminal's description has cursor addressing (cup). Looked up before
// the terminal library takes the terminal, so a refusal leaves it as it was.
bool PlacesCursor() {
  int status = 0;
  if (setupterm(nullptr, kOut, &status) != OK) return false;
  const bool places = Cap("cup") != nullptr;
  del_curterm(cur_term);
  return places;
}

// Milliseconds of the coarse monotonic clock: read from memory the kernel
// shares (no system call) and a few milliseconds coarse, which is plenty
// for the refresh rule; drawing looks at it once per call.
std::int64_t CoarseMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int Poll(pollfd* fds, int n, int timeoutMs) {
  int r = poll(fds, static_cast<nfds_t>(n), timeoutMs);
  return r < 0 && errno == EINTR ? 0 : r;
}

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::Open(std::string& error) {
  std::unique_ptr<TerminalConsole> c(new TerminalConsole);
  if (!c->Start(error)) return nullptr;
  return c;
}

bool TerminalConsole::Start(std::string& error) {
  // The glyphs need a UTF-8 character type; a terminal set up without a
  // locale (a bare ssh or container session) is taken to be UTF-8 too.
  (void)std::setlocale(LC_CTYPE, "");
  if (!UsesUtf8()) (void)std::setlocale(LC_CTYPE, "C.UTF-8");

  haveSavedModes = tcgetattr(kIn, &savedModes) == 0;
  WatchTerminalSize();
  // The size comes from the terminal itself, never from stale LINES and
  // COLUMNS variables.
  use_tioctl(TRUE);
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set";
    return false;
  }
  // A terminal that cannot place the cursor would show the screen as a
  // stream of text: no better than one the terminal library does not know.
  if (!PlacesCursor() || (screen_ = newterm(nullptr, stdout, stdin)) == nullptr) {
    error = std::string("terminal type ") + term +
            " is unknown or cannot place the cursor; set TERM to this terminal's type";
    return false;
  }
  set_term(screen_);
  raw();  // Ctrl-C, Ctrl-S, Ctrl-Z... are keys, not signals or flow control
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // ncurses must not put output off because input is waiting: the screen
  // goes out whole at each Present.
  typeahead(-1);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  def_prog_mode();

  const char* noColor = std::getenv("NO_COLOR");
  bool wantColour = !(noColor && *noColor) && has_colors();
  if (wantColour) {
    start_color();
    wantColour = COLORS >= 8 && COLOR_PAIRS >= 64;
  }
  videoMode_ = wantColour ? 3 : 7;
  if (wantColour) SetUpColours();

  setShape_ = Cap("Ss");
  resetShape_ = Cap("Se");
  restoreLength = 0;
  AppendCap("sgr0");
  AppendCap("cnorm");
  if (resetShape_) AppendCap("Se");
  AppendCap("rmcup");
  RegisterTerminfoKeys();
  SetEmergencyRestore(RestoreNow);

  active_ = true;
  terminalTaken = true;
  CheckSize();
  return true;
}

TerminalConsole::~TerminalConsole() {
  if (CurrentConsole() == this) InstallConsole(nullptr);
  Release();
  SetEmergencyRestore(nullptr);
  if (screen_) delscreen(screen_);
}

void TerminalConsole::SetUpColours() {
  brightColours_ = COLORS >= 16;
  const int foregrounds = brightColours_ ? 16 : 8;
  // Every pair a colour of its own where the terminal has enough of them;
  // otherwise pair 0, the terminal's grey on black, stands for 07h.
  pairZeroIsGreyOnBlack_ = COLOR_PAIRS <= foregrounds * 8;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < foregrounds; ++fg) {
      int pair = pairZeroIsGreyOnBlack_ ? bg * foregrounds + (fg ^ 7) : 1 + bg * foregrounds + fg;
      if (pair == 0) continue;
      short ansiFg = static_cast<short>(kBiosToAnsi[fg & 7] + (fg & 8));
      init_pair(static_cast<short>(pair), ansiFg, kBiosToAnsi[bg]);
    }
  }
}

void TerminalConsole::RegisterTerminfoKeys() {
  struct {
    const char* cap;
    std::uint8_t scan;
  } keys[] = {
      {"kf1", 59},   {"kf2", 60},   {"kf3", 61},   {"kf4", 62},  {"kf5", 63},   {"kf6", 64},
      {"kf7", 65},   {"kf8", 66},   {"kf9", 67},   {"kf10", 68}, {"khome", 71}, {"kcuu1", 72},
      {"kpp", 73},   {"kcub1", 75}, {"kcuf1", 77}, {"kend", 79}, {"kcud1", 80}, {"knp", 81},
      {"kich1", 82}, {"kdch1", 83}, {"kcbt", 15},
  };
  for (const auto& k : keys) {
    if (const char* s = Cap(k.cap)) decoder_.AddSequence(s, k.scan);
  }
}

void TerminalConsole::CheckSize() {
  struct winsize ws {};
  if (ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    if (ws.ws_col != COLS || ws.ws_row != LINES) resizeterm(ws.ws_row, ws.ws_col);
  }
  columns_ = COLS;
  rows_ = LINES;
  tooSmall_ = columns_ < kScreenColumns || rows_ < kScreenRows;
  // Whatever was there is cleared and everything drawn afresh.
  attrset(A_NORMAL);
  erase();
  clearok(curscr, TRUE);
  shownValid_ = false;
  shownShape_ = 0xFFFF;
  if (tooSmall_) DrawNotice();
}

void TerminalConsole::DrawNotice() {
  char text[96];
  (void)std::snprintf(text, sizeof text, "Please enlarge the terminal to 80 x 25 (it is %d x %d).",
                      columns_, rows_);
  curs_set(0);
  mvaddnstr(0, 0, text, columns_);
  refresh();
}

void TerminalConsole::DrawCell(int index, std::uint8_t ch, std::uint8_t attr) {
  attr_t a = A_NORMAL;
  short pair = 0;
  bool invisible = false;
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  if (attr & 0x80) a |= A_BLINK;
  if (videoMode_ == 7) {
    // The monochrome adapter's reading of an attribute byte.
    const int shape = attr & 0x77;
    if (shape == 0x00) {
      invisible = true;
    } else if (shape == 0x70) {
      a |= A_REVERSE;
    } else if (shape == 0x01) {
      a |= A_UNDERLINE;
    }
    if ((fg & 8) && shape != 0x70) a |= A_BOLD;
  } else {
    const int foregrounds = brightColours_ ? 16 : 8;
    const int f = brightColours_ ? fg : (fg & 7);
    if (!brightColours_ && (fg & 8)) a |= A_BOLD;
    pair = static_cast<short>(pairZeroIsGreyOnBlack_ ? bg * foregrounds + (f ^ 7)
                                                     : 1 + bg * foregrounds + f);
  }
  wchar_t glyph[2] = {invisible ? L' ' : static_cast<wchar_t>(Cp437ToUnicode(ch)), L'\0'};
  cchar_t cell;
  setcchar(&cell, glyph, a, pair, nullptr);
  // The bottom right cell of an 80 x 25 terminal reports an error because
  // the cursor cannot move past it; the cell is written all the same.
  mvadd_wch(index / kScreenColumns, index % kScreenColumns, &cell);
}

void TerminalConsole::ShowCursorShape(std::uint16_t shape) {
  const int start = (shape >> 8) & 0xFF;
  const int end = shape & 0xFF;
  if (start & 0x20) {
    curs_set(0);
    return;
  }
  const bool block = start * 2 < end;
  if (setShape_) {
    // Steady block 2, steady underline 4.
    curs_set(1);
    WriteNow(tiparm(setShape_, block ? 2 : 4));
  } else {
    curs_set(block ? 2 : 1);
  }
}

void TerminalConsole::Present() {
  if (!active_) return;
  quietSinceMs_ = CoarseMs();
  if (TakeResizeNotice()) CheckSize();
  if (tooSmall_) return;

  const std::uint8_t* memory = TextMemory();
  bool changed = !shownValid_;
  for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
    const std::uint16_t cell = static_cast<std::uint16_t>(memory[2 * i] | memory[2 * i + 1] << 8);
    if (shownValid_ && shown_[i] == cell) continue;
    DrawCell(i, memory[2 * i], memory[2 * i + 1]);
    shown_[i] = cell;
    changed = true;
  }
  shownValid_ = true;

  const std::uint16_t shape = HardwareCursorShape();
  if (shape != shownShape_) {
    ShowCursorShape(shape);
    shownShape_ = shape;
    changed = true;
  }
  int column = HardwareCursorColumn();
  int row = HardwareCursorRow();
  if (column < 1) column = 1;
  if (column > kScreenColumns) column = kScreenColumns;
  if (row < 1) row = 1;
  if (row > kScreenRows) row = kScreenRows;
  if (column != shownColumn_ || row != shownRow_) {
    shownColumn_ = column;
    shownRow_ = row;
    changed = true;
  }
  if (!changed) return;
  move(row - 1, column - 1);
  refresh();
}

void TerminalConsole::PresentIfDue() {
  if (!active_) return;
  if (CoarseMs() - quietSinceMs_ >= kRefreshMs) Present();
}

void TerminalConsole::ReadInput() {
  std::uint8_t buf[256];
  ssize_t n = read(kIn, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) return HangUp();
  KeyDecoder::Keys keys;
  for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buf[i], keys);
  Deliver(keys);
}

void TerminalConsole::Deliver(const KeyDecoder::Keys& keys) {
  if (keys.empty()) return;
  // The size as it is now: a key typed just after a resize counts as typed
  // on the screen the resize brought.
  if (TakeResizeNotice()) {
    CheckSize();
    Present();
  }
  if (tooSmall_) {
    beep();
    return;
  }
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void TerminalConsole::HangUp() {
  // The terminal is gone: as if it had hung up, the program ends in order.
  // While it is ending already, every read is Esc, so nothing waits for a
  // key that cannot come.
  hungUp_ = true;
  RequestStop(true);
  ActOnStopRequest();
}

void TerminalConsole::Pump(int timeoutMs) {
  if (hungUp_) {
    keys_.push_back(27);
    return;
  }
  pollfd fds[2] = {{kIn, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
  if (Poll(fds, fds[1].fd >= 0 ? 2 : 1, timeoutMs) <= 0) return;
  if (fds[1].revents) {
    DrainWakeFd();
    ActOnStopRequest();
    Present();  // a resize is shown at once
  }
  if (!fds[0].revents) return;
  ReadInput();
  // A sequence cut off by the end of what was read: its rest follows at
  // once, or it was a lone ESC (the Esc key) or is broken.
  while (decoder_.Pending() && !hungUp_) {
    pollfd in = {kIn, POLLIN, 0};
    int wait = decoder_.LoneEscape() ? kEscapeDelayMs : kSequenceDelayMs;
    if (Poll(&in, 1, wait) > 0) {
      ReadInput();
    } else {
      KeyDecoder::Keys keys;
      decoder_.Timeout(keys);
      Deliver(keys);
    }
  }
}

bool TerminalConsole::KeyWaiting() {
  ActOnStopRequest();
  if (keys_.empty()) Pump(0);
  PresentIfDue();
  return !keys_.empty();
}

bool TerminalConsole::WaitForKey(unsigned ms) {
  ActOnStopRequest();
  Present();
  if (keys_.empty()) Pump(static_cast<int>(std::min(ms, 0x7FFFFFFFu)));
  quietSinceMs_ = CoarseMs();
  return !keys_.empty();
}

std::uint8_t TerminalConsole::ReadRawKey() {
  for (;;) {
    ActOnStopRequest();
    if (!keys_.empty()) {
      std::uint8_t b = keys_.front();
      keys_.pop_front();
      quietSinceMs_ = CoarseMs();
      return b;
    }
    Present();
    Pump(-1);
  }
}

void TerminalConsole::Delay(unsigned ms) {
  using Clock = std::chrono::steady_clock;
  Present();
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      quietSinceMs_ = CoarseMs();
      return;
    }
    pollfd wake = {SignalWakeFd(), POLLIN, 0};
    if (wake.fd < 0) {
      usleep(static_cast<useconds_t>(left) * 1000);
      quietSinceMs_ = CoarseMs();
      return;
    }
    if (Poll(&wake, 1, static_cast<int>(left)) > 0) {
      DrainWakeFd();
      ActOnStopRequest();
      Present();
    }
  }
}

void TerminalConsole::Sound(unsigned) {
  if (sounding_ || !active_) return;
  sounding_ = true;
  beep();
}

void TerminalConsole::NoSound() {
  sounding_ = false;
}

void TerminalConsole::Release() {
  if (!active_) return;
  // What the program drew last (at the end, the screen it restored) goes
  // out first: on a terminal without an alternate screen it is what stays.
  if (!hungUp_) Present();
  active_ = false;
  if (resetShape_) WriteNow(resetShape_);
  curs_set(1);
  endwin();
  terminalTaken = false;
  // Bytes typed ahead, or the rest of a key, must not reach the next reader.
  tcflush(kIn, TCIFLUSH);
  decoder_.Reset();
  keys_.clear();
}

void TerminalConsole::Reclaim() {
  if (active_ || screen_ == nullptr) return;
  reset_prog_mode();
  active_ = true;
  terminalTaken = true;
  refresh();
  CheckSize();
  Present();
}

}  // namespace platform
