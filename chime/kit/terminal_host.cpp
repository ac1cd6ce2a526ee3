#include "chime/kit/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "chime/kit/output_scanner.h"
#include "chime/kit/timer_task.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace chime::kit::detail {

namespace {

// A program's output held back while it ends inside a sequence; past this
// much it is passed on anyway (a sequence that long is not one to wait for).
constexpr std::size_t kMaxHeld = 64 * 1024;
// How long the rest of an escape sequence may take to follow its ESC when
// a key is taken.
constexpr int kEscapeWaitMs = 25;

volatile sig_atomic_t resized = 0;
volatile sig_atomic_t childEnded = 0;
volatile sig_atomic_t endSignal = 0;

void OnResize(int) {
  resized = 1;
}
void OnChild(int) {
  childEnded = 1;
}
void OnEnd(int sig) {
  endSignal = sig;
}

struct Host {
  bool active = false;
  int master = -1;
  pid_t child = -1;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* state = nullptr;
  OutputScanner scanner;
  std::string held;       // the program's output not yet passed on
  std::string toProgram;  // keys not yet passed on
  std::string keys;       // keys read while the task runs
  bool cursorVisible = true;
  bool terminalGone = false;
  bool overlay = false;  // the task draws over the terminal
  bool sizeChanged = false;
  // The terminal and the emulator each follow a change of size their own
  // way (the terminal may rewrap lines or bring lines back from its own
  // history); a program that redraws itself makes them agree again, one
  // that does not leaves them apart until the next overlay redraws all.
  bool apartSinceResize = false;
  // Lines pushed off the top of the screen, so that a terminal that grows
  // again gets them back, as the real terminal brings back its own.
  std::deque<std::vector<VTermScreenCell>> scrollback;
  int rows = 25;
  int columns = 80;
  termios saved{};
  sigset_t waitMask;  // the mask during waits: the host's signals let through
};
Host host;

void WriteAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w > 0) {
      data += w;
      n -= static_cast<std::size_t>(w);
    } else if (w < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else if (!(w < 0 && errno == EINTR)) {
      host.terminalGone = true;
      return;
    }
  }
}
void WriteTerminal(const std::string& s) {
  WriteAll(STDOUT_FILENO, s.data(), s.size());
}

int SettermProp(VTermProp prop, VTermValue* val, void*) {
  if (prop == VTERM_PROP_CURSORVISIBLE) host.cursorVisible = val->boolean;
  return 1;
}
void DropOutput(const char*, size_t, void*) {}

constexpr std::size_t kScrollbackLines = 1000;

int PushLine(int columns, const VTermScreenCell* cells, void*) {
  host.scrollback.emplace_back(cells, cells + columns);
  if (host.scrollback.size() > kScrollbackLines) host.scrollback.pop_front();
  return 1;
}

int PopLine(int columns, VTermScreenCell* cells, void*) {
  if (host.scrollback.empty()) return 0;
  const std::vector<VTermScreenCell>& line = host.scrollback.back();
  VTermScreenCell blank{};
  blank.width = 1;
  vterm_state_get_default_colors(host.state, &blank.fg, &blank.bg);
  for (int c = 0; c < columns; ++c) {
    cells[c] =
        static_cast<std::size_t>(c) < line.size() ? line[static_cast<std::size_t>(c)] : blank;
  }
  host.scrollback.pop_back();
  return 1;
}

const VTermScreenCallbacks kScreenCallbacks = {nullptr, nullptr, nullptr,  SettermProp,
                                               nullptr, nullptr, PushLine, PopLine};

void RedrawFromEmulator();

void ReadSize() {
  winsize ws{};
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    host.columns = ws.ws_col;
    host.rows = ws.ws_row;
  }
}

void Resize() {
  resized = 0;
  ReadSize();
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(host.columns);
  ws.ws_row = static_cast<unsigned short>(host.rows);
  ioctl(host.master, TIOCSWINSZ, &ws);
  vterm_set_size(host.vt, host.rows, host.columns);
  host.sizeChanged = true;
  // Under a pop-up the program cannot redraw itself: the whole screen comes
  // from the emulator at the new size, and the task decides what to draw.
  if (host.overlay) {
    RedrawFromEmulator();
  } else {
    host.apartSinceResize = true;
  }
}

