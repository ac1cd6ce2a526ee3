// Damaged files: the engine reports them by number and never reads past a
// buffer or loops without end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "isam/data_file.h"
#include "isam/error_model.h"
#include "isam/file_names.h"
#include "isam/file_set_raw.h"
#include "isam/index_check.h"
#include "isam/index_file.h"

namespace isam::testing {
namespace {

using namespace isam::plain;
using Bytes = std::vector<std::uint8_t>;

void PutI32(Bytes& b, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = std::uint8_t(std::uint32_t(v) >> (8 * i));
}

constexpr std::size_t kPage = (8 + 9) * 62 + 6;  // key length 8

class DamagedTest : public EngineTest {
 protected:
  // A closed set of 200 keys in one index of key length 8: a root over
  // leaves.
  void SetUp() override {
    EngineTest::SetUp();
    FileSet* fs = Create("BAD", 21, {{8, 0}});
    ASSERT_NE(fs, nullptr);
    char rec[21] = {};
    for (int i = 1; i <= 200; ++i) {
      std::int32_t r = 0;
      AddRecord(fs, r, rec);
      AddKey(fs, 1, r, "K" + std::to_string(1000 + i));
      ASSERT_DB_OK();
    }
    root_ = fs->desc[1].root;
    CloseFileSetRaw(fs);
    ASSERT_DB_OK();
  }
  FileSet* OpenBad() {
    FileSet* fs = nullptr;
    OpenFileSetRaw(fs, Name("BAD"), Name("BAD"), false);
    return fs;
  }
  void Patch(const char* file, std::size_t at, std::int32_t v) {
    Bytes b = ReadHost(file);
    PutI32(b, at, v);
    WriteHost(file, b);
  }
  std::int32_t root_ = 0;
};

TEST_F(DamagedTest, HeadersThatNoCreateWritesAreRefusedAtOpen) {
  struct Case {
    const char* file;
    std::size_t at;
    std::int32_t value;
    int error;
  } cases[] = {
      {"BAD.IX", 12, std::int32_t(kPage) + 1, kErrStoredPageSize},  // page size of no key length
      {"BAD.IX", 12, 6 + 62 * 60, kErrStoredPageSize},              // key length 51
      {"BAD.DAT", 16, 101, kErrStoredKeyCount},
      {"BAD.DAT", 12, 0, kErrSetNotUsable},  // record length below 21
  };
  for (const Case& c : cases) {
    Bytes saved = ReadHost(c.file);
    Patch(c.file, c.at, c.value);
    FileSet* fs = OpenBad();
    EXPECT_FALSE(DbOk) << c.file << "@" << c.at;
    EXPECT_EQ(DbError, c.error) << c.file << "@" << c.at;
    EXPECT_EQ(fs, nullptr);
    WriteHost(c.file, saved);
  }
  FileSet* fs = OpenBad();
  EXPECT_DB_OK();
  EXPECT_NE(fs, nullptr);
}

TEST_F(DamagedTest, MissingIndexFileMakesTheSetUnusable) {
  std::remove(HostPath("BAD.IX").c_str());
  EXPECT_EQ(OpenBad(), nullptr);
  EXPECT_DB_ERROR(kErrSetNotUsable);
  std::remove(HostPath("BAD.DAT").c_str());
  EXPECT_EQ(OpenBad(), nullptr);
  EXPECT_DB_ERROR(kErrFileNotFound);
}

TEST_F(DamagedTest, PageWithTooManyEntriesIsRefusedNotOverrun) {
  Patch("BAD.IX", root_ * kPage, 0x7FFF);  // count 0xFFFF with the leftmost's low byte
  FileSet* fs = OpenBad();
  ASSERT_DB_OK();
  std::int32_t r = 0;
  FindKey(fs, 1, r, "K1100");
  EXPECT_DB_ERROR(kErrDamaged);
  AddKey(fs, 1, 1, "K0");
  EXPECT_DB_ERROR(kErrDamaged);
  EXPECT_FALSE(CheckIndex(fs, 1).empty());
}

TEST_F(DamagedTest, KeyLongerThanItsIndexIsRefused) {
  Bytes ix = ReadHost("BAD.IX");
  ix.at(root_ * kPage + 6 + 8) = 9;  // first entry's key length byte
  WriteHost("BAD.IX", ix);
  FileSet* fs = OpenBad();
  ASSERT_DB_OK();
  std::int32_t r = 0;
  std::string k;
  ClearKey(fs, 1);
  NextKey(fs, 1, r, k);
  EXPECT_DB_ERROR(kErrDamaged);
}

TEST_F(DamagedTest, PagesOutsideTheFileOrTheIndex) {
  // A root number past the highest page, then one inside it but past the
  // end of a cut file.
  Patch("BAD.IX", 16, 999);
  FileSet* fs = OpenBad();
  ASSERT_DB_OK();
  std::int32_t r = 0;
  FindKey(fs, 1, r, "K1100");
  EXPECT_DB_ERROR(kErrDamaged);
  CloseFileSetRaw(fs);
  Patch("BAD.IX", 16, root_);
  Bytes ix = ReadHost("BAD.IX");
  ix.resize(root_ * kPage);
  WriteHost("BAD.IX", ix);
  fs = OpenBad();
  ASSERT_DB_OK();
  FindKey(fs, 1, r, "K1100");
  EXPECT_DB_ERROR(kErrShortRead);
}

TEST_F(DamagedTest, ChildPointingBackUpEndsInsteadOfLooping) {
  // The root's leftmost child is made the root itself.
  Patch("BAD.IX", root_ * kPage + 2, root_);
  FileSet* fs = OpenBad();
  ASSERT_DB_OK();
  std::int32_t r = 0;
  std::string k;
  FindKey(fs, 1, r, "K0");
  EXPECT_DB_ERROR(kErrDamaged);
  ClearKey(fs, 1);
  NextKey(fs, 1, r, k);
  EXPECT_DB_ERROR(kErrDamaged);
  AddKey(fs, 1, 1, "K0");
  EXPECT_DB_ERROR(kErrDamaged);
  DeleteKey(fs, 1, 1, "K0");
  EXPECT_DB_ERROR(kErrDamaged);
  auto report = CheckIndex(fs, 1);
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report.front(), "2nd reference to page " + std::to_string(root_));
}

TEST_F(DamagedTest, FreeHeadOutsideTheFileIsNotHandedOut) {
  Patch("BAD.DAT", 0, 0);  // free head 0 would hand out the header slot
  Patch("BAD.DAT", 4, 1);
  FileSet* fs = OpenBad();
  ASSERT_DB_OK();
  char rec[21] = {};
  std::int32_t r = 0;
  AddRecord(fs, r, rec);
  EXPECT_DB_ERROR(kErrDamaged);
  EXPECT_FALSE(CheckDataFile(fs).empty());
  Bytes dat = ReadHost("BAD.DAT");
  EXPECT_EQ(dat.at(12), 21);  // header intact
}

}  // namespace
}  // namespace isam::testing
