// The real reminder program in a real terminal under tmux, in a suite made
// by qbxsetup with users signing on, started the way the README tells.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/tests/error_log_line.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/tmux_session.h"

namespace {

using platform::testing::ScratchDirectory;
using platform::testing::TmuxSession;
namespace fs = std::filesystem;

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// REM30.DAT as this test reads it: 20 slots of 72 bytes, each a 32-bit mark
// (little-endian) and four length-prefixed texts of 8, 5, 4 and 47
// characters at offsets 4, 13, 19 and 24.
struct StoredSlot {
  std::uint32_t mark;
  std::string date, time, code, message;
};

std::vector<StoredSlot> ReadReminderFile(const std::string& bytes) {
  std::vector<StoredSlot> slots;
  auto text = [&](std::size_t at, std::size_t capacity) {
    const std::size_t length = static_cast<unsigned char>(bytes[at]);
    return bytes.substr(at + 1, std::min(length, capacity));
  };
  for (std::size_t s = 0; s + 72 <= bytes.size(); s += 72) {
    std::uint32_t mark = 0;
    for (int i = 3; i >= 0; --i) mark = (mark << 8) | static_cast<unsigned char>(bytes[s + i]);
    slots.push_back({mark, text(s + 4, 8), text(s + 13, 5), text(s + 19, 4), text(s + 24, 47)});
  }
  return slots;
}

// The 72 bytes of a slot as the program writes one: all bits of the mark
// set, each text's unused bytes zero.
std::string SlotBytes(const std::string& message, const std::string& date, const std::string& time,
                      const std::string& code) {
  std::string b = "\xFF\xFF\xFF\xFF";
  auto put = [&](const std::string& text, std::size_t capacity) {
    b += static_cast<char>(text.size());
    b += text;
    b += std::string(capacity - text.size(), '\0');
  };
  put(date, 8);
  put(time, 5);
  put(code, 4);
  put(message, 47);
  return b;
}

class ReminderE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux cannot be run: scripts/deps.sh installs it";
    suite_ = root_ / "suite";
    ASSERT_EQ(Setup("init " + Quoted(suite_.string()) + " --sign-on"), 0);
    ASSERT_EQ(Setup("user add Anna 7 --suite " + Quoted(suite_.string())), 0);
  }
  static int Setup(const std::string& arguments) {
    return std::system((Quoted(QBX_QBXSETUP_PATH) + " " + arguments).c_str());
  }

  // The reminder program started in the suite directory with the user's
  // environment from qbxsetup env, as a user would start it.
  // With a shell prefix such as a file-size limit.
  TmuxSession Start(const std::string& prefix = "") {
    const std::string script = prefix + "eval \"$(" + Quoted(QBX_QBXSETUP_PATH) + " env Anna" +
                               ")\" && exec " + Quoted(QBX_REMINDER_PATH);
    return TmuxSession({.command = {"sh", "-c", script},
                        .workingDirectory = suite_.string(),
                        .unset = {"QBXUSER", "QBXUSERNO"}});
  }

  // Waits until the menu bar is back and the program sits in its key wait.
  static void AtMenu(TmuxSession& s) {
    ASSERT_TRUE(s.WaitForText(" Add  Update  Delete ")) << s.ScreenText();
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  }

  static void Add(TmuxSession& s, const std::string& message, const std::string& date) {
    s.SendKeys({"IC"});
    ASSERT_TRUE(s.WaitForText("Enter in your reminder message")) << s.ScreenText();
    s.SendText(message);
    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitForText("Date Format")) << s.ScreenText();
    s.SendText(date);
    s.SendKeys({"F2"});
    AtMenu(s);
  }

  // The list's message column, rows 4 on, up to the first empty line.
  static std::vector<std::string> Listed(TmuxSession& s) {
    std::vector<std::string> messages;
    for (int row = 4; row <= 23; ++row) {
      const std::string line = s.RowCp437(row).substr(27, 47);
      const std::string message = line.substr(0, line.find_last_not_of(' ') + 1);
      if (message.empty()) break;
      messages.push_back(message);
    }
    return messages;
  }

  fs::path ReminderFile() const { return suite_ / "DATA" / "USER007" / "REM30.DAT"; }

  ScratchDirectory scratch_{"reminder-e2e"};
  fs::path root_ = scratch_.path();
  fs::path suite_;
};

// dd/03/yy of next year, so that the dates are never in the past.
std::string NextYear(int day) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16];
  (void)std::snprintf(date, sizeof date, "%02d/03/%02d", day, (local.tm_year + 1900 + 1) % 100);
  return date;
}