// The BIOS's colour numbers in ANSI order: red and blue swap places.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& s, int n) {
  s += std::to_string(n);
}

void AppendColour(std::string& s, const VTermColor& c, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) return;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    int i = c.indexed.idx;
    s += ';';
    if (i < 8) {
      AppendNumber(s, (background ? 40 : 30) + i);
    } else if (i < 16) {
      AppendNumber(s, (background ? 100 : 90) + i - 8);
    } else {
      s += background ? "48;5;" : "38;5;";
      AppendNumber(s, i);
    }
  } else {
    s += background ? ";48;2;" : ";38;2;";
    AppendNumber(s, c.rgb.red);
    s += ';';
    AppendNumber(s, c.rgb.green);
    s += ';';
    AppendNumber(s, c.rgb.blue);
  }
}

struct Pen {
  bool bold, italic, blink, reverse, strike;
  int underline;
  VTermColor fg, bg;
};

std::string PenSgr(const Pen& p) {
  std::string s = "\x1b[0";
  if (p.bold) s += ";1";
  if (p.italic) s += ";3";
  if (p.underline) s += ";4";
  if (p.blink) s += ";5";
  if (p.reverse) s += ";7";
  if (p.strike) s += ";9";
  AppendColour(s, p.fg, false);
  AppendColour(s, p.bg, true);
  return s + "m";
}

Pen CellPen(const VTermScreenCell& c) {
  return {c.attrs.bold != 0,
          c.attrs.italic != 0,
          c.attrs.blink != 0,
          c.attrs.reverse != 0,
          c.attrs.strike != 0,
          static_cast<int>(c.attrs.underline),
          c.fg,
          c.bg};
}

Pen StatePen() {
  VTermValue v;
  Pen p{};
  vterm_state_get_penattr(host.state, VTERM_ATTR_BOLD, &v);
  p.bold = v.boolean;
  vterm_state_get_penattr(host.state, VTERM_ATTR_ITALIC, &v);
  p.italic = v.boolean;
  vterm_state_get_penattr(host.state, VTERM_ATTR_BLINK, &v);
  p.blink = v.boolean;
  vterm_state_get_penattr(host.state, VTERM_ATTR_REVERSE, &v);
  p.reverse = v.boolean;
  vterm_state_get_penattr(host.state, VTERM_ATTR_STRIKE, &v);
  p.strike = v.boolean;
  vterm_state_get_penattr(host.state, VTERM_ATTR_UNDERLINE, &v);
  p.underline = v.number;
  vterm_state_get_penattr(host.state, VTERM_ATTR_FOREGROUND, &v);
  p.fg = v.color;
  vterm_state_get_penattr(host.state, VTERM_ATTR_BACKGROUND, &v);
  p.bg = v.color;
  return p;
}

std::string AttributeSgr(std::uint8_t attribute) {
  int fg = attribute & 0x0F;
  std::string s = "\x1b[0;";
  AppendNumber(s, fg < 8 ? 30 + kAnsiOf[fg] : 90 + kAnsiOf[fg - 8]);
  s += ';';
  AppendNumber(s, 40 + kAnsiOf[(attribute >> 4) & 7]);
  if (attribute & 0x80) s += ";5";
  return s + "m";
}

std::string CursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

void PassOutput(const std::uint8_t* data, std::size_t n) {
  vterm_input_write(host.vt, reinterpret_cast<const char*>(data), n);
  std::size_t boundary = host.scanner.Scan(data, n);
  if (boundary > 0) {
    std::string out;
    out.swap(host.held);
    out.append(reinterpret_cast<const char*>(data), boundary);
    host.held.assign(reinterpret_cast<const char*>(data) + boundary, n - boundary);
    WriteTerminal(out);
  } else {
    host.held.append(reinterpret_cast<const char*>(data), n);
    if (host.held.size() > kMaxHeld) {
      WriteTerminal(host.held);
      host.held.clear();
    }
  }
}

