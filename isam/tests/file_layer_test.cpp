/*
 * Exercises the file layer from pure helpers up to real transfers: error classes, name handling
 * and record setup need no disk, while the fixture's tests work on files in a scratch directory.
 * The file functions report through the globals DbOk and DbError, so a test clears them with
 * ResetResult before the step it judges and again after an expected failure. The position and
 * handle kept in each FileRec are checked along with the bytes.
 */
#include "isam/file_layer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "isam/engine_settings.h"
#include "isam/error_model.h"
#include "isam/file_names.h"
#include "platform/dos_file.h"

namespace isam::testing {
namespace {

// The numbers sit at the edges of the ranges, where an off-by-one shows: 10299 is class 1 but
// 10300 is class 4, and 10359 is class 2 while its neighbour 10358 falls to 99, the class of
// numbers the table does not know.
TEST(ErrorClass, EveryRangeOfTheTable) {
  struct {
    int number, cls;
  } cases[] = {
      {0, 0},      {9900, 1},   {9903, 1},   {10200, 1},  {10299, 1}, {10410, 1}, {10413, 1},
      {10110, 2},  {10330, 2},  {10355, 2},  {10359, 2},  {10374, 2}, {10380, 2}, {10389, 2},
      {10397, 2},  {10001, 3},  {10009, 3},  {9901, 4},   {9902, 4},  {9904, 4},  {9910, 4},
      {10000, 4},  {10010, 4},  {10109, 4},  {10111, 4},  {10190, 4}, {10199, 4}, {10300, 4},
      {10310, 4},  {10315, 4},  {10322, 4},  {10340, 4},  {10342, 4}, {10345, 4}, {10356, 4},
      {10357, 4},  {10375, 4},  {10379, 4},  {10390, 4},  {10393, 4}, {10396, 4}, {10398, 4},
      {10411, 4},  {10412, 4},  {10420, 4},  {10425, 4},  {10430, 4}, {9899, 99}, {10311, 99},
      {10331, 99}, {10358, 99}, {10400, 99}, {10414, 99}, {-1, 99},
  };
  for (const auto& c : cases) {
    DbError = std::int16_t(c.number);
    EXPECT_EQ(DbErrorClass(), c.cls) << c.number;
  }
  // The last case leaves -1 in the global DbError, which would otherwise carry over into the next
  // test of the process.
  ResetResult();
}

TEST(FileNames, ExtensionsAndSetParts) {
  EXPECT_EQ(ForceExtension("ADR", "DAT"), "ADR.DAT");
  // The dot in DIR.OLD belongs to a directory, so only a dot after the last backslash may be taken
  // for the start of an extension.
  EXPECT_EQ(ForceExtension("C:\\DIR.OLD\\ADR", "DAT"), "C:\\DIR.OLD\\ADR.DAT");
  EXPECT_EQ(ForceExtension("ADR.X", "DAT"), "ADR.DAT");
  EXPECT_EQ(ForceExtension("ADR.", "IX"), "ADR.IX");
  // A semicolon separates the data name from the index name. Spaces are dropped everywhere, even
  // inside a name, so MY DATA becomes MYDATA; without a semicolon both parts get the same name.
  SetNameParts p = SplitSetName(" C:\\DATA\\ADR ; D:\\IDX\\ADR ");
  EXPECT_EQ(p.data, "C:\\DATA\\ADR");
  EXPECT_EQ(p.index, "D:\\IDX\\ADR");
  p = SplitSetName("C:\\MY DATA\\ADR");
  EXPECT_EQ(p.data, "C:\\MYDATA\\ADR");
  EXPECT_EQ(p.index, p.data);
}

TEST(FileRec, NameIsCutTo64Characters) {
  FileRec f;
  // A handle other than -1 is set first, to show that InitFileRec itself resets it.
  f.handle = 7;
  InitFileRec(f, std::string(70, 'A'));
  EXPECT_EQ(std::string(f.name), std::string(64, 'A'));
  EXPECT_EQ(f.handle, -1);
}

class FileLayerTest : public EngineTest {
 protected:
  // Only fills in the name; the file is neither created nor opened, so the handle is still -1.
  FileRec At(const char* name) {
    FileRec f;
    InitFileRec(f, Name(name));
    return f;
  }
};

// Each case holds its own copy of the FileRec, so an operation cannot affect the next case. A
// missing directory gives two different numbers: file not found when opening, path not found when
// creating.
TEST_F(FileLayerTest, DosFailuresKeepTheirEngineNumbers) {
  FileRec missing = At("MISSING.DAT");
  FileRec noDir;
  InitFileRec(noDir, Name("NODIR\\X.DAT"));
  struct {
    const char* what;
    void (*op)(FileRec&);
    FileRec f;
    int error;
  } cases[] = {
      {"open missing", [](FileRec& f) { FileOpen(f, false); }, missing, kErrFileNotFound},
      {"open in missing dir", [](FileRec& f) { FileOpen(f, true); }, noDir, kErrFileNotFound},
      {"create in missing dir", [](FileRec& f) { FileCreate(f); }, noDir, kErrPathNotFound},
      {"erase missing", [](FileRec& f) { FileErase(f); }, missing, kErrFileNotFound},
      {"rename missing", [](FileRec& f) { FileRename(f, "C:\\X"); }, missing, kErrFileNotFound},
      {"close unopened", [](FileRec& f) { FileClose(f); }, missing, kErrInvalidHandle},
      {"seek unopened", [](FileRec& f) { FileSeek(f, 0); }, missing, kErrInvalidHandle},
      {"read unopened",
       [](FileRec& f) {
         char b;
         FileRead(f, &b, 1);
       },
       missing, kErrInvalidHandle},
  };
  for (auto& c : cases) {
    ResetResult();
    c.op(c.f);
    EXPECT_DB_ERROR(c.error) << c.what;
  }
  ResetResult();
  // Absence is an answer here and not a failure, so the result must still be success.
  EXPECT_FALSE(FileExists(missing));
  EXPECT_DB_OK();
  // A rename to another drive.
  FileRec f = At("A.DAT");
  FileCreate(f);
  FileClose(f);
  std::string other = "Q:" + Name("B.DAT").substr(2);
  // Where Q: resolves to the scratch directory's own drive the rename would not cross drives, so
  // the check is skipped.
  if (platform::DosFullName(other)[0] != platform::DosFullName(Name("A.DAT"))[0]) {
    FileRename(f, other);
    EXPECT_DB_ERROR(kErrPathNotFound);
  }
}

TEST_F(FileLayerTest, DriveNotReadyIsBusyAndClearsTheFlags) {
  FileRec f = At("A.DAT");
  ResetResult();
  // The flag stands for a critical error raised during a DOS call. The next file operation must
  // turn it into an engine error and clear it, or later operations would fail as well.
  CritNotReady = true;
  FileCreate(f);
  EXPECT_DB_ERROR(kErrDriveNotReady);
  EXPECT_EQ(DbErrorClass(), 2);
  EXPECT_FALSE(CritNotReady);
  ResetResult();
  CritTemporary = true;
  FileExists(f);
  EXPECT_DB_ERROR(kErrDos);
  EXPECT_FALSE(CritTemporary);
  ResetResult();
}

TEST_F(FileLayerTest, LongTransfersGoInChunksAndShortReadsFail) {
  FileRec f = At("BIG.DAT");
  ResetResult();
  FileCreate(f);
  // 66520 bytes are more than a 16-bit count can hold. The pattern repeats every 256 bytes, and
  // bytes 65520 apart differ by 144 modulo 256, so a second part that merely repeated the first
  // would not compare equal.
  std::vector<char> data(65520 + 1000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
  FileWriteAt(f, 10, std::uint32_t(data.size()), data.data());
  ASSERT_DB_OK();
  std::vector<char> back(data.size());
  FileReadAt(f, 10, std::uint32_t(back.size()), back.data());
  ASSERT_DB_OK();
  EXPECT_EQ(back, data);
  EXPECT_EQ(f.position, 10 + data.size());
  // The plain read goes on from where the positioned one ended.
  FileSeek(f, 0);
  char head[10];
  FileReadExact(f, head, 10);
  FileReadAt(f, 0, 1, head);
  FileReadExact(f, head, 1);
  ASSERT_DB_OK();
  EXPECT_EQ(head[0], data[0]);
  // Only 5 of the 10 bytes asked for lie before the end of the file.
  FileReadAt(f, 10 + data.size() - 5, 10, back.data());
  EXPECT_DB_ERROR(kErrShortRead);
  ResetResult();
  // The offset plus 100 wraps around to 84 in 32 bits, which lies inside the file; the read must
  // fail all the same.
  FileReadAt(f, 0xFFFFFFF0u, 100, back.data());
  EXPECT_DB_ERROR(kErrShortRead);
  ResetResult();
  FileWriteAt(f, 100, 0, nullptr);  // truncates
  ASSERT_DB_OK();
  EXPECT_EQ(FileSeekEnd(f), 100u);
  Settings.fillByte = 0xAB;
  // The fill starts inside the 100 bytes left and runs to 50 + 3000 = 3050, so it both overwrites
  // and extends; the last filled byte is at 3049.
  FileFillAt(f, 50, 3000);
  // Restored before the assertion, because a failing ASSERT leaves the test at once and the global
  // setting would stay changed.
  Settings.fillByte = 0;
  ASSERT_DB_OK();
  EXPECT_EQ(FileSeekEnd(f), 3050u);
  FileReadAt(f, 3049, 1, head);
  EXPECT_EQ(std::uint8_t(head[0]), 0xAB);
  EXPECT_EQ(FileFlush(f, false), FlushWay::kCommitted);
  FileClose(f);
  EXPECT_DB_OK();
  EXPECT_EQ(f.handle, -1);
}

TEST_F(FileLayerTest, CopyNeedsItsBufferMemory) {
  FileRec src = At("SRC.DAT");
  ResetResult();
  FileCreate(src);
  std::vector<char> data(200000, 'x');
  FileWriteAt(src, 0, std::uint32_t(data.size()), data.data());
  FileClose(src);
  ASSERT_DB_OK();
  // With true as the last argument the source is removed after the copy, which makes this a move.
  FileCopy(Name("SRC.DAT"), Name("DST.DAT"), true);
  ASSERT_DB_OK();
  EXPECT_EQ(std::filesystem::file_size(HostPath("DST.DAT")), data.size());
  EXPECT_FALSE(std::filesystem::exists(HostPath("SRC.DAT")));
  // With less than 2048 bytes free the copy stops with an empty file.
  std::uint32_t free = platform::FreeMemory();
  ASSERT_TRUE(platform::TakeMemory(free - 2047));
  FileCopy(Name("DST.DAT"), Name("THIRD.DAT"), false);
  // Given back before the checks, so that the later comparison with free shows whether the copy
  // released all it took.
  platform::GiveMemory(free - 2047);
  EXPECT_DB_ERROR(kErrCopyNoMemory);
  EXPECT_EQ(std::filesystem::file_size(HostPath("THIRD.DAT")), 0u);
  EXPECT_EQ(platform::FreeMemory(), free);
  ResetResult();
  FileCopy(Name("NONE.DAT"), Name("FOURTH.DAT"), false);
  EXPECT_DB_ERROR(kErrFileNotFound);
  // The source is opened before the target is created, so a missing source leaves no empty target
  // behind.
  EXPECT_FALSE(std::filesystem::exists(HostPath("FOURTH.DAT")));
  ResetResult();
}

}  // namespace
}  // namespace isam::testing
