/*
 * Checks how GEN30.DAT is found, read and turned into the library's paths, flags and colours. The
 * loading tests make a scratch directory current, write a byte image there or leave the file out,
 * and run LoadSettings through RunProgram, which gives -1 for a normal return and the exit code
 * otherwise. The drive and colour rules are tested on ApplySettings with records built in memory.
 * The last test fills colour entries by hand and draws the main screen from them.
 */
#include "common/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/colour_scheme.h"
#include "common/error_log.h"
#include "common/screen.h"
#include "common/tests/screen_fixture.h"
#include "platform/dos_file.h"

namespace common {
namespace {

namespace fs = std::filesystem;

using testing::ScratchDirectory;

// A GEN30.DAT image laid out byte by byte, independent of SettingsRecord.
std::vector<std::uint8_t> SettingsBytes(const std::string& data, const std::string& program,
                                        const std::string& third, std::uint8_t signOn,
                                        std::uint8_t colourDisplay) {
  // A record is 233 bytes. Each text is a length byte followed by its characters, and the paths
  // start 41 bytes apart, so a path may have at most 40 characters. The helper does not check
  // this, and a longer one would run into the next field.
  std::vector<std::uint8_t> b(233, 0);
  auto text = [&b](std::size_t at, const std::string& s) {
    b[at] = static_cast<std::uint8_t>(s.size());
    std::memcpy(&b[at + 1], s.data(), s.size());
  };
  // The low byte comes first, so these two read back as the word 1234h.
  b[0] = 0x34;
  b[1] = 0x12;
  text(2, "Owner of the suite");
  text(66, data);
  text(107, program);
  text(148, third);
  // Gives the 32 colour bytes distinct values, 40h to 5Fh, so that a shifted or swapped entry
  // shows.
  for (int i = 0; i < 32; ++i) b[189 + i] = static_cast<std::uint8_t>(0x40 + i);
  b[221] = signOn;
  b[224] = colourDisplay;
  return b;
}

// The stream closes when the function returns, so the file is complete on disk before a test loads
// it.
void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

class SettingsTest : public testing::ScreenTest {};

TEST_F(SettingsTest, LoadsTheFirstRecordOfGen30FromTheCurrentDirectory) {
  ScratchDirectory dir;
  std::vector<std::uint8_t> bytes = SettingsBytes("C:\\QBX\\DATA", "C:\\QBX", "\\TMP", 1, 1);
  // The second record differs in its path and both flags, so loading it instead of the first would
  // fail the checks below.
  std::vector<std::uint8_t> second = SettingsBytes("X:\\OTHER", "", "", 0, 0);
  std::vector<std::uint8_t> file = bytes;
  file.insert(file.end(), second.begin(), second.end());
  WriteFile(dir.path() / "GEN30.DAT", file);

  EXPECT_EQ(RunProgram(LoadSettings), -1);
  // Compares the whole record, so SettingsRecord must match the file's layout byte for byte, with
  // no padding between fields.
  EXPECT_EQ(std::memcmp(&Settings, bytes.data(), bytes.size()), 0);
  EXPECT_EQ(Settings.OwnerName.str(), "Owner of the suite");
  EXPECT_EQ(Settings.Reserved1, 0x1234);
  EXPECT_EQ(DataPath, "C:\\QBX\\DATA");
  EXPECT_EQ(ProgramPath, "C:\\QBX");
  EXPECT_EQ(ThirdPath, "\\TMP");  // DataPath has its drive: nothing is fixed
  EXPECT_TRUE(UserCheck);
  EXPECT_TRUE(ColourMode);
  EXPECT_TRUE(ColourAdapter);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(ColourTable[i], 0x40 + i);
  EXPECT_EQ(SettingsDirectory(), platform::DosCurrentDirectory() + "\\");
}

struct DriveCase {
  const char *data, *program, *third, *start;
  const char *dataAfter, *programAfter, *thirdAfter;
};

// If DataPath has no drive, the first two characters of the start directory go before all three
// paths, even before one that has its own drive: "E:\PROG" becomes "C:E:\PROG". If DataPath has a
// drive, the other two stay as they are, with or without one.
TEST_F(SettingsTest, TheDriveFixLooksAtDataPathOnly) {
  const DriveCase cases[] = {
      {"\\DATA", "\\PROG", "\\THIRD", "D:\\SUITE\\", "D:\\DATA", "D:\\PROG", "D:\\THIRD"},
      {"C:\\DATA", "\\PROG", "", "D:\\SUITE\\", "C:\\DATA", "\\PROG", ""},
      {"", "", "", "D:\\SUITE\\", "D:", "D:", "D:"},
      {"DATA", "E:\\PROG", "X", "C:\\", "C:DATA", "C:E:\\PROG", "C:X"},
  };
  for (const DriveCase& c : cases) {
    SCOPED_TRACE(c.data);
    SettingsRecord record;
    record.DataPath = c.data;
    record.ProgramPath = c.program;
    record.ThirdPath = c.third;
    ApplySettings(record, c.start, true);
    EXPECT_EQ(DataPath, c.dataAfter);
    EXPECT_EQ(ProgramPath, c.programAfter);
    EXPECT_EQ(ThirdPath, c.thirdAfter);
  }
}

// The monochrome scheme replaces the file's colours in one case, a file that asks for colour on an
// adapter without it. ColourMode needs both the adapter and the file's flag.
TEST_F(SettingsTest, TheAdapterAndTheColourFlagChooseTheColours) {
  struct Case {
    bool colourAdapter;
    std::uint8_t colourDisplay;
    bool fileColours;  // else the monochrome scheme
    bool colourMode;
  } cases[] = {
      {true, 1, true, true},
      {true, 0, true, false},  // windows then get frames, not shadows
      {false, 1, false, false},
      {false, 0, true, false},
  };
  SettingsRecord record;
  for (int i = 0; i < 32; ++i) record.Colours[i] = static_cast<std::uint8_t>(0x40 + i);
  // Takes the expected monochrome table from the library itself. Each case below then resets the
  // scheme, so nothing carries over from here or from the case before.
  SetMonoColours();
  const ColourTableBytes mono = ColourTable;
  for (const Case& c : cases) {
    // The flag is a byte, which a stream would print as a character, so it is converted to int.
    SCOPED_TRACE(::testing::Message() << c.colourAdapter << " " << int{c.colourDisplay});
    ResetColourScheme();
    record.ColourDisplay = c.colourDisplay;
    ApplySettings(record, "C:\\", c.colourAdapter);
    EXPECT_EQ(ColourTable, c.fileColours ? record.Colours : mono);
    EXPECT_EQ(ColourMode, c.colourMode);
  }
}

TEST_F(SettingsTest, AMissingFileShowsTheStartUpBoxAndEndsWithZeroAfterOneKey) {
  // The program runs in C:\QUILLBOX, so that the file's name has a known
  // length.
  ScratchDirectory dir;
  fs::create_directory(dir.path() / "QUILLBOX");
  fs::current_path(dir.path() / "QUILLBOX");
  // Lets the scratch directory stand for drive C:, so that the name shown is
  // "C:\QUILLBOX\GEN30.DAT", 21 characters. canonical resolves symbolic links, as the system does
  // when it reports the current directory.
  setenv("QBX_DRIVE_C", fs::canonical(dir.path()).c_str(), 1);
  console.Press(kKeyF2);
  EXPECT_EQ(RunProgram(LoadSettings), 0);
  unsetenv("QBX_DRIVE_C");
  EXPECT_TRUE(console.ScriptEmpty());  // the key, both of its bytes, was read

  // The message has 46 characters and starts in column 40 - 23 = 17. The file name's place is 39 -
  // 10.5 = 28.5, and the half goes up to 29.
  const std::string message = "Missing or Bad Definition file - Press any key";
  EXPECT_EQ(Text(17, 12, 46), message);                       // round(40 - 46 / 2)
  EXPECT_EQ(Text(29, 10, 24), "2: C:\\QUILLBOX\\GEN30.DAT");  // round(39 - 21 / 2)
  EXPECT_EQ(Attr(17, 12), 0x2E);                              // yellow on the green box
  EXPECT_EQ(Char(1, 1), 176);                                 // the backdrop
  EXPECT_EQ(Attr(1, 1), 0x7F);
  EXPECT_EQ(Char(9, 8), ' ');  // a colour adapter: a shadow, no frame
  EXPECT_EQ(Attr(72, 9), 0x07);
  EXPECT_EQ(GetCursorShape(), 0x0607);
}

TEST_F(SettingsTest, ADirectoryTooLongForTheBoxIsCutAtTheScreenEdge) {
  ScratchDirectory dir;
  // Two levels of 40 letters make the name longer than the 80 columns, so it starts in column 1
  // and must end at the right edge instead of wrapping into row 11.
  fs::path deep = dir.path() / std::string(40, 'A') / std::string(40, 'B');
  fs::create_directories(deep);
  fs::current_path(deep);
  console.Press('x');
  EXPECT_EQ(RunProgram(LoadSettings), 0);
  EXPECT_EQ(Text(1, 10, 6), "2: C:\\");
  EXPECT_EQ(Text(17, 12, 46), "Missing or Bad Definition file - Press any key");
  EXPECT_EQ(Char(1, 11), 176);  // nothing ran on below
}

TEST_F(SettingsTest, OnAMonochromeAdapterTheStartUpBoxIsFramed) {
  ScratchDirectory dir;
  console.SetVideoMode(7);
  console.Press('x');
  EXPECT_EQ(RunProgram(LoadSettings), 0);
  // These corners put the box at columns 9-71 and rows 8-14. Column 72, which is 07h under the
  // shadow on a colour adapter, keeps the backdrop's 7Fh.
  EXPECT_EQ(Char(9, 8), 218);
  EXPECT_EQ(Char(71, 14), 217);
  EXPECT_EQ(Attr(72, 9), 0x7F);  // no shadow
}

TEST_F(SettingsTest, StartedFromTheRootTheFileIsLookedForWithOneBackslash) {
  const fs::path before = fs::current_path();
  fs::current_path("/");
  // The test needs C: to be the real root and no settings file in it. Both ways out put the old
  // directory back, since the current directory belongs to the whole process and later tests would
  // start in the root.
  if (platform::DosCurrentDirectory() != "C:\\" || fs::exists("/GEN30.DAT")) {
    fs::current_path(before);
    GTEST_SKIP() << "the root is not C:\\ here, or holds a GEN30.DAT";
  }
  console.Press('x');
  int code = RunProgram(LoadSettings);
  fs::current_path(before);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(SettingsDirectory(), "C:\\");
  EXPECT_EQ(Text(33, 10, 15), "2: C:\\GEN30.DAT");  // round(39 - 12 / 2)
}

TEST_F(SettingsTest, AShortFileEndsWithRunTimeError100AndLogsNothing) {
  ScratchDirectory dir;
  std::vector<std::uint8_t> bytes = SettingsBytes("C:\\DATA", "", "", 0, 1);
  // One byte short of a record. The file is there, so no start-up box appears: the read itself
  // fails, and 100 is Pascal's disk read error.
  bytes.resize(232);
  WriteFile(dir.path() / "GEN30.DAT", bytes);
  EXPECT_EQ(RunProgram(LoadSettings), 100);
  EXPECT_FALSE(fs::exists(dir.path() / "QBXERROR.ERR"));
  EXPECT_EQ(Row(25), std::string(80, ' '));
}

TEST_F(SettingsTest, TheMainScreenCentresTheTitleInTheTopBorder) {
  // Entry 0 is used as the background, 2 as the title's foreground and 3 as the frame's: 1 * 16 +
  // 11 = 1Bh and 1 * 16 + 14 = 1Eh.
  ColourTable[0] = 1;
  ColourTable[2] = 14;
  ColourTable[3] = 11;
  DrawMainScreen();
  const std::string top =
      "\xDA" + std::string(28, '\xC4') + " The Quillbox - V3.1 " + std::string(29, '\xC4') + "\xBF";
  EXPECT_EQ(Row(1), top);
  EXPECT_EQ(Attr(1, 1), 0x1B);
  EXPECT_EQ(Attr(30, 1), 0x1E);  // the padded title in entry 2
  EXPECT_EQ(Attr(50, 1), 0x1E);
  EXPECT_EQ(Attr(51, 1), 0x1B);
  EXPECT_EQ(Row(12), "\xB3" + std::string(78, ' ') + "\xB3");
  EXPECT_EQ(Attr(40, 12), 0x17);  // the main background under the old foreground
  EXPECT_EQ(Row(24), "\xC0" + std::string(78, '\xC4') + "\xD9");
  EXPECT_EQ(Row(25), std::string(80, ' '));
  // The mask keeps the background bits, so the bottom row must be black whatever its foreground.
  EXPECT_EQ(Attr(1, 25) & 0x70, 0x00);
}

}  // namespace
}  // namespace common
