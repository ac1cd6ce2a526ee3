// End-to-end test harness: runs one program in a real terminal, a detached
// tmux session of exactly 80 x 25 on a server of its own, and lets a test
// type keys, read the screen and see how the program ended.
//
// The program runs under a small shell wrapper that records the terminal's
// settings before and after it and its exit code, then keeps the pane open,
// so the screen the program leaves behind can still be read. The pane's TERM
// is always kTerm, the locale C.UTF-8 unless the caller sets one.
//
//   TmuxSession s({.command = {QBX_CALENDAR_PATH}, .workingDirectory = dir});
//   ASSERT_TRUE(s.WaitForText("Press F1 for commands"));
//   s.SendKeys({"F2"});
//   ...
//   s.SendKeys({"Escape"});
//   ASSERT_TRUE(s.WaitForExit());
//   EXPECT_EQ(s.ExitCode(), 0);
//   EXPECT_TRUE(s.TerminalRestored());
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/testing/scratch_directory.h"

namespace platform::testing {

using std::chrono::milliseconds;

// The terminal type every session's pane announces.
inline constexpr const char* kTerm = "tmux-256color";

struct TmuxOptions {
  // The program and its arguments (the first is searched on the PATH).
  std::vector<std::string> command = {};
  // Where the program starts; empty for a scratch directory of the session's own.
  std::string workingDirectory = {};
  // Set for the program on top of the test's environment (later ones win).
  std::vector<std::pair<std::string, std::string>> environment = {};
  // Removed from the program's environment (NO_COLOR, QBXUSER...).
  std::vector<std::string> unset = {};
  int columns = 80;
  int rows = 25;
};

// One cell of the screen as the terminal shows it. Colours are terminal
// colour numbers (0-255), -1 for the terminal's default.
struct TerminalCell {
  std::string glyph;  // UTF-8, " " for an empty cell
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

class TmuxSession {
 public:
  // True when tmux can be run here; an end-to-end test fails without it,
  // since the suite's install step puts it there.
  static bool Available();

  // Starts the program. Throws std::runtime_error when tmux cannot start
  // the session.
  explicit TmuxSession(TmuxOptions options);
  // Kills the session's server and removes its scratch files, whatever
  // state the program is in.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux name ("F1", "S-F3", "C-Left", "M-x", "Escape", "Enter",
  // "BSpace", "Tab", "IC", "DC", "PPage", "NPage", "Home", "End", "Up", "C-a"),
  // one tmux key each, in order.
  void SendKeys(const std::vector<std::string>& keys);
  // Text typed as it stands (UTF-8), no key names.
  void SendText(std::string_view text);
  // Bytes written to the program's terminal exactly as given, for sequences
  // tmux would not produce itself (other terminals' key forms).
  void SendBytes(std::string_view bytes);

  // The visible screen, one UTF-8 line per row without trailing blanks.
  std::vector<std::string> Screen();
  // Row r (from 1) of Screen(); empty past the last row.
  std::string Row(int row);
  // The screen as one text, rows joined with "\n" (for failure messages).
  std::string ScreenText();
  // The visible screen with the terminal's SGR escape sequences (capture-pane
  // -e), for tests that want the raw form.
  std::string ScreenWithAttributes();
  // Every cell of the screen with its colours, rows then columns (from 0).
  std::vector<std::vector<TerminalCell>> Cells();
  // The attribute byte cell (column, row), from 1, was drawn with, read back
  // from its colours: BIOS colour numbers (BIOS 1 is blue, 4 red), bit 7 for
  // blink; the terminal's default colours count as grey on black, reverse
  // video as swapped colours, bold on a dark colour as its bright form.
  std::uint8_t AttrAt(int column, int row);
  static std::uint8_t BiosAttribute(const TerminalCell& cell);
  // Row r (from 1) turned back into code page 437: exactly `columns` bytes,
  // comparable with what the program wrote into text memory.
  std::string RowCp437(int row);

  // Hardware cursor in screen coordinates from 1, and whether it is shown.
  int CursorColumn();
  int CursorRow();
  bool CursorVisible();
  // True once the program has rung the terminal's bell.
  bool BellRang();
  // True while the program shows the terminal's alternate screen.
  bool AlternateScreen();

  // Waits until text appears anywhere on the screen; false on timeout.
  bool WaitForText(std::string_view text, milliseconds timeout = milliseconds(10000));
  // Waits until text is gone from the screen; false on timeout.
  bool WaitForTextGone(std::string_view text, milliseconds timeout = milliseconds(10000));
  // Waits until the screen has not changed for `quiet`; false on timeout.
  bool WaitStable(milliseconds quiet = milliseconds(300),
                  milliseconds timeout = milliseconds(10000));

  // Resizes the terminal window.
  void Resize(int columns, int rows);

  // Whether the program has ended, and its exit code once it has (128 + n
  // after signal n).
  bool Exited();
  std::optional<int> ExitCode();
  bool WaitForExit(milliseconds timeout = milliseconds(10000));
  // After the program ended: the terminal's line settings are what they
  // were before it started and the alternate screen is off.
  bool TerminalRestored();

  // What the program wrote to standard error (its stderr is kept in a file,
  // not shown on the screen).
  std::string Stderr();

  // Runs tmux on this session's server; the output, or std::nullopt when
  // tmux fails. For what the methods above do not cover.
  std::optional<std::string> Tmux(const std::vector<std::string>& args);

 private:
  std::string Target() const;
  std::string Display(const std::string& format);
  std::string ReadScratch(const char* name);

  std::string socket_;
  ScratchDirectory scratchDirectory_{"qbx-tmux"};
  std::string scratch_ = scratchDirectory_.string();
  int columns_;
  int rows_;
};

}  // namespace platform::testing