// Reads what the terminal has into `into`; false at its end.
bool ReadTerminal(std::string& into) {
  char buf[4096];
  ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  if (n > 0) {
    into.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  host.terminalGone = true;
  return false;
}

// The emulator starts empty with its cursor at the top; the terminal has
// whatever was there before the session, and its cursor below the line the
// installation printed. The terminal is asked where its cursor is, so that
// everything the session draws lands in the emulator where it lands on the
// screen. (What was there before the session is not known; a pop-up over it
// leaves blanks.) A terminal that does not answer is cleared instead. The
// wait ends with the answer; it is long because an answer that comes after
// it would reach the shell as typed text.
void PlaceEmulatorCursor() {
  constexpr int kAnswerWaitMs = 2000;
  WriteTerminal("\x1b[6n");
  std::string in;
  for (int waited = 0; waited < kAnswerWaitMs; waited += 10) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 10) > 0 && !ReadTerminal(in)) return;
    std::size_t esc = in.find("\x1b[");
    while (esc != std::string::npos) {
      int row = 0, column = 0;
      char end = 0;
      if (std::sscanf(in.c_str() + esc, "\x1b[%d;%d%c", &row, &column, &end) == 3 && end == 'R') {
        std::size_t stop = in.find('R', esc);
        std::string place = "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
        vterm_input_write(host.vt, place.data(), place.size());
        host.toProgram += in.substr(0, esc) + in.substr(stop + 1);
        return;
      }
      esc = in.find("\x1b[", esc + 1);
    }
  }
  WriteTerminal("\x1b[H\x1b[2J");
  host.toProgram += in;
}

bool StartShell() {
  const char* shell = std::getenv("SHELL");
  if (!shell || !*shell) shell = "/bin/sh";
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(host.columns);
  ws.ws_row = static_cast<unsigned short>(host.rows);
  pid_t pid = forkpty(&host.master, nullptr, &host.saved, &ws);
  if (pid < 0) return false;
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGWINCH, SIGCHLD, SIGTERM, SIGHUP, SIGINT, SIGPIPE})
      (void)signal(sig, SIG_DFL);
    execlp(shell, shell, static_cast<char*>(nullptr));
    _exit(127);
  }
  host.child = pid;
  fcntl(host.master, F_SETFL, fcntl(host.master, F_GETFL) | O_NONBLOCK);
  return true;
}

void InstallSignals() {
  sigset_t block;
  sigemptyset(&block);
  for (int sig : {SIGWINCH, SIGCHLD, SIGTERM, SIGHUP, SIGINT}) sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, &host.waitMask);
  for (int sig : {SIGWINCH, SIGCHLD, SIGTERM, SIGHUP, SIGINT}) sigdelset(&host.waitMask, sig);
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnResize;
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = OnChild;
  sigaction(SIGCHLD, &sa, nullptr);
  sa.sa_handler = OnEnd;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
  (void)signal(SIGPIPE, SIG_IGN);
}

void RelayLoop() {
  bool shellGone = false;
  for (;;) {
    if (endSignal || host.terminalGone) return;
    if (resized) Resize();
    if (childEnded) {
      childEnded = 0;
      int status;
      if (waitpid(host.child, &status, WNOHANG) == host.child) shellGone = true;
    }
    pollfd fds[2] = {
        {STDIN_FILENO, POLLIN, 0},
        {host.master, static_cast<short>(POLLIN | (host.toProgram.empty() ? 0 : POLLOUT)), 0}};
    // Once the shell has gone, what is still to come is passed on, then the
    // session ends.
    int timeout = shellGone ? 0 : TaskTimeoutMs();
    timespec ts{timeout / 1000, (timeout % 1000) * 1000000L};
    int ready = ppoll(fds, 2, timeout < 0 ? nullptr : &ts, &host.waitMask);
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0) {
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        if (!ReadTerminal(host.toProgram)) return;
      }
      if (fds[1].revents & POLLIN) {
        std::uint8_t buf[16384];
        ssize_t n = read(host.master, buf, sizeof buf);
        if (n > 0) PassOutput(buf, static_cast<std::size_t>(n));
      } else if (fds[1].revents & (POLLHUP | POLLERR)) {
        // Every holder of the session's terminal has closed it.
        if (shellGone || waitpid(host.child, nullptr, WNOHANG) == host.child) return;
        poll(nullptr, 0, 50);
      }
      if ((fds[1].revents & POLLOUT) && !host.toProgram.empty()) {
        ssize_t w = write(host.master, host.toProgram.data(), host.toProgram.size());
        if (w > 0) host.toProgram.erase(0, static_cast<std::size_t>(w));
      }
    }
    if (shellGone && ready == 0) return;
    RunDueTask();
    // Keys that came while the task ran and that it did not take belong to
    // the program.
    host.toProgram += host.keys;
    host.keys.clear();
  }
}

}  // namespace

