// Where FIRMBOOK lives and how it is configured: the data directory
// question, CACFG30.DAT's defaults and bytes, the "/S" screen, and the
// refusal of a directory longer than a book stores.
#include "addressbook/config.h"

#include <gtest/gtest.h>

#include "addressbook/tests/book_fixture.h"

namespace firmbook::testing {
namespace {

using common::kKeyEsc;
namespace fs = std::filesystem;

// CACFG30.DAT as the three 51-byte texts it holds.
std::vector<std::string> ConfigTexts(const std::string& bytes) {
  std::vector<std::string> texts;
  // Each text takes a length byte and 50 bytes of room, so a 153-byte file is read at offsets 0,
  // 51 and 102. The length is cast to unsigned because a plain char above 127 could turn into a
  // huge count. A tail shorter than 51 bytes is dropped.
  for (std::size_t at = 0; at + 51 <= bytes.size(); at += 51)
    texts.push_back(bytes.substr(at + 1, static_cast<unsigned char>(bytes[at])));
  return texts;
}

// A message line's text without the blank it starts with.
std::string Unpadded(const std::string& line) {
  // For a line of blanks find_first_not_of gives npos; the min turns that into the line's size, so
  // substr returns "" instead of throwing.
  return line.substr(std::min(line.size(), line.find_first_not_of(' ')));
}

class ConfigTest : public ProgramTest {
 protected:
  // Reads the file afresh at each call, so a test must call it after the Run whose result it
  // wants.
  std::string Config() const { return FileBytes(DataDir() / "CACFG30.DAT"); }
};

TEST_F(ConfigTest, FirstStartWritesTheDefaultsAndAnEmptyBook) {
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  const std::string bytes = Config();
  ASSERT_EQ(bytes.size(), 153u);
  // The file's order is editor, name, phone path, which differs from the screen, where the name
  // comes first.
  EXPECT_EQ(ConfigTexts(bytes),
            (std::vector<std::string>{dataPath + "\\JOT.EXE", "Company Address Book", dataPath}));
  EXPECT_TRUE(fs::exists(DataDir() / "CNAMES30.DAT"));
  EXPECT_TRUE(fs::exists(DataDir() / "PHONE30.DAT")) << "the phone book goes to DataPath";
  // The caption is 22 characters long and centred on 80 columns: (80 - 22) / 2 = 28 cells stand
  // before it, so it starts in column 30 with the bracket's own blank cell at 29.
  EXPECT_EQ(Text(30, 2, 22), "[Company Address Book]");
}

TEST_F(ConfigTest, DefaultEditorInAProgramDirectoryAtTheRoot) {
  ASSERT_EQ(dataPath[1], ':');
  common::SettingsRecord s{};
  s.DataPath = dataPath;
  // The first three characters are the drive, the colon and the root's backslash. This path
  // already ends in a backslash, so the editor's name must be joined to it without a second one.
  s.ProgramPath = dataPath.substr(0, 3);
  s.Colours = DistinctColours();
  s.ColourDisplay = 1;
  // The stream is a temporary: it is closed at the end of this statement, so the settings are
  // complete on disk before Run reads them.
  std::ofstream(scratch.path() / "GEN30.DAT", std::ios::binary)
      .write(reinterpret_cast<const char*>(&s), sizeof s);
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(ConfigTexts(Config())[0], dataPath.substr(0, 3) + "JOT.EXE");
}

TEST_F(ConfigTest, ConfigureScreenSavesWithF2AndNotWithEsc) {
  Press(kKeyEsc);
  ASSERT_EQ(Run({"/S"}), 0);
  const std::string defaults = Config();
  ASSERT_EQ(defaults.size(), 153u) << "made before the screen shows it";

  Restart();
  Press(common::kKeyCtrlY);
  Type("Sales contacts");
  Press(kKeyEsc);
  ASSERT_EQ(Run({"/S"}), 0);
  // Text typed into the first field and then left with Esc changes no byte of the file.
  EXPECT_EQ(Config(), defaults);

  Restart();
  // Ctrl-Y empties the field first; otherwise the typed text would meet the default that the
  // screen shows there.
  Press(common::kKeyCtrlY);
  Type("Sales contacts");
  Press(common::kKeyEnter);
  Press(common::kKeyCtrlY);
  Type("c:\\bin\\ed.exe");
  Press(common::kKeyEnter);
  Press(common::kKeyCtrlY);
  Press(common::kKeyEnter);  // wraps to the first field: the screen ends
  ASSERT_EQ(Run({"/S", "/BX"}), 0);
  // The editor was typed in lower case and is stored in capitals, while the name keeps its case.
  // The emptied phone path is stored as an empty text and does not fall back to the default.
  EXPECT_EQ(ConfigTexts(Config()),
            (std::vector<std::string>{"C:\\BIN\\ED.EXE", "Sales contacts", ""}));
  EXPECT_EQ(Text(29, 2, 24), "[Configure Address Book]");
}

TEST_F(ConfigTest, ConfigureScreenLinesAndTheirBands) {
  Press(kKeyEsc);
  ASSERT_EQ(Run({"/S"}), 0);
  // The colour of the first cell of the Name band serves as the measure for all three lines.
  const std::uint8_t field = Attr(21, 11);
  // Each line: its label right-aligned in 13 columns from column 6, ": ",
  // then a blank and the value padded, in the field colours, to its end.
  struct Line {
    int row;
    std::string label;
    int lastBandColumn;
  };
  for (const Line& l :
       std::vector<Line>{{11, "Name", 57}, {13, "Editor", 73}, {15, "Phone Path", 73}}) {
    // For "Name" this is 9 blanks, the 4 letters and ": ", 15 cells from column 6 to column 20, so
    // the band begins at 21.
    EXPECT_EQ(Text(6, l.row, 15), std::string(13 - l.label.size(), ' ') + l.label + ": ")
        << l.label;
    // The cells just before and just after the band must differ from it; without these two checks
    // a band that is too wide would pass.
    EXPECT_NE(Attr(20, l.row), field) << l.label;
    for (int x = 21; x <= l.lastBandColumn; ++x) EXPECT_EQ(Attr(x, l.row), field) << l.label << x;
    EXPECT_NE(Attr(l.lastBandColumn + 1, l.row), field) << l.label;
  }
}

TEST_F(ConfigTest, EmptyPhonePathSwitchesThePhoneLinkOff) {
  // Two steps down lead from Name past Editor to Phone Path, and F2 saves from there without
  // passing the last field.
  Press(common::kKeyDown);
  Press(common::kKeyDown);
  Press(common::kKeyCtrlY);
  Press(common::kKeyF2);
  ASSERT_EQ(Run({"/S"}), 0);
  // Clears away a phone book left by the first run, so that the check at the end speaks only of
  // the second. Removing a file that is not there is no error.
  fs::remove(DataDir() / "PHONE30.DAT");
  Restart();
  AddAll({{"Ann", "Lee", "Acme", ""}});
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  // The address itself must still be stored: only the phone book is left out.
  EXPECT_EQ(Addresses().size(), 1u);
  EXPECT_FALSE(fs::exists(DataDir() / "PHONE30.DAT"));
}

TEST_F(ConfigTest, MissingDataDirectoryIsCreatedOnlyOnY) {
  const std::string dir = dataPath + "\\books\\sales";
  Type("x");  // refused: only Y and N
  Type("N");
  Press(common::kKeyEnter);
  ASSERT_EQ(Run({"/d" + dir}), 0);
  // Looks at the upper of the two missing levels, so a half-made path would be noticed too. The
  // path is typed in lower case and made in capitals.
  EXPECT_FALSE(fs::exists(DataDir() / "BOOKS"));
  EXPECT_NE(Row(13).find(book::kCreateDataDir), std::string::npos);

  Restart();
  Type("Y");
  Press(common::kKeyEnter);
  Press(kKeyEsc);
  ASSERT_EQ(Run({"/d" + dir}), 0);
  EXPECT_TRUE(fs::exists(DataDir() / "BOOKS" / "SALES" / "CNAMES30.DAT"));
  EXPECT_TRUE(fs::exists(DataDir() / "BOOKS" / "SALES" / "CACFG30.DAT"));
}

TEST_F(ConfigTest, EscAtTheDataDirectoryQuestionCreatesNothing) {
  const std::string dir = dataPath + "\\books\\sales";
  // Esc is tried on the untouched question and after a Y that Enter has not confirmed; neither may
  // count as consent.
  for (const char* typed : {"", "Y"}) {
    Restart();
    Type(typed);
    Press(kKeyEsc);
    keys.Idle(20);
    EXPECT_EQ(Run({"/D" + dir}), 0) << typed;
    EXPECT_FALSE(fs::exists(DataDir() / "BOOKS")) << "Esc after '" << typed << "'";
    EXPECT_NE(Row(13).find(book::kCreateDataDir), std::string::npos);
  }
}

// A host path would be read as a DOS path on the current drive and made
// under the suite.
TEST_F(ConfigTest, DataDirectoryWithASlashIsRefusedBeforeTheQuestion) {
  // One argument is a host path from the root, the other a DOS path with a single slash in it;
  // both must be refused.
  for (const std::string& arg : {std::string("/D/tmp/book"), "/D" + dataPath + "/BOOK"}) {
    Restart();
    keys.Idle(20);
    EXPECT_EQ(Run({arg}), 0) << arg;
    ASSERT_EQ(keys.messages.size(), 1u) << arg;
    EXPECT_NE(keys.messages[0].find("holds \"/\" - give a DOS path"), std::string::npos)
        << keys.messages[0];
    // Searches the screen as it stood at each key read, because the question could have been
    // painted over by the end of the run.
    for (const auto& screen : keys.screensAtKeys)
      EXPECT_EQ(std::string(screen.begin(), screen.end()).find(book::kCreateDataDir.substr(0, 30)),
                std::string::npos)
          << arg;
    EXPECT_FALSE(fs::exists(DataDir() / "TMP")) << arg;
    EXPECT_FALSE(fs::exists(DataDir() / "BOOK")) << arg;
  }
  EXPECT_FALSE(fs::exists(scratch.path() / "TMP")) << "nothing made under the suite";
}

TEST_F(ConfigTest, DataDirectoryLongerThanABookStoresIsRefused) {
  const std::string dir = dataPath + "\\" + std::string(60, 'A');
  // The directory exists, so the refusal can only come from the length: its 60-letter name alone
  // is longer than the 50 characters a configuration text holds.
  fs::create_directories(DataDir() / std::string(60, 'A'));
  keys.Idle(20);
  EXPECT_EQ(Run({"/D" + dir}), 0);
  ASSERT_EQ(keys.messages.size(), 1u);
  EXPECT_NE(keys.messages[0].find("QBX_DRIVE_"), std::string::npos) << keys.messages[0];
  EXPECT_FALSE(fs::exists(DataDir() / std::string(60, 'A') / "CACFG30.DAT"));
}

TEST_F(ConfigTest, MissingLongDataDirectoryIsRefusedBeforeTheQuestion) {
  // This directory does not exist, so the length must be checked before the question; otherwise a
  // Y could create a directory that is then refused.
  const std::string dir = dataPath + "\\" + std::string(60, 'B');
  keys.Idle(20);
  EXPECT_EQ(Run({"/D" + dir}), 0);
  ASSERT_EQ(keys.messages.size(), 1u);
  EXPECT_NE(keys.messages[0].find("QBX_DRIVE_D"), std::string::npos) << keys.messages[0];
  EXPECT_FALSE(fs::exists(DataDir() / std::string(60, 'B'))) << "never created";
  for (const auto& screen : keys.screensAtKeys)
    EXPECT_EQ(std::string(screen.begin(), screen.end()).find(book::kCreateDataDir.substr(0, 30)),
              std::string::npos);
}

TEST_F(ConfigTest, UnreadableConfigurationIsNeverReplaced) {
  std::ofstream(DataDir() / "CACFG30.DAT") << "short";
  EXPECT_EQ(Run(), 1) << "a short file ends the program";
  // The five bytes must stay as they were: defaults are written for a missing file, not over one
  // that cannot be read.
  EXPECT_EQ(Config(), "short");
  const std::string log = FileBytes(scratch.path() / "QBXERROR.ERR");
  EXPECT_NE(log.find("QBX Error 100 in Firmbook"), std::string::npos) << log;
  EXPECT_NE(log.find(" - " + DosDataDir() + "CACFG30.DAT is too short\r\n"), std::string::npos)
      << log;
  ASSERT_EQ(keys.messages.size(), 1u);
  EXPECT_EQ(Unpadded(keys.messages[0]).substr(0, 23), "100: Fatal QBX Error - ");
  EXPECT_NE(keys.messages[0].find("CACFG30.DAT is too short"), std::string::npos);
}

TEST_F(ConfigTest, MissingDataPathIsNamedInTheFatalMessage) {
  common::SettingsRecord s{};
  // The settings file is sound but names a directory that was never made. Unlike a missing "/D"
  // directory, this ends the program with 1 and no question.
  s.DataPath = dataPath + "\\GONE";
  s.ProgramPath = dataPath;
  s.Colours = DistinctColours();
  s.ColourDisplay = 1;
  std::ofstream(scratch.path() / "GEN30.DAT", std::ios::binary)
      .write(reinterpret_cast<const char*>(&s), sizeof s);
  EXPECT_EQ(Run(), 1);
  ASSERT_EQ(keys.messages.size(), 1u);
  // A long subject keeps its end, which names the directory.
  EXPECT_EQ(Unpadded(keys.messages[0]).substr(0, 21), "3: Fatal QBX Error - ");
  EXPECT_NE(keys.messages[0].find("\\GONE\\ does not exist"), std::string::npos);
  // The log carries the whole path, whereas the message line is checked only for its end.
  EXPECT_NE(FileBytes(scratch.path() / "QBXERROR.ERR")
                .find(" - data directory " + dataPath + "\\GONE\\ does not exist\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace firmbook::testing
