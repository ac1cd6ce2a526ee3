/*
 * Runs a program in a detached tmux session on a server of its own and lets a test type into it
 * and read its screen. The constructor writes a configuration and starts a wrapper shell around
 * the program; after that, each key sent or screen read is a separate run of the tmux client. The
 * program's standard error, exit code and terminal settings come back through files in the scratch
 * directory instead. Sending does not wait for the program to react, so a test follows it with one
 * of the polling waits. Each read captures the screen anew, so two reads may see different
 * screens.
 */
#include "platform/testing/tmux_session.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/cp437.h"
#include "platform/utf8.h"

extern char** environ;

namespace platform::testing {

namespace {

namespace fs = std::filesystem;

// The program runs inside this; $1 is the scratch directory, the rest the
// command. The pane stays open after the program, so its last screen can
// be read; the exit code is written last and renamed into place, so a
// reader never sees half of it.
constexpr const char* kWrapper = R"(d=$1; shift
stty -g > "$d/stty.before" 2>/dev/null
"$@" 2> "$d/stderr"
code=$?
stty -g > "$d/stty.after" 2>/dev/null
echo "$code" > "$d/exit.tmp" && mv "$d/exit.tmp" "$d/exit"
exec sleep 2147483647
)";

// Without the status line the whole window height belongs to the program, and a zero escape time
// keeps tmux from holding back an Escape key to see what follows.
constexpr const char* kConfig =
    "set -g status off\n"
    "set -g default-terminal tmux-256color\n"
    "set -g escape-time 0\n"
    "set -g history-limit 100\n"
    "set -g remain-on-exit on\n";

// Runs tmux with args; its standard output, or nullopt when it fails.
// TMUX is removed so that a test run from inside tmux does not nest.
std::optional<std::string> RunTmux(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"tmux", "-u"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // These pointers lead into the strings of argv, which must not change until the spawn is done;
  // the same holds for env and cenv.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "TMUX=", 5) != 0 && std::strncmp(*e, "TMUX_PANE=", 10) != 0)
      env.push_back(*e);
  }
  std::vector<char*> cenv;
  for (auto& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  int out[2];
  // Close-on-exec keeps both pipe ends out of the child, except for the copy made on descriptor 1,
  // which stays open.
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, "tmux", &fa, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&fa);
  // The parent's write end must be closed before reading, or the read would never reach the end of
  // the output.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return std::nullopt;
  }
  std::string result;
  char buf[4096];
  // All output is read before the wait, since a child blocked on a full pipe would never exit.
  for (;;) {
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n > 0) {
      result.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A non-zero exit or death by signal discards whatever output was collected.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return result;
}

// The process id separates test programs running at once, the counter separates sessions within
// one, and the clock covers a process id used again.
std::string UniqueName() {
  static std::atomic<unsigned> counter{0};
  std::ostringstream s;
  s << "qbx-" << getpid() << '-' << counter++ << '-' << std::hex
    << std::chrono::steady_clock::now().time_since_epoch().count();
  return s.str();
}

// A final newline makes no extra line, but empty lines within count: "a\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Applies one SGR sequence's parameters ("1;38;5;9") to a cell's attributes.
void ApplySgr(const std::string& params, TerminalCell& a) {
  std::vector<int> p;
  std::stringstream ss(params);
  std::string item;
  while (std::getline(ss, item, ';')) p.push_back(item.empty() ? 0 : std::atoi(item.c_str()));
  // A sequence without parameters means a reset, the same as 0.
  if (p.empty()) p.push_back(0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    int v = p[i];
    if (v == 0) {
      a = TerminalCell{};
    } else if (v == 1) {
      a.bold = true;
    } else if (v == 22) {
      a.bold = false;
    } else if (v == 5 || v == 6) {
      a.blink = true;
    } else if (v == 25) {
      a.blink = false;
    } else if (v == 7) {
      a.reverse = true;
    } else if (v == 27) {
      a.reverse = false;
    } else if (v >= 30 && v <= 37) {
      a.fg = v - 30;
    } else if (v >= 90 && v <= 97) {
      // Bright colours follow the eight plain ones, so 91 becomes 9 and 97 becomes 15.
      a.fg = v - 90 + 8;
    } else if (v == 39) {
      a.fg = -1;
    } else if (v >= 40 && v <= 47) {
      a.bg = v - 40;
    } else if (v >= 100 && v <= 107) {
      a.bg = v - 100 + 8;
    } else if (v == 49) {
      // The palette form takes three parameters, and the index must move past them, or the 5 would
      // be read as blink. For "1;38;5;9" the cell turns bold, its fg becomes 9 and the loop ends.
      a.bg = -1;
    } else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? a.fg : a.bg) = p[i + 2];
      i += 2;
    } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      i += 4;  // direct colour: not used by the suite
    }
  }
}

}  // namespace

