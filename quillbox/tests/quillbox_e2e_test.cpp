// The real main menu in a real terminal under tmux, in suites made by
// qbxsetup. Its programs are stand-ins in the suite's program directory
// that write down their command line and the user they were given.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/scratch_directory.h"
#include "platform/testing/tmux_session.h"

namespace {

using platform::testing::ScratchDirectory;
using platform::testing::TmuxOptions;
using platform::testing::TmuxSession;
namespace fs = std::filesystem;

// Puts s in single quotes for the shell, so blanks in paths are harmless; s itself must not
// contain a single quote.
std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

// A file that does not exist reads as an empty string, so a test that needs to tell the two apart
// has to ask fs::exists.
std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The DOS form of a host path on drive C: (no drive is mapped here).
std::string Dos(const fs::path& host) {
  // The host path must be absolute: /tmp/x becomes C:\tmp\x.
  std::string s = "C:" + host.string();
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

// A slot of REM30.DAT: the mark (little-endian) and four length-prefixed
// texts of 8, 5, 4 and 47 characters.
std::string SlotBytes(const std::string& message, const std::string& date,
                      std::uint32_t mark = 0xFFFFFFFF) {
  std::string b;
  for (int i = 0; i < 4; ++i) b += static_cast<char>((mark >> (8 * i)) & 0xFF);
  // Writes the length byte, the text and zeros up to the capacity. The text must not be longer
  // than the capacity, or the unsigned subtraction wraps round to a huge count.
  auto put = [&](const std::string& text, std::size_t capacity) {
    b += static_cast<char>(text.size());
    b += text;
    b += std::string(capacity - text.size(), '\0');
  };
  put(date, 8);
  put("", 5);
  // The time stays empty. A slot with a message warns 2 days ahead, and one without a message is
  // an unused slot with no code either. The whole slot comes to 4 + 9 + 6 + 5 + 48 = 72 bytes.
  put(message.empty() ? "" : "0002", 4);
  put(message, 47);
  return b;
}

// Fills up with unused slots to the 20 of a whole file, 1440 bytes; fewer bytes would make the
// file a damaged one.
std::string TableBytes(const std::vector<std::string>& slots) {
  std::string b;
  for (const std::string& s : slots) b += s;
  for (std::size_t i = slots.size(); i < 20; ++i) b += SlotBytes("", "");
  return b;
}

// A test first calls MakeSuite, then writes any reminder file it needs, and then runs the menu
// with Start. It drives the menu through the session and finally reads started.txt or the data
// files on the host. The paths are built from scratch_, which therefore has to be declared before
// them.
class QuillboxE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux cannot be run: scripts/deps.sh installs it";
    fs::create_directory(programs_);
    // phonebook is left out here; the test of a program that cannot start writes its own.
    for (const char* p : {"firmbook", "homebook", "reminder", "alarm", "calendar"}) {
      StandIn(p, 0);
    }
  }

  // A stand-in program: appends its name, its arguments and the user it was
  // given to started.txt, then ends with exitCode.
  void StandIn(const std::string& name, int exitCode) {
    const fs::path p = programs_ / name;
    // The arguments stand in brackets, so a program started without any shows "[]". The line is
    // appended, which keeps the order in which the programs were started.
    std::ofstream(p) << "#!/bin/sh\n"
                     << "printf '%s\\n' \"" << name << " [$*] $QBXUSER $QBXUSERNO\" >> "
                     << Quoted(started_.string()) << "\nexit " << exitCode << "\n";
    // Without the execute permission the menu could not start the script. Calling StandIn again
    // for the same name replaces the script.
    fs::permissions(p, fs::perms::owner_all);
  }
  std::string Started() const { return FileBytes(started_); }

  // Returns the status of the shell command, 0 for success. Normal output is dropped, but error
  // messages still reach the test log.
  static int Setup(const std::string& arguments) {
    return std::system((Quoted(QBX_QBXSETUP_PATH) + " " + arguments + " >/dev/null").c_str());
  }
  // Gives the suite two users: Anna, number 7, with the password "open sesame", and Bob, number
  // 12, without one. Both are made even when signOn is false.
  void MakeSuite(bool signOn) {
    ASSERT_EQ(Setup("init " + Quoted(suite_.string()) + " --programs " +
                    Quoted(programs_.string()) + (signOn ? " --sign-on" : "")),
              0);
    ASSERT_EQ(Setup("user add Anna 7 --suite " + Quoted(suite_.string())), 0);
    ASSERT_EQ(Setup("user add Bob 12 --suite " + Quoted(suite_.string())), 0);
    ASSERT_EQ(std::system(("echo 'open sesame' | " + Quoted(QBX_QBXSETUP_PATH) +
                           " user passwd Anna --stdin --suite " + Quoted(suite_.string()))
                              .c_str()),
              0);
  }