bool Hosting() {
  return host.active;
}

bool HostSession() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  if (tcgetattr(STDIN_FILENO, &host.saved) != 0) return false;
  // A resize between reading the size and catching SIGWINCH would be lost.
  InstallSignals();
  ReadSize();
  if (!StartShell()) return false;
  termios raw = host.saved;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);

  host.vt = vterm_new(host.rows, host.columns);
  vterm_set_utf8(host.vt, 1);
  vterm_output_set_callback(host.vt, DropOutput, nullptr);
  host.state = vterm_obtain_state(host.vt);
  host.screen = vterm_obtain_screen(host.vt);
  vterm_screen_set_callbacks(host.screen, &kScreenCallbacks, nullptr);
  vterm_screen_enable_altscreen(host.screen, 1);
  vterm_screen_reset(host.screen, 1);
  PlaceEmulatorCursor();
  host.active = true;

  RelayLoop();

  host.active = false;
  if (!host.held.empty()) WriteTerminal(host.held);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &host.saved);
  close(host.master);
  if (endSignal) kill(host.child, SIGHUP);
  waitpid(host.child, nullptr, endSignal ? WNOHANG : 0);
  vterm_free(host.vt);
  host.vt = nullptr;
  return true;
}

void TerminalSize(int& columns, int& rows) {
  if (host.active) {
    columns = host.columns;
    rows = host.rows;
    return;
  }
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
    columns = ws.ws_col;
    rows = ws.ws_row;
  } else {
    columns = rows = 0;
  }
}

void OverlayBegin() {
  if (!host.active) return;
  host.overlay = true;
  host.sizeChanged = false;
  const DrawingModes& m = host.scanner.Modes();
  std::string s = "\x1b[?25l";
  if (m.origin) s += "\x1b[?6l";
  if (m.insert) s += "\x1b[4l";
  if (m.shifted) s += "\x0f";
  if (m.g0 != 'B') s += "\x1b(B";
  WriteTerminal(s + "\x1b[0m");
  // What comes back after the overlay is what the emulator holds.
  if (host.apartSinceResize) RedrawFromEmulator();
  host.apartSinceResize = false;
}

void OverlayPut(int row, int column, const std::string& utf8, std::uint8_t attribute) {
  if (!host.active) return;
  WriteTerminal(CursorTo(row, column) + AttributeSgr(attribute) + utf8);
}

void OverlayRestore(int row, int column, int rows, int columns) {
  if (!host.active) return;
  std::string s;
  for (int r = row; r < row + rows && r < host.rows; ++r) {
    s += CursorTo(r, column);
    std::string lastSgr;
    for (int c = column; c < column + columns && c < host.columns; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(host.screen, VTermPos{r, c}, &cell);
      if (cell.width == 0) continue;  // the right half of a wide character
      std::string sgr = PenSgr(CellPen(cell));
      if (sgr != lastSgr) s += sgr;
      lastSgr = sgr;
      if (cell.chars[0] == 0) {
        s += ' ';
      } else {
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
          platform::AppendUtf8(s, cell.chars[i]);
        }
      }
      if (cell.width > 1) ++c;
    }
  }
  WriteTerminal(s);
}

namespace {

// Every cell is written over rather than the screen cleared first: a clear
// would push the screen into the terminal's own history, which the
// terminal then brings back out of step with the emulator when it grows.
void RedrawFromEmulator() {
  WriteTerminal("\x1b[0m");
  OverlayRestore(0, 0, host.rows, host.columns);
  WriteTerminal("\x1b[0m");
}

}  // namespace

