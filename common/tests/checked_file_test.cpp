/*
 * Runs typed and untyped record files against a scratch directory. A failure surfaces in two ways:
 * the Try calls return a DOS code, while the plain calls end the program, which RunProgram turns
 * into its exit code.
 */
#include "common/checked_file.h"

#include <filesystem>

#include "common/tests/screen_fixture.h"

namespace common {
namespace {

class CheckedFile : public testing::ScreenTest {
 protected:
  testing::ScratchDirectory scratch;
  // Refers into scratch, so scratch has to stay declared before it.
  const std::filesystem::path& dir_ = scratch.path();
};

TEST_F(CheckedFile, RecordsReadWriteSeekAndTruncate) {
  struct Record {
    char bytes[4];
  };
  TypedFile<Record> file;
  EXPECT_EQ(file.TryReset("MISSING.DAT"), 2);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(RunProgram([&] { file.Reset("MISSING.DAT"); }), 2);
  Record r{};
  EXPECT_EQ(RunProgram([&] { file.Read(r); }), kFileNotOpen);

  ASSERT_EQ(file.TryRewrite("DATA.DAT"), 0);
  for (char c : {'a', 'b', 'c'}) file.Write(Record{{c, c, c, c}});
  EXPECT_EQ(file.FileSize(), 3u);
  EXPECT_TRUE(file.Eof());
  file.Seek(1);
  file.Read(r);
  EXPECT_EQ(r.bytes[0], 'b');
  EXPECT_EQ(file.FilePos(), 2u);
  EXPECT_FALSE(file.Eof());
  file.Seek(1);
  // Truncate cuts at the current position: after Seek(1) only record 0 is left, which is 4 bytes.
  file.Truncate();
  EXPECT_EQ(file.FileSize(), 1u);
  file.Close();
  EXPECT_EQ(std::filesystem::file_size(dir_ / "DATA.DAT"), 4u);

  file.Reset("data.dat", platform::kDosReadOnly);
  EXPECT_NE(RunProgram([&] { file.Write(r); }), 0) << "a write to a read-only file fails";
  EXPECT_EQ(std::filesystem::file_size(dir_ / "DATA.DAT"), 4u);
}

TEST_F(CheckedFile, ShortRecordAtTheEndIsAReadError) {
  RecordFile file(8);
  ASSERT_EQ(file.TryRewrite("SHORT.DAT"), 0);
  file.Write("12345678");
  file.Close();
  // Five bytes leave the only 8-byte record incomplete, so the read fails instead of returning
  // part of it.
  std::filesystem::resize_file(dir_ / "SHORT.DAT", 5);
  file.Reset("SHORT.DAT");
  char record[8];
  EXPECT_EQ(RunProgram([&] { file.Read(record); }), kDiskReadError);
}

}  // namespace
}  // namespace common