TEST_F(ReminderE2E, AddUpdateDeleteAndLeaveWritesTheFileExactly) {
  TmuxSession s = Start();
  ASSERT_TRUE(s.WaitForText("[Reminders]")) << s.ScreenText();
  AtMenu(s);

  Add(s, "Fifth", NextYear(5));
  Add(s, "First", NextYear(1));
  Add(s, "Third", NextYear(3));
  EXPECT_EQ(Listed(s), (std::vector<std::string>{"First", "Third", "Fifth"}));
  EXPECT_EQ(s.RowCp437(4).substr(3, 17), " 0999  " + NextYear(1) + "  ");

  // Third moves behind Fifth.
  s.SendKeys({"Down"});
  ASSERT_TRUE(s.WaitStable());
  s.SendText("u");
  ASSERT_TRUE(s.WaitForText("Enter in your reminder message")) << s.ScreenText();
  s.SendKeys({"Tab"});
  ASSERT_TRUE(s.WaitForText("Date Format")) << s.ScreenText();
  s.SendKeys({"C-y"});
  s.SendText(NextYear(7));
  s.SendKeys({"F2"});
  AtMenu(s);
  EXPECT_EQ(Listed(s), (std::vector<std::string>{"First", "Fifth", "Third"}));

  // The cursor stayed on line 2, now Fifth.
  s.SendKeys({"DC"});
  ASSERT_TRUE(s.WaitForText("Are you sure you want to delete this reminder (Y/N) ?"))
      << s.ScreenText();
  s.SendText("y");
  ASSERT_TRUE(s.WaitForTextGone("Fifth")) << s.ScreenText();
  AtMenu(s);
  EXPECT_EQ(Listed(s), (std::vector<std::string>{"First", "Third"}));

  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(s.TerminalRestored());

  const std::string bytes = FileBytes(ReminderFile());
  std::string expected =
      SlotBytes("First", NextYear(1), "", "0999") + SlotBytes("Third", NextYear(7), "", "0999");
  for (int i = 3; i <= 20; ++i) expected += SlotBytes("", "", "", "");
  ASSERT_EQ(bytes.size(), 1440u);
  EXPECT_EQ(bytes, expected);
  const std::vector<StoredSlot> slots = ReadReminderFile(bytes);
  EXPECT_EQ(slots[1].message, "Third");
  EXPECT_EQ(slots[1].date, NextYear(7));
  EXPECT_EQ(slots[19].mark, 0xFFFFFFFFu);
}

TEST_F(ReminderE2E, AShortFileEndsTheProgramThroughTheErrorLog) {
  const std::string shortFile(1000, 'x');
  std::ofstream(ReminderFile(), std::ios::binary) << shortFile;
  TmuxSession s = Start();
  ASSERT_TRUE(s.WaitForText("100: Fatal QBX Error")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 1);
  EXPECT_TRUE(s.TerminalRestored());
  EXPECT_EQ(FileBytes(ReminderFile()), shortFile) << "the file is not overwritten";
  EXPECT_TRUE(common::testing::IsErrorLogLine(FileBytes(suite_ / "QBXERROR.ERR"), 100, "Reminder"));
}

// Keys typed while the terminal is too small answer nothing: the delete
// question was never seen, so Del and Y delete nothing.
TEST_F(ReminderE2E, KeysTypedWhileTheTerminalIsTooSmallAreDropped) {
  TmuxSession s = Start();
  AtMenu(s);
  Add(s, "Stays", NextYear(1));
  Add(s, "Also stays", NextYear(2));
  const std::vector<std::string> before = Listed(s);
  ASSERT_EQ(before, (std::vector<std::string>{"Stays", "Also stays"}));

  s.Resize(70, 20);
  ASSERT_TRUE(s.WaitForText("Please enlarge the terminal")) << s.ScreenText();
  s.SendKeys({"DC"});
  s.SendText("y");
  s.SendKeys({"F1"});
  ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  s.Resize(80, 25);
  AtMenu(s);
  EXPECT_EQ(s.ScreenText().find("Are you sure"), std::string::npos) << s.ScreenText();
  EXPECT_EQ(s.ScreenText().find("The REMINDER utility"), std::string::npos) << "no help box";
  EXPECT_EQ(Listed(s), before);

  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(ReadReminderFile(FileBytes(ReminderFile()))[1].message, "Also stays");
}

// A disk that fills during the save (here a file-size limit of 1024 bytes,
// less than the 1440 of the file): the message says so, the program ends
// with 101, and the reminders of earlier runs are all still there.
TEST_F(ReminderE2E, AFullDiskKeepsTheOldFileAndSaysSo) {
  std::string old = SlotBytes("Kept", NextYear(2), "", "0999");
  for (int i = 2; i <= 20; ++i) old += SlotBytes("", "", "", "");
  fs::create_directories(ReminderFile().parent_path());
  std::ofstream(ReminderFile(), std::ios::binary) << old;

  TmuxSession s = Start("ulimit -f 1 && trap '' XFSZ && ");
  AtMenu(s);
  Add(s, "Lost", NextYear(4));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText("The reminders could not be saved (the disk is full)"))
      << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("101: Fatal QBX Error")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 1);
  EXPECT_TRUE(s.TerminalRestored());
  EXPECT_EQ(FileBytes(ReminderFile()), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(ReminderFile().parent_path()), {}), 1)
      << "no temporary file is left";
  EXPECT_TRUE(common::testing::IsErrorLogLine(FileBytes(suite_ / "QBXERROR.ERR"), 101, "Reminder"));
}

TEST_F(ReminderE2E, ANameThatDoesNotVerifyIsTurnedAway) {
  TmuxSession s({.command = {QBX_REMINDER_PATH},
                 .workingDirectory = suite_.string(),
                 .environment = {{"QBXUSER", "anna"}, {"QBXUSERNO", "7"}}});
  ASSERT_TRUE(s.WaitForText("User Id did not verify")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(s.TerminalRestored());
  EXPECT_FALSE(fs::exists(ReminderFile())) << "nothing is written";
}

}  // namespace