bool TmuxSession::Available() {
  // Printing the version needs no server, so this tests only that tmux can be run.
  return RunTmux({"-V"}).has_value();
}

TmuxSession::TmuxSession(TmuxOptions options)
    : socket_(UniqueName()), columns_(options.columns), rows_(options.rows) {
  if (options.command.empty()) throw std::invalid_argument("TmuxSession: no command");
  // The temporary stream closes at the end of this statement, so the configuration is complete
  // before tmux reads it.
  std::ofstream(scratch_ + "/tmux.conf") << kConfig;

  // sh -c wrapper, then env to shape the environment, then the command.
  std::vector<std::string> args{"-f",          scratch_ + "/tmux.conf",
                                "new-session", "-d",
                                "-s",          "qbx",
                                "-x",          std::to_string(columns_),
                                "-y",          std::to_string(rows_)};
  // A program started without a directory of its own runs in the scratch
  // directory, so that the files it leaves (QBXERROR.ERR after the hang-up
  // that ends every session) never land in the checkout.
  std::string cwd = options.workingDirectory;
  if (cwd.empty()) {
    cwd = scratch_ + "/cwd";
    fs::create_directory(cwd);
  }
  args.push_back("-c");
  args.push_back(cwd);
  // After the script, "qbx-wrapper" becomes the shell's $0 and the scratch directory its $1. What
  // follows is an env command line, so the order counts: first the -u options, then the
  // assignments, then the program. COLUMNS and LINES go because they could override the pane's
  // real size.
  args.insert(args.end(), {"--", "sh", "-c", kWrapper, "qbx-wrapper", scratch_, "env", "-u",
                           "COLUMNS", "-u", "LINES", "-u", "TMUX_PANE"});
  for (const auto& name : options.unset) {
    args.push_back("-u");
    args.push_back(name);
  }
  // Stands before the caller's variables, so that a LANG among those wins.
  args.push_back("LANG=C.UTF-8");
  // Every session ends with a hang-up of its program; a sanitizer's leak
  // check at that exit can hang and spin a core for good.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The caller's own options stay in front: "x=1" becomes "x=1:detect_leaks=0".
  args.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                 "detect_leaks=0");
  for (const auto& [name, value] : options.environment) args.push_back(name + "=" + value);
  args.insert(args.end(), options.command.begin(), options.command.end());
  if (!Tmux(args)) {
    // The destructor does not run when a constructor throws, so a server that did start must be
    // ended here.
    Tmux({"kill-server"});
    throw std::runtime_error("TmuxSession: tmux cannot start the session");
  }
}

TmuxSession::~TmuxSession() {
  // The scratch directory goes after the server, which writes into it.
  RunTmux({"-L", socket_, "kill-server"});
}

// The socket name goes before the command and leads every call to this session's server, away from
// any tmux the user runs.
std::optional<std::string> TmuxSession::Tmux(const std::vector<std::string>& args) {
  std::vector<std::string> all{"-L", socket_};
  all.insert(all.end(), args.begin(), args.end());
  return RunTmux(all);
}

// The same for every session, which causes no clash because each has a server to itself.
std::string TmuxSession::Target() const {
  return "qbx:0.0";
}

// Trailing newlines are cut so that callers can compare with "1". A failed call gives an empty
// text, which the flag queries take as false and the cursor queries as position 1.
std::string TmuxSession::Display(const std::string& format) {
  auto out = Tmux({"display-message", "-p", "-t", Target(), format});
  if (!out) return {};
  while (!out->empty() && out->back() == '\n') out->pop_back();
  return *out;
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  // tmux looks each of these up as a key name, so "Enter" presses the key, while SendText would
  // type its five letters.
  for (const auto& k : keys) Tmux({"send-keys", "-t", Target(), k});
}

