// The real FIRMBOOK under tmux with a book of a few hundred records: Find
// both ways, label and export files read back, an import through the
// Transfer menu, and qbxsetup import into the book while FIRMBOOK has it
// open in network kind 2, the engine's checker run on the book afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "firmbook/tests/firmbook_session.h"
#include "isam/database.h"
#include "isam/index_check.h"
#include "platform/dos_file.h"
#include "platform/testing/tmux_session.h"

namespace {

using platform::testing::TmuxSession;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr int kDemoLines = 320;

std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

class FindTransferE2E : public firmbook::testing::FirmbookSession {
 protected:
  void SetUp() override {
    FirmbookSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::copy_file(QBX_DEMO_CONTACTS, suite_ / "demo.csv");
  }

  // The text of the entry screen's field at window column and row.
  static std::string Field(TmuxSession& s, int column, int row, int length) {
    const std::string text = s.RowCp437(4 + row).substr(4 + column, length);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // A label or export file of every record: its name, F2, N, the count.
  static void WriteAll(TmuxSession& s, const std::string& command, const std::string& name) {
    Keys(s, {"T", command});
    Text(s, name);
    Keys(s, {"Enter", "F2"});
    s.SendKeys({"N"});
    ASSERT_TRUE(s.WaitForText("records exported to " + name + ".ACD - Press any key"))
        << s.ScreenText();
    Keys(s, {"Enter", "Escape"});
    AtMenu(s);
  }
};

TEST_F(FindTransferE2E, ImportWhileABookIsOpenInKind2ThenFindAndWriteFiles) {
  TmuxSession s = Start();
  AtMenu(s);
  ASSERT_EQ(Qbxsetup("import demo.csv"), 0);
  // This station adds one of its own after the import.
  Keys(s, {"IC"});
  Text(s, "Ida");
  Keys(s, {"Enter"});
  Text(s, "Quill");
  Keys(s, {"Enter", "Enter", "Enter"});
  Text(s, "Zzyzx Works");
  Keys(s, {"F2", "Escape"});
  AtMenu(s);
  EXPECT_NE(s.Row(2).find(std::to_string(kDemoLines + 1) + " records"), std::string::npos)
      << s.ScreenText();

  // Key 2: a surname of the demo file.
  Keys(s, {"F", "Enter"});
  Text(s, "thornshaw");
  s.SendKeys({"F2"});
  ASSERT_TRUE(s.WaitForText("Is this the record you want (Y/N) ?")) << s.ScreenText();
  EXPECT_EQ(Field(s, 13, 2, 20), "Thornshaw");
  s.SendKeys({"Y"});
  AtMenu(s);
  // First name and company: the sequential search.
  Keys(s, {"F"});
  Text(s, "loveday");
  Keys(s, {"Enter", "Enter", "Enter", "Enter"});
  Text(s, "orchardside");
  s.SendKeys({"F2"});
  ASSERT_TRUE(s.WaitForText("Is this the record you want (Y/N) ?")) << s.ScreenText();
  EXPECT_EQ(Field(s, 13, 1, 20), "Loveday");
  EXPECT_EQ(Field(s, 13, 4, 40).substr(0, 11), "Orchardside");
  s.SendKeys({"Y"});
  AtMenu(s);

  WriteAll(s, "E", "ALL");
  WriteAll(s, "C", "LAB");
  Keys(s, {"Escape"});
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(s.TerminalRestored());

  const std::vector<std::string> exported = Lines(Data() / "ALL.ACD");
  ASSERT_EQ(exported.size(), static_cast<std::size_t>(kDemoLines + 1));
  EXPECT_EQ(exported[0],
            "\"\",\"Elowen\",\"Ashwood\",\"Emberline Ropeworks & Co\",\"83 Kiln Street\",\"The "
            "Old Granary\",\"Ashmoor\",\"Northwold\",\"LW18 9WL\"");
  const std::vector<std::string> labels = Lines(Data() / "LAB.ACD");
  ASSERT_EQ(labels.size(), static_cast<std::size_t>(kDemoLines + 1));
  EXPECT_EQ(labels.back(), "\"Ida Quill \",\"\",\"Zzyzx Works\",\"\",\"\",\"\",\"\",\"\"");

  // The book as the engine's checker sees it.
  isam::DbStartup();
  isam::DbInitPagePool(0);
  isam::FileSet* fs = nullptr;
  isam::DbOpenFileSet(fs, platform::DosNameOf((Data() / "CNAMES30").string()));
  ASSERT_TRUE(isam::DbOk) << isam::DbError;
  EXPECT_EQ(isam::DbUsedRecords(fs), kDemoLines + 1);
  EXPECT_TRUE(isam::CheckDataFile(fs).empty());
  EXPECT_TRUE(isam::CheckIndex(fs, 1).empty());
  EXPECT_TRUE(isam::CheckIndex(fs, 2).empty());
  isam::DbCloseFileSet(fs);
  isam::DbDonePagePool();
}

// Nobody sits at an import to answer the book's "create it?" question.
TEST_F(FindTransferE2E, AnImportIntoAMissingDataDirectoryEndsWithOneAndCreatesNothing) {
  fs::remove_all(Data());
  EXPECT_EQ(Qbxsetup("import demo.csv"), 1);
  EXPECT_FALSE(fs::exists(Data()));
}

TEST_F(FindTransferE2E, TheTransferMenuImportsAFewHundredLines) {
  TmuxSession s = Start();
  AtMenu(s);
  Keys(s, {"T", "I"});
  Text(s, "c:\\suite\\demo.csv");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText(
      std::to_string(kDemoLines) + " records imported from C:\\SUITE\\DEMO.CSV - Press any key",
      milliseconds(60000)))
      << s.ScreenText();
  EXPECT_NE(s.Row(2).find(std::to_string(kDemoLines) + " records"), std::string::npos)
      << s.ScreenText();
  Keys(s, {"Enter", "Escape", "Escape"});
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
}

}  // namespace