bool TakeSizeChange() {
  const bool changed = host.sizeChanged;
  host.sizeChanged = false;
  return changed;
}

void OverlayEnd() {
  if (!host.active) return;
  host.overlay = false;
  const DrawingModes& m = host.scanner.Modes();
  std::string s = PenSgr(StatePen());
  if (m.g0 != 'B') s += std::string("\x1b(") + m.g0;
  if (m.shifted) s += "\x0e";
  if (m.insert) s += "\x1b[4h";
  VTermPos pos;
  vterm_state_get_cursorpos(host.state, &pos);
  if (m.origin) {
    s += "\x1b[?6h";
    int top = m.top > 0 ? m.top - 1 : 0;
    s += CursorTo(pos.row - top, pos.col);
  } else {
    s += CursorTo(pos.row, pos.col);
  }
  if (host.cursorVisible) s += "\x1b[?25h";
  WriteTerminal(s);
}

void EmulatorCell(int row, int column, std::uint8_t& ch, std::uint8_t& attribute) {
  ch = ' ';
  attribute = 0x07;
  if (!host.active || row >= host.rows || column >= host.columns) return;
  VTermScreenCell cell{};
  vterm_screen_get_cell(host.screen, VTermPos{row, column}, &cell);
  if (cell.chars[0] != 0 && !platform::UnicodeToCp437(cell.chars[0], ch)) ch = '?';
  auto bios = [](const VTermColor& c, int otherwise) {
    if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx > 15) return otherwise;
    int i = c.indexed.idx;
    return (i & 8) | kAnsiOf[i & 7];  // the swap is its own inverse
  };
  int fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : bios(cell.fg, 7);
  int bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : bios(cell.bg, 0) & 7;
  attribute = static_cast<std::uint8_t>(fg | (bg << 4) | (cell.attrs.blink ? 0x80 : 0));
}

void Bell() {
  if (host.active) WriteTerminal("\a");
}

bool WaitKey(int ms) {
  if (!host.active) return false;
  for (;;) {
    if (!host.keys.empty() || host.terminalGone || endSignal) return true;
    if (resized) {
      Resize();
      return false;
    }
    pollfd p{STDIN_FILENO, POLLIN, 0};
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    int ready = ppoll(&p, 1, ms < 0 ? nullptr : &ts, &host.waitMask);
    if (ready > 0) {
      ReadTerminal(host.keys);
      continue;
    }
    if (ready == 0) return false;
    if (errno != EINTR) return true;
    // A signal: a resize ends the wait (above), so does an end signal; a
    // wait with a limit is not made longer by it (close enough for tones).
    if (ms >= 0 && !resized) return !host.keys.empty();
  }
}

namespace {

// Bytes of the first key in s: a whole CSI or SS3 sequence, ESC and a
// character (Alt), or one UTF-8 character.
std::size_t KeyLength(const std::string& s) {
  auto b = static_cast<unsigned char>(s[0]);
  if (b != 0x1b) {
    std::size_t n = static_cast<std::size_t>(std::max(1, platform::Utf8Length(b)));
    return std::min(n, s.size());
  }
  if (s.size() < 2) return 1;
  if (s[1] == '[') {
    for (std::size_t i = 2; i < s.size(); ++i) {
      auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x40 && c <= 0x7e) return i + 1;
    }
    return s.size();
  }
  if (s[1] == 'O') return std::min<std::size_t>(3, s.size());
  return 2;
}

}  // namespace

std::string TakeKey() {
  if (!host.active) return {};
  while (host.keys.empty()) {
    WaitKey(-1);
    if (host.terminalGone || endSignal) return {};
  }
  if (host.keys[0] == '\x1b' && host.keys.size() == 1) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, kEscapeWaitMs) > 0) ReadTerminal(host.keys);
  }
  std::size_t n = KeyLength(host.keys);
  std::string key = host.keys.substr(0, n);
  host.keys.erase(0, n);
  return key;
}

}  // namespace chime::kit::detail