void TmuxSession::SendText(std::string_view text) {
  Tmux({"send-keys", "-t", Target(), "-l", std::string(text)});
}

void TmuxSession::SendBytes(std::string_view bytes) {
  // Hexadecimal key names reach the pane as the bytes themselves.
  std::vector<std::string> args{"send-keys", "-t", Target(), "-H"};
  // The unsigned type matters: a negative char would be widened and print as more than two digits.
  for (unsigned char b : bytes) {
    char hex[3];
    (void)std::snprintf(hex, sizeof hex, "%02x", b);
    args.push_back(hex);
  }
  Tmux(args);
}

std::vector<std::string> TmuxSession::Screen() {
  auto out = Tmux({"capture-pane", "-p", "-t", Target()});
  std::vector<std::string> lines = SplitLines(out.value_or(""));
  // Gives exactly rows_ lines even when the capture fails; they are then empty.
  lines.resize(static_cast<std::size_t>(rows_));
  return lines;
}

std::string TmuxSession::Row(int row) {
  auto lines = Screen();
  if (row < 1 || row > static_cast<int>(lines.size())) return {};
  return lines[static_cast<std::size_t>(row - 1)];
}

std::string TmuxSession::ScreenText() {
  std::string all;
  // Rows are joined by newlines, so a search for text that wraps onto the next row does not find
  // it.
  for (const auto& l : Screen()) all += l + "\n";
  return all;
}

std::string TmuxSession::ScreenWithAttributes() {
  // The -e option adds the attribute sequences and -N keeps trailing spaces, which matter here
  // because a blank may have a background colour.
  return Tmux({"capture-pane", "-p", "-e", "-N", "-t", Target()}).value_or("");
}

std::vector<std::vector<TerminalCell>> TmuxSession::Cells() {
  // capture-pane -e writes each SGR change once; attributes carry on from
  // row to row. Cells the program never wrote are missing from its output
  // and count as blanks in the default colours.
  std::vector<std::vector<TerminalCell>> grid;
  TerminalCell attr;
  for (const std::string& line : SplitLines(ScreenWithAttributes())) {
    std::vector<TerminalCell> row;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        // Finds the byte that ends the sequence, skipping digits and semicolons. Sequences that
        // end in anything but m are passed over, and an unfinished one ends the row.
        std::size_t end = line.find_first_of(
            "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", i + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') ApplySgr(line.substr(i + 2, end - i - 2), attr);
        i = end + 1;
        continue;
      }
      std::size_t start = i;
      // Called only to move i past one character; the bytes it passed become the glyph, and each
      // decoded character fills one cell.
      DecodeUtf8(line, i);
      TerminalCell cell = attr;
      cell.glyph = line.substr(start, i - start);
      row.push_back(cell);
    }
    // Pads short rows and cuts long ones, so that a column can index any row directly.
    row.resize(static_cast<std::size_t>(columns_), TerminalCell{" "});
    grid.push_back(std::move(row));
  }
  grid.resize(static_cast<std::size_t>(rows_),
              std::vector<TerminalCell>(static_cast<std::size_t>(columns_), TerminalCell{" "}));
  return grid;
}

std::string TmuxSession::RowCp437(int row) {
  auto grid = Cells();
  std::string out;
  if (row < 1 || row > static_cast<int>(grid.size())) return out;
  for (const auto& cell : grid[static_cast<std::size_t>(row - 1)]) {
    std::size_t pos = 0;
    std::uint8_t b = '?';
    // An empty glyph or one without a CP437 code gives '?', so the result keeps one byte per
    // column.
    if (!cell.glyph.empty() && !UnicodeToCp437(DecodeUtf8(cell.glyph, pos), b)) b = '?';
    out += static_cast<char>(b);
  }
  return out;
}