  std::unique_ptr<TmuxSession> Start(std::vector<std::pair<std::string, std::string>> env = {},
                                     const std::string& date = "") {
    // A user set in the shell that runs the tests must not reach the menu, so both variables are
    // removed; a test that wants them passes them in env.
    TmuxOptions o{.workingDirectory = suite_.string(), .unset = {"QBXUSER", "QBXUSERNO"}};
    if (date.empty()) {
      o.command = {QBX_QUILLBOX_PATH};
    } else {
      // The sanitizer runtime does not come first once faketime is preloaded.
      env.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
      // The menu then takes the given day, from 10:00 on, as today. Tests whose reminders carry
      // dates need this, or their results would change with the calendar.
      o.command = {"faketime", date + " 10:00:00", QBX_QUILLBOX_PATH};
    }
    o.environment = std::move(env);
    return std::make_unique<TmuxSession>(o);
  }

  // Types the name and password into the sign-on window without looking at the outcome, which the
  // caller checks. An ASSERT that fails here ends this helper but not the test that called it.
  static void SignOn(TmuxSession& s, const std::string& name, const std::string& password) {
    ASSERT_TRUE(s.WaitForText("Password:")) << s.ScreenText();
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
    s.SendText(name);
    s.SendKeys({"Enter"});
    // An empty password is entered by the second Enter alone.
    if (!password.empty()) s.SendText(password);
    s.SendKeys({"Enter"});
  }
  // Waits for an entry of the main menu to appear and for the screen to come to rest, so that the
  // next key is not sent into a half-drawn screen.
  static void AtMenu(TmuxSession& s) {
    ASSERT_TRUE(s.WaitForText("Company Address Book")) << s.ScreenText();
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  }
  // Escape at the main menu must end the program with exit code 0 and give the terminal back as it
  // was.
  static void Leave(TmuxSession& s) {
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_TRUE(s.TerminalRestored());
  }

  // The directory is USER and the user number in three digits, so the default is Anna's, number 7.
  fs::path ReminderFile(const char* user = "USER007") const {
    return suite_ / "DATA" / user / "REM30.DAT";
  }
  void WriteReminders(const std::string& bytes) const {
    // The menu may not have run yet when a test writes the file, so the user's directory is made
    // here.
    fs::create_directories(ReminderFile().parent_path());
    std::ofstream(ReminderFile(), std::ios::binary) << bytes;
  }

  ScratchDirectory scratch_{"quillbox-e2e"};
  fs::path suite_ = scratch_.path() / "suite";
  fs::path programs_ = scratch_.path() / "progs";
  fs::path started_ = scratch_.path() / "started.txt";
};

TEST_F(QuillboxE2E, SignOnWithAndWithoutAPassword) {
  MakeSuite(true);
  const std::string users = FileBytes(suite_ / "DATA" / "USER31.DAT");
  // Two users at 533 bytes a record; a change of the record's size shows up here first.
  ASSERT_EQ(users.size(), 2 * 533u);
  EXPECT_EQ(users.find("open sesame"), std::string::npos) << "never in clear";
  EXPECT_EQ(users.substr(36, 3), "$y$") << "the hash after the user number";

  {
    auto s = Start();
    // The last letter is missing, so the first attempt fails; the second in the same window must
    // still succeed.
    SignOn(*s, "Anna", "open sesam");
    ASSERT_TRUE(s->WaitForText("User Id did not verify")) << s->ScreenText();
    SignOn(*s, "Anna", "open sesame");
    AtMenu(*s);
    EXPECT_TRUE(s->WaitForText("Signed on: Anna (USER007)")) << s->ScreenText();
    EXPECT_TRUE(s->WaitForText("Sign Off")) << s->ScreenText();
    Leave(*s);
  }
  // The first session ended with its block, so this one starts afresh. Bob has no password, and
  // his name alone signs him on.
  auto s = Start();
  SignOn(*s, "Bob", "");
  AtMenu(*s);
  EXPECT_TRUE(s->WaitForText("Signed on: Bob (USER012)")) << s->ScreenText();
  Leave(*s);
}

