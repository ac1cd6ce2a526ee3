// Notes: the name made from the company, and the editor run on the notes
// file with the terminal handed over: the configured one, the host's own in
// place of a missing default editor, and one that is not there.
#include "firmbook/notes_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "addressbook/tests/book_fixture.h"

namespace firmbook::testing {
namespace {

namespace fs = std::filesystem;

TEST(NotesName, MadeFromTheCompanysLettersAndDigits) {
  const struct {
    std::string company;
    std::set<std::string> taken;
    std::string name;
  } cases[] = {
      {"A.B. & Sons Ltd", {}, "ABSONSLT"},
      {"A.B. & Sons Ltd", {"ABSONSLT"}, "ABSONSL1"},
      {"A.B. & Sons Ltd", {"ABSONSLT", "ABSONSL1"}, "ABSONSL2"},
      {"Acme", {"ACME"}, "ACME1"},
      {"Acme", {"ACME", "ACME1"}, "ACME12"},
      {"Acme", {"ACME", "ACME1", "ACME12"}, "ACME123"},
      {"", {}, "1"},
      {"", {"1"}, "12"},
      {"M\x81ller & Co", {}, "MLLERCO"},  // code page 437 letters are not A-Z
      {"3M", {}, "3M"},
      {"ABCDEFGH12", {}, "ABCDEFGH"},
      {"ABCDEFGH", {"ABCDEFGH", "ABCDEFG1"}, "ABCDEFG2"},
  };
  for (const auto& c : cases) {
    const std::string made =
        MakeNotesName(c.company, [&](std::string_view n) { return c.taken.count(std::string(n)); });
    EXPECT_EQ(made, c.name) << c.company;
  }
}

class NotesEditorTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    unsetenv("VISUAL");
    unsetenv("EDITOR");
    savedPath = getenv("PATH") ? getenv("PATH") : "";
    fs::create_directory(scratch.path() / "tools");
    // The editor: appends a line naming its file and the directory it runs in.
    script = scratch.path() / "tools" / "edit.sh";
    std::ofstream(script)
        << "#!/bin/sh\nprintf 'notes of %s in %s\\n' \"$1\" \"$(pwd)\" >> \"$1\"\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    unsetenv("EDITOR");
    ProgramTest::TearDown();
  }

  // CACFG30.DAT with this editor and the defaults for the rest.
  void Configure(const std::string& editorPath) const {
    std::string bytes;
    for (const std::string& text : {editorPath, std::string("Company Address Book"), dataPath}) {
      std::string field(51, '\0');
      field[0] = static_cast<char>(text.size());
      field.replace(1, text.size(), text);
      bytes += field;
    }
    std::ofstream(DataDir() / "CACFG30.DAT", std::ios::binary) << bytes;
  }

  // One contact, shown with Next, then Notes; Esc ends the run.
  void AddAndOpenNotes() {
    AddAll({{"Anna", "Smith", "Acme Ltd", ""}});
    Type("N");
    Type("o");
    Press(common::kKeyEsc);
    ASSERT_EQ(Run(), 0);
  }

  std::string NotesOf(std::string_view name) const { return FileBytes(DataDir() / name); }
  std::string Expected(std::string_view name, const fs::path& in) const {
    return "notes of " + (DataDir() / name).string() + " in " + in.string() + "\n";
  }
  // The message line at the last key the program read.
  std::string LastMessage() const {
    const common::ScreenImage& s = keys.screensAtKeys.back();
    std::string row;
    for (int c = 1; c <= 80; ++c) row += static_cast<char>(s[((25 - 1) * 80 + c - 1) * 2]);
    return common::TrimRight(row);
  }

  fs::path script;
  std::string savedPath;
};

TEST_F(NotesEditorTest, HostEditorStandsInForAMissingDefaultEditor) {
  setenv("EDITOR", script.c_str(), 1);
  AddAndOpenNotes();
  // The default editor, dataPath\JOT.EXE, is not there: $EDITOR ran, in
  // the directory the program was in, on the named notes file.
  EXPECT_EQ(NotesOf("ACMELTD.CNP"), Expected("ACMELTD.CNP", scratch.path()));
  EXPECT_EQ(FileBytes(DataDir() / "CLINKREC.DAT").substr(0, 9), std::string("\x07"
                                                                            "ACMELTD\0",
                                                                            9));
  EXPECT_EQ(keys.Releases(), 1);
  EXPECT_EQ(keys.Reclaims(), 1);
  EXPECT_EQ(Shown(kCompany), "Acme Ltd");
  EXPECT_EQ(fs::current_path(), scratch.path());
}

// The words after the program are its options, before the file: here the
// editor is sh, which runs the script on the notes file.
TEST_F(NotesEditorTest, HostEditorTakesTheOptionsOfItsVariable) {
  setenv("EDITOR", ("  sh\t" + script.string() + " ").c_str(), 1);
  AddAndOpenNotes();
  EXPECT_EQ(NotesOf("ACMELTD.CNP"), Expected("ACMELTD.CNP", scratch.path()));
}

TEST_F(NotesEditorTest, ConfiguredEditorRunsInItsDirectory) {
  Configure(platform::DosNameOf(script.string()));
  setenv("EDITOR", "/bin/false", 1);
  AddAndOpenNotes();
  EXPECT_EQ(NotesOf("ACMELTD.CNP"), Expected("ACMELTD.CNP", scratch.path() / "tools"));
  EXPECT_EQ(fs::current_path(), scratch.path());
}

TEST_F(NotesEditorTest, EditorThatIsNotThereIsReported) {
  const std::string missing = dataPath + "\\ED.EXE";
  const std::string missingDefault = dataPath + "\\JOT.EXE";
  const struct {
    std::string editorPath;
    std::string path;  // PATH while the program runs
  } cases[] = {
      {missing, savedPath},
      {missingDefault, (scratch.path() / "nothing").string()},  // no nano, no vi
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.editorPath);
    Restart();
    fs::remove_all(DataDir());
    fs::create_directory(DataDir());
    Configure(c.editorPath);
    setenv("PATH", c.path.c_str(), 1);
    AddAll({{"Anna", "Smith", "Acme Ltd", ""}});
    Type("N");
    Type("o");
    Press(common::kKeyEsc);  // the key the report waits for
    Press(common::kKeyEsc);
    ASSERT_EQ(Run(), 0);
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_GE(keys.screensAtKeys.size(), 2u);
    keys.screensAtKeys.pop_back();
    EXPECT_EQ(LastMessage(), " " + c.editorPath + ": File not found - Press any key");
    EXPECT_EQ(keys.Releases(), 0);
  }
}

}  // namespace
}  // namespace firmbook::testing
