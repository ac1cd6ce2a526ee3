// The fixture of FIRMBOOK's end-to-end tests: a scratch suite made by
// qbxsetup as drive C: (as run.sh makes it, so its paths stay short), the
// user Anna (number 7), and the real program started in it under tmux the
// way the README tells, with the keys typed as a user types them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/scratch_directory.h"
#include "platform/testing/tmux_session.h"

namespace firmbook::testing {

using platform::testing::TmuxSession;

inline std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

inline std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FirmbookSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux cannot be run: scripts/deps.sh installs it";
    setenv("QBX_DRIVE_C", root_.c_str(), 1);
    ASSERT_EQ(Qbxsetup("init " + Quoted(suite_.string())), 0);
    ASSERT_EQ(Qbxsetup("user add Anna 7"), 0);
  }
  void TearDown() override { unsetenv("QBX_DRIVE_C"); }

  // qbxsetup with arguments in the suite directory (its parent before the
  // suite exists), as a station of kind 2; its exit code.
  int Qbxsetup(const std::string& arguments) const {
    const std::filesystem::path dir = std::filesystem::exists(suite_) ? suite_ : root_;
    const std::string line = "cd " + Quoted(dir.string()) + " && QBX_NETKIND=2 " +
                             Quoted(QBX_QBXSETUP_PATH) + " " + arguments + " >/dev/null";
    return WEXITSTATUS(std::system(line.c_str()));
  }

  // FIRMBOOK with args, started in the suite directory as Anna in network
  // kind netKind; more names the environment a test adds or takes away.
  TmuxSession Start(const std::string& args = "", const std::string& netKind = "2",
                    std::vector<std::pair<std::string, std::string>> more = {},
                    std::vector<std::string> unset = {}) const {
    const std::string script = "eval \"$(" + Quoted(QBX_QBXSETUP_PATH) + " env Anna)\" && exec " +
                               Quoted(QBX_FIRMBOOK_PATH) + " " + args;
    more.insert(more.begin(), {{"QBX_DRIVE_C", root_.string()}, {"QBX_NETKIND", netKind}});
    return TmuxSession({.command = {"sh", "-c", script},
                        .workingDirectory = suite_.string(),
                        .environment = std::move(more),
                        .unset = std::move(unset)});
  }

  static void AtMenu(TmuxSession& s) {
    ASSERT_TRUE(s.WaitForText(" Add  Update  Delete ")) << s.ScreenText();
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  }
  // Keys one at a time, each after the screen settled.
  static void Keys(TmuxSession& s, const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
      s.SendKeys({k});
      ASSERT_TRUE(s.WaitStable(std::chrono::milliseconds(150))) << s.ScreenText();
    }
  }
  static void Text(TmuxSession& s, const std::string& text) {
    s.SendText(text);
    ASSERT_TRUE(s.WaitStable(std::chrono::milliseconds(150))) << s.ScreenText();
  }
  // A Y/N answer: the answer stays shown for a moment before the screen goes on.
  static void Answer(TmuxSession& s, const std::string& key) {
    s.SendKeys({key});
    ASSERT_TRUE(s.WaitStable(std::chrono::milliseconds(400))) << s.ScreenText();
  }
  // Esc at the menu: the program ends with 0 and gives the terminal back.
  static void Leave(TmuxSession& s) {
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_TRUE(s.TerminalRestored());
  }

  std::filesystem::path Data() const { return suite_ / "DATA"; }

  platform::testing::ScratchDirectory scratch_{"firmbook-e2e"};
  std::filesystem::path root_ = scratch_.path();
  std::filesystem::path suite_ = root_ / "suite";
};

}  // namespace firmbook::testing