std::uint8_t TmuxSession::BiosAttribute(const TerminalCell& cell) {
  // ANSI colour numbers to the BIOS's: red and blue, yellow and cyan swap.
  static constexpr int kAnsiToBios[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  auto bios = [](int ansi, int fallback) {
    // Default colours (-1) and palette numbers above 15 have no BIOS counterpart and fall back to
    // 7 on 0.
    if (ansi < 0 || ansi > 15) return fallback;
    return kAnsiToBios[ansi & 7] | (ansi & 8);
  };
  int fg = bios(cell.fg, 7);
  int bg = bios(cell.bg, 0);
  // The swap comes before bold so that the brightness lands on the foreground as displayed:
  // default colours with reverse and bold give 0x78.
  if (cell.reverse) std::swap(fg, bg);
  if (cell.bold) fg |= 8;
  // The background keeps three bits because the top bit means blink. Bold red (1) on blue (4)
  // becomes 12 on 1, which is 0x1C.
  return static_cast<std::uint8_t>((cell.blink ? 0x80 : 0) | (bg & 7) << 4 | (fg & 15));
}

std::uint8_t TmuxSession::AttrAt(int column, int row) {
  auto grid = Cells();
  // A position off the screen gives 0, the same value as black on black.
  if (row < 1 || row > static_cast<int>(grid.size()) || column < 1 || column > columns_) return 0;
  return BiosAttribute(
      grid[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)]);
}

int TmuxSession::CursorColumn() {
  // tmux counts from 0, while columns and rows here count from 1.
  return std::atoi(Display("#{cursor_x}").c_str()) + 1;
}
int TmuxSession::CursorRow() {
  return std::atoi(Display("#{cursor_y}").c_str()) + 1;
}
bool TmuxSession::CursorVisible() {
  return Display("#{cursor_flag}") == "1";
}
bool TmuxSession::BellRang() {
  return Display("#{window_bell_flag}") == "1";
}
bool TmuxSession::AlternateScreen() {
  return Display("#{alternate_on}") == "1";
}

bool TmuxSession::WaitForText(std::string_view text, milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Looks before checking the time, so a zero timeout still gets one look. Text shown only
    // between two looks is missed.
    if (ScreenText().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

bool TmuxSession::WaitForTextGone(std::string_view text, milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Also true when the text has not appeared yet, so a test should first wait to see it.
    if (ScreenText().find(text) == std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

bool TmuxSession::WaitStable(milliseconds quiet, milliseconds timeout) {
  auto now = std::chrono::steady_clock::now();
  auto deadline = now + timeout;
  // The cursor is part of the comparison, so a move or a change of its visibility restarts the
  // quiet period even when no text changes.
  std::string last = ScreenWithAttributes() + Display("#{cursor_x},#{cursor_y},#{cursor_flag}");
  auto since = now;
  for (;;) {
    std::this_thread::sleep_for(milliseconds(20));
    now = std::chrono::steady_clock::now();
    std::string screen = ScreenWithAttributes() + Display("#{cursor_x},#{cursor_y},#{cursor_flag}");
    if (screen != last) {
      last = std::move(screen);
      since = now;
    } else if (now - since >= quiet) {
      // A program that has not begun to react also looks stable; wait for an expected text first
      // where that matters.
      return true;
    }
    if (now >= deadline) return false;
  }
}

void TmuxSession::Resize(int columns, int rows) {
  // Screen, Cells and AttrAt shape and check their results by these sizes, so they must change
  // along with the window.
  columns_ = columns;
  rows_ = rows;
  Tmux({"resize-window", "-t", "qbx:0", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// A file that does not exist reads as an empty text.
std::string TmuxSession::ReadScratch(const char* name) {
  std::ifstream in(scratch_ + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TmuxSession::Exited() {
  // The wrapper renames this file into place last, so once it exists the error output and both
  // terminal settings are complete.
  return fs::exists(scratch_ + "/exit");
}

std::optional<int> TmuxSession::ExitCode() {
  if (!Exited()) return std::nullopt;
  // This is the code as the shell reports it, so a program killed by a signal shows a value above
  // 128.
  return std::atoi(ReadScratch("exit").c_str());
}

bool TmuxSession::WaitForExit(milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!Exited()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

bool TmuxSession::TerminalRestored() {
  if (!Exited()) return false;
  std::string before = ReadScratch("stty.before");
  // An empty first record means stty failed at the start, and two empty records must not pass as
  // equal.
  return !before.empty() && before == ReadScratch("stty.after") && !AlternateScreen();
}

std::string TmuxSession::Stderr() {
  return ReadScratch("stderr");
}

}  // namespace platform::testing