// Covers three different reasons to fail: a missing password, a name in the wrong case with the
// right password, and a name that is not in the file.
TEST_F(QuillboxE2E, ThreeFailuresEndWithExitCodeOneAndNoLogLine) {
  MakeSuite(true);
  auto s = Start();
  SignOn(*s, "Anna", "");
  ASSERT_TRUE(s->WaitForText("User Id did not verify")) << s->ScreenText();
  SignOn(*s, "anna", "open sesame");
  SignOn(*s, "Nobody", "");
  ASSERT_TRUE(s->WaitForExit(std::chrono::milliseconds(15000))) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 1);
  EXPECT_TRUE(s->TerminalRestored());
  // A refused sign-on is an ordinary end of the program, not an error to be logged.
  EXPECT_FALSE(fs::exists(suite_ / "QBXERROR.ERR"));
}

// Without sign-on the user is the environment's; each entry starts its
// program with that user, the address books with /D and the data
// directory, and the menu comes back.
TEST_F(QuillboxE2E, EachEntryStartsItsProgramWithTheUserAndTheBooksWithD) {
  MakeSuite(false);
  auto s = Start({{"QBXUSER", "Carl"}, {"QBXUSERNO", "9"}});
  AtMenu(*s);
  EXPECT_EQ(s->ScreenText().find("Sign On"), std::string::npos) << "no sign-on window";
  EXPECT_TRUE(s->WaitForText("User: Carl (USER009)")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForText("Leave")) << s->ScreenText();
  const std::string data = Dos(suite_ / "DATA");
  struct Entry {
    const char* hotKey;
    std::string line;
  } entries[] = {
      {"c", "firmbook [/D" + data + "] Carl 9\n"},
      {"P", "homebook [/D" + data + "] Carl 9\n"},
      {"r", "reminder [] Carl 9\n"},
      {"s", "alarm [] Carl 9\n"},
      {"a", "calendar [] Carl 9\n"},
  };
  std::string expected;
  for (const Entry& e : entries) {
    s->SendText(e.hotKey);
    // started.txt grows with each program, so it is compared with all the lines so far; a program
    // started twice or out of turn would show as well.
    expected += e.line;
    AtMenu(*s);
    EXPECT_EQ(Started(), expected) << e.hotKey;
  }
  Leave(*s);
}

TEST_F(QuillboxE2E, AFatalChildIsReportedAndOneThatCannotStartGivesItsDosError) {
  MakeSuite(false);
  StandIn("calendar", 1);
  // The file has execute permission, but its content is neither a binary nor a script that begins
  // with #!, so the attempt to run it fails in the system and no child program reports anything.
  std::ofstream(programs_ / "phonebook") << "not a program\n";
  fs::permissions(programs_ / "phonebook", fs::perms::owner_all);
  auto s = Start();
  AtMenu(*s);
  s->SendText("a");
  ASSERT_TRUE(s->WaitForText("Calendar ended with an error - see QBXERROR.ERR")) << s->ScreenText();
  AtMenu(*s);
  s->SendText("h");
  std::string shown = Dos(programs_ / "phonebook");
  // The message shows the DOS path in capitals, so the expected text is converted too. The cast
  // matters because toupper must not be given a negative char value.
  for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(s->WaitForText(shown + ": Access denied - Press any key")) << s->ScreenText();
  s->SendText("x");
  AtMenu(*s);
  Leave(*s);
}

