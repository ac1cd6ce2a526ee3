// The fixture of HOMEBOOK's end-to-end tests: the real programs in a real
// terminal under tmux, in a suite made by qbxsetup whose drive C: is the
// test's scratch directory, with the keys a user types and the files they
// leave read back through the engine once they have ended.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "addressbook/phone_book.h"
#include "homebook/home_record.h"
#include "homebook/tests/expected_help.h"
#include "homebook/tests/stored_sets.h"
#include "platform/dos_file.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/tmux_session.h"

namespace homebook::testing {

using platform::testing::TmuxOptions;
using platform::testing::TmuxSession;

// The part of the menu bar both books have.
inline constexpr const char* kMenuBar = " Add  Update  Delete  Next  Prev  Find  ";

inline std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

inline std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A length-prefixed text of capacity n as the files hold it: the unused
// bytes zero.
inline std::string Text(const std::string& s, std::size_t n) {
  return static_cast<char>(s.size()) + s + std::string(n - s.size(), '\0');
}

inline std::string DosName(const std::filesystem::path& p) {
  return platform::DosNameOf(p.string());
}

inline HomeRecord AsHomeRecord(const std::string& bytes) {
  HomeRecord r;
  EXPECT_EQ(bytes.size(), sizeof r);
  std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
  return r;
}

inline book::PhoneRecord AsPhoneRecord(const std::string& bytes) {
  book::PhoneRecord p;
  EXPECT_EQ(bytes.size(), sizeof p);
  std::memcpy(&p, bytes.data(), std::min(bytes.size(), sizeof p));
  return p;
}

class HomebookE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux cannot be run: scripts/deps.sh installs it";
    ASSERT_EQ(
        std::system(("QBX_DRIVE_C=" + Quoted(root_.string()) + " " + Quoted(QBX_QBXSETUP_PATH) +
                     " init " + Quoted((root_ / "suite").string()))
                        .c_str()),
        0);
  }

  // A program of the suite started in the suite directory, drive C: being
  // the scratch directory, user number 7, in the default network kind
  // unless netKind names one.
  TmuxSession Start(const char* program, std::vector<std::string> args,
                    const std::string& netKind = "") {
    args.insert(args.begin(), program);
    TmuxOptions options{.command = args,
                        .workingDirectory = (root_ / "suite").string(),
                        .environment = {{"QBX_DRIVE_C", root_.string()}, {"QBXUSERNO", "7"}},
                        .unset = {"QBXUSER", "NO_COLOR", "QBX_NETKIND"}};
    if (!netKind.empty()) {
      options.environment.push_back({"QBX_NETKIND", netKind});
      options.unset.pop_back();
    }
    return TmuxSession(std::move(options));
  }
  TmuxSession Home(std::vector<std::string> args = {"/DC:\\HOME"},
                   const std::string& netKind = "") {
    return Start(QBX_HOMEBOOK_PATH, std::move(args), netKind);
  }

  // Waits until the menu bar is back and the program sits in its key wait.
  static void AtMenu(TmuxSession& s) {
    ASSERT_TRUE(s.WaitForText(kMenuBar)) << s.ScreenText();
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  }

  // The text of an entry field: window column 11, row 6 is field (1, 1).
  static std::string FieldOnScreen(TmuxSession& s, int column, int row, int length) {
    const std::string text = s.RowCp437(5 + row).substr(9 + column, length);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  static std::string FirstOnScreen(TmuxSession& s) { return FieldOnScreen(s, 15, 1, 25); }
  static std::string HomeNoOnScreen(TmuxSession& s) { return FieldOnScreen(s, 15, 9, 35); }

  // The record count: a blank and 5 columns from column 10 of row 3
  // (FIRMBOOK's from column 5 of row 2).
  static std::string CountOnScreen(TmuxSession& s, int column = 10, int row = 3) {
    return s.RowCp437(row).substr(column - 1, 14);
  }

  // The help box of an expected topic, its first line at (x, y).
  static void ExpectHelpBox(TmuxSession& s, int topic, int x, int y) {
    SCOPED_TRACE("help topic " + std::to_string(topic));
    const auto lines = ExpectedLines(Expected(topic));
    ASSERT_TRUE(s.WaitForText(" Press any key ")) << s.ScreenText();
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(s.RowCp437(y + static_cast<int>(i)).substr(x - 1, lines[i].size()), lines[i])
          << s.ScreenText();
  }

  // A key closes the box; a key typed at once after it would be taken for
  // the second byte of the closing key and dropped.
  static void CloseHelp(TmuxSession& s) {
    s.SendText(" ");
    ASSERT_TRUE(s.WaitForTextGone(" Press any key ")) << s.ScreenText();
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  }

  // Add: each record typed as its fields' texts (Tab between them), F2.
  static void Add(TmuxSession& s, const std::vector<std::vector<std::string>>& records,
                  int countColumn = 10, int countRow = 3) {
    s.SendKeys({"IC"});
    ASSERT_TRUE(s.WaitForText("F2-Accept")) << s.ScreenText();
    for (const auto& fields : records) {
      const std::string before = CountOnScreen(s, countColumn, countRow);
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) s.SendKeys({"Tab"});
        s.SendText(fields[i]);
      }
      s.SendKeys({"F2"});
      ASSERT_TRUE(s.WaitForTextGone(before)) << s.ScreenText();
      ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
    }
    s.SendKeys({"Escape"});
    AtMenu(s);
  }

  // A menu command by its hot letter; the screen settled afterwards.
  static void Command(TmuxSession& s, const char* letter) {
    s.SendText(letter);
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  }

  // Update on the record shown: field n cleared and typed anew (either
  // book's field numbers).
  static void UpdateField(TmuxSession& s, int n, const std::string& text) {
    s.SendText("u");
    ASSERT_TRUE(s.WaitForText("F2-Accept")) << s.ScreenText();
    for (int i = 1; i < n; ++i) s.SendKeys({"Tab"});
    s.SendKeys({"C-y"});
    s.SendText(text);
    s.SendKeys({"F2"});
    AtMenu(s);
  }
  static void UpdateHomeNo(TmuxSession& s, const std::string& number) {
    UpdateField(s, kHomeNo, number);
  }

  // Delete on the record shown, answered Y; then waits for after, which
  // the screen shows once the record is gone.
  static void DeleteShown(TmuxSession& s, const std::string& after) {
    s.SendText("d");
    ASSERT_TRUE(s.WaitForText("Are you sure you want to delete this record (Y/N) ?"))
        << s.ScreenText();
    s.SendText("y");
    ASSERT_TRUE(s.WaitForText(after)) << s.ScreenText();
    AtMenu(s);
  }

  static void Leave(TmuxSession& s) {
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_TRUE(s.TerminalRestored());
  }

  platform::testing::ScratchDirectory scratch_{"homebook-e2e"};
  std::filesystem::path root_ = scratch_.path();
};

}  // namespace homebook::testing
