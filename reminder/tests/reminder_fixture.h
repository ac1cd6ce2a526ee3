// The fixture of the reminder program's in-process tests: the screen fixture
// of the common library on a console that records what the program showed,
// a scratch suite directory made current (GEN30.DAT, QBXERROR.ERR) with a
// data directory DATA under it, and the user in the environment.
#pragma once

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/key_codes.h"
#include "common/reminder_record.h"
#include "common/settings.h"
#include "common/tests/recording_console.h"
#include "common/tests/screen_fixture.h"
#include "common/text_utils.h"
#include "common/user_check.h"
#include "common/user_file.h"
#include "common/user_number.h"
#include "platform/dos_file.h"
#include "reminder/run_reminder.h"

namespace reminder::testing {

using common::testing::DistinctColours;

constexpr std::uint8_t kListAttr = 0x17;       // [1] on [0]
constexpr std::uint8_t kHighlightAttr = 0x30;  // [4] on [5]
constexpr std::uint8_t kFrameAttr = 0x1B;      // [3] on [0]
constexpr std::uint8_t kEditAttr = 0x4F;       // [30] on [31]
constexpr std::uint8_t kLabelAttr = 0x30;      // [25] on [24]

class ReminderTest : public common::testing::RecordingScreenTest {
 protected:
  void SetUp() override {
    RecordingScreenTest::SetUp();
    std::filesystem::create_directory(scratch.path() / "DATA");
    dataPath = platform::DosNameOf((scratch.path() / "DATA").string());
    ASSERT_LE(dataPath.size(), 40u) << "DataPath must fit GEN30.DAT";
    WriteSettings(false);
    unsetenv(common::kUserNameVariable);
    setenv(common::kUserNumberVariable, "7", 1);
  }
  void TearDown() override {
    unsetenv(common::kUserNameVariable);
    unsetenv(common::kUserNumberVariable);
    RecordingScreenTest::TearDown();
  }

  void WriteSettings(bool usersSignOn) {
    common::SettingsRecord s{};
    s.DataPath = dataPath;
    s.ProgramPath = dataPath;
    s.Colours = DistinctColours();
    s.UserSignOn = usersSignOn ? 1 : 0;
    s.ColourDisplay = 1;
    std::ofstream(scratch.path() / "GEN30.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(&s), sizeof s);
  }

  int Run() {
    return RunProgram([] { RunReminder({}); });
  }
  // Ins, then the four fields each ended with Enter (the last one accepts).
  void Add(std::string_view message, std::string_view date, std::string_view time,
           std::string_view code) {
    Press(common::kKeyIns);
    for (std::string_view field : {message, date, time, code}) {
      Type(field);
      Press(common::kKeyEnter);
    }
  }

  std::filesystem::path UserDirectory() const { return scratch.path() / "DATA" / "USER007"; }
  std::filesystem::path ReminderFile() const { return UserDirectory() / "REM30.DAT"; }

  // REM30.DAT as bytes; "" when it is missing.
  std::string FileBytes(const std::filesystem::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The stored table, read as the main menu reads it.
  common::ReminderTable Stored() const {
    const std::string bytes = FileBytes(ReminderFile());
    EXPECT_EQ(bytes.size(), sizeof(common::ReminderTable));
    common::ReminderTable table{};
    std::memcpy(&table, bytes.data(), std::min(bytes.size(), sizeof table));
    return table;
  }
  void Store(const common::ReminderTable& table) {
    std::filesystem::create_directories(UserDirectory());
    std::ofstream(ReminderFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(&table), sizeof table);
  }
  // A table of the given slots in use, the rest cleared.
  static common::ReminderTable TableOf(const std::vector<common::ReminderSlot>& slots) {
    common::ReminderTable table;
    table.fill(common::ClearedSlot());
    for (std::size_t i = 0; i < slots.size(); ++i) table[i] = slots[i];
    return table;
  }
  // The messages of the slots in use, in slot order.
  static std::vector<std::string> Messages(const common::ReminderTable& table) {
    std::vector<std::string> names;
    for (const common::ReminderSlot& s : table) {
      if (s.Message.empty()) break;
      names.push_back(s.Message.str());
    }
    return names;
  }

  common::testing::ScratchDirectory scratch;
  std::string dataPath;
};

}  // namespace reminder::testing