// Around 15 June 2030: the active ones listed in file order; Del removes
// one for good (its Mark), F3 brings the removed ones back.
TEST_F(QuillboxE2E, DueRemindersDelAndF3KeepOnlyTheMark) {
  MakeSuite(true);
  // With 15 June as today and a warning of 2 days, the undated one, today's and the one of 17 June
  // are active. 14 June is past, and 18 June is 3 days away.
  const std::string before =
      TableBytes({SlotBytes("No date at all", ""), SlotBytes("Past", "14/06/30"),
                  SlotBytes("Today", "15/06/30"), SlotBytes("In two days", "17/06/30"),
                  SlotBytes("In three days", "18/06/30")});
  WriteReminders(before);
  auto signOn = [&] {
    auto s = Start({}, "2030-06-15");
    SignOn(*s, "Anna", "open sesame");
    return s;
  };
  {
    auto s = signOn();
    ASSERT_TRUE(s->WaitForText("Active Reminders")) << s->ScreenText();
    ASSERT_TRUE(s->WaitStable());
    const std::string screen = s->ScreenText();
    EXPECT_NE(screen.find("No date at all"), std::string::npos) << screen;
    EXPECT_NE(screen.find("In two days"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Past"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("In three days"), std::string::npos) << screen;
    // The list shows "No date at all" first, so one step down reaches "Today". DC is the name tmux
    // gives the Delete key.
    s->SendKeys({"Down", "DC"});
    ASSERT_TRUE(s->WaitForTextGone("Today")) << s->ScreenText();
    s->SendKeys({"Enter"});
    AtMenu(*s);
    Leave(*s);
  }
  std::string removed = before;
  const std::string mark = SlotBytes("", "", 20300615).substr(0, 4);  // the day of removal
  // "Today" is the third slot, so its mark lies at byte 2 * 72 = 144. The rest of the expected
  // file is the original, byte for byte.
  removed.replace(2 * 72, 4, mark);
  EXPECT_EQ(FileBytes(ReminderFile()), removed) << "only the Mark of the removed one changed";
  {
    auto s = signOn();
    ASSERT_TRUE(s->WaitForText("Active Reminders")) << s->ScreenText();
    ASSERT_TRUE(s->WaitStable());
    EXPECT_EQ(s->ScreenText().find("Today"), std::string::npos) << "still removed";
    s->SendKeys({"F3"});
    ASSERT_TRUE(s->WaitForText("Today")) << s->ScreenText();
    s->SendKeys({"Enter"});
    AtMenu(*s);
    Leave(*s);
  }
  // Bringing the reminder back restores its mark to FFFFFFFFh, so the file equals the one first
  // written.
  EXPECT_EQ(FileBytes(ReminderFile()), before);
}

// The reminder program writes FFFFFFFFh into a reminder it changes, which
// brings a removed one back at the next sign-on.
TEST_F(QuillboxE2E, ARemovedReminderComesBackOnceTheReminderProgramChangesIt) {
  MakeSuite(true);
  // The reminder has no date and would be active on any day, so the mark alone hides it and the
  // real clock will do.
  WriteReminders(TableBytes({SlotBytes("Water the plants", "", 20300101)}));
  {
    auto s = Start();
    SignOn(*s, "Anna", "open sesame");
    AtMenu(*s);
    EXPECT_EQ(s->ScreenText().find("Active Reminders"), std::string::npos) << s->ScreenText();
    Leave(*s);
  }
  {
    TmuxSession r({.command = {QBX_REMINDER_PATH},
                   .workingDirectory = suite_.string(),
                   .environment = {{"QBXUSER", "Anna"}, {"QBXUSERNO", "7"}}});
    ASSERT_TRUE(r.WaitForText(" Add  Update  Delete ")) << r.ScreenText();
    ASSERT_TRUE(r.WaitStable());
    r.SendText("u");
    ASSERT_TRUE(r.WaitForText("Enter in your reminder message")) << r.ScreenText();
    // F2 accepts the entry without a change. The program still builds the slot anew from the
    // fields, and a newly built slot carries no removal mark.
    r.SendKeys({"F2"});
    ASSERT_TRUE(r.WaitForText(" Add  Update  Delete ")) << r.ScreenText();
    ASSERT_TRUE(r.WaitStable());
    r.SendKeys({"Escape"});
    // The program has to be finished before the menu starts again and reads the file.
    ASSERT_TRUE(r.WaitForExit()) << r.ScreenText();
  }
  auto s = Start();
  SignOn(*s, "Anna", "open sesame");
  ASSERT_TRUE(s->WaitForText("Water the plants")) << s->ScreenText();
  s->SendKeys({"Enter"});
  AtMenu(*s);
  Leave(*s);
}

TEST_F(QuillboxE2E, ADamagedReminderFileShowsNothingAndIsLeftAlone) {
  MakeSuite(false);
  // 700 bytes are less than half a file, yet the first slot is complete and has no date. It would
  // be listed if the menu used the readable part instead of refusing the whole file.
  const std::string damaged = TableBytes({SlotBytes("Shown never", "")}).substr(0, 700);
  WriteReminders(damaged);
  // Nobody signs on in this suite; the number 7 from the environment leads the menu to the
  // directory with the damaged file.
  auto s = Start({{"QBXUSERNO", "7"}});
  AtMenu(*s);
  EXPECT_EQ(s->ScreenText().find("Active Reminders"), std::string::npos) << s->ScreenText();
  Leave(*s);
  EXPECT_EQ(FileBytes(ReminderFile()), damaged);
}

}  // namespace
