// Finding entries by the beginning of their name or company: both keys
// walked, merged without duplicates, each entry told to its book by key 3.
#include "phonebook/phone_search.h"

#include <gtest/gtest.h>

#include "isam/database.h"
#include "phonebook/tests/phone_book_maker.h"
#include "platform/dos_file.h"
#include "platform/testing/scratch_directory.h"

namespace phonebook::testing {
namespace {

class PhoneSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakePhoneBook(base_, BothBooks("C:\\BOOKS\\"));
    isam::DbStartup();
    isam::DbInitPagePool(0);
    ASSERT_TRUE(isam::DbNetStart(false));
    isam::DbOpenFileSet(fs_, base_, 202);
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
  }
  void TearDown() override {
    isam::DbCloseFileSet(fs_);
    isam::DbNetStop();
    isam::DbDonePagePool();
  }

  // name/book of each entry found, in the order given.
  std::vector<std::string> Found(std::string_view text) {
    const SearchResult r = FindEntries(fs_, text, nullptr);
    EXPECT_EQ(r.error, 0);
    std::vector<std::string> out;
    for (const PhoneEntry& e : r.entries) out.push_back(e.name + "/" + e.book);
    return out;
  }

  platform::testing::ScratchDirectory dir_{"phone-search"};
  std::string base_ = platform::DosNameOf(dir_.path().string()) + "\\PHONE30";
  isam::FileSet* fs_ = nullptr;
};

TEST_F(PhoneSearchTest, FindsByNameOrCompanyOnceEachInNameOrder) {
  using Names = std::vector<std::string>;
  const struct {
    std::string text;
    Names found;
  } cases[] = {
      // Company Smithers & Co, names Smith and smithson: case ignored.
      {"smi", {"Adams/C", "Smith/C", "smithson/P"}},
      {"SMITH", {"Adams/C", "Smith/C", "smithson/P"}},
      {"smiths", {"smithson/P"}},
      {"smithe", {"Adams/C"}},
      // Acme's name and company both begin so: listed once.
      {"acme", {"Acme/C", "Smith/C"}},
      // The private book's company is the first name.
      {"anna", {"Jones/P"}},
      {"m\x81", {"M\x81ller/P"}},
      {"", {"Acme/C", "Adams/C", "Jones/P", "M\x81ller/P", "Smith/C", "smithson/P"}},
      {"x", {}},
      {"smith ", {}},
      {std::string(41, 'A'), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Found(c.text), c.found) << "text \"" << c.text << "\"";
}

TEST_F(PhoneSearchTest, AnEntryCarriesItsWholeRecord) {
  const SearchResult r = FindEntries(fs_, "smith", nullptr);
  ASSERT_EQ(r.entries.size(), 3u);
  const PhoneEntry& e = r.entries[1];
  EXPECT_EQ(e.name, "Smith");
  EXPECT_EQ(e.company, "Acme Ltd");
  EXPECT_EQ(e.phone, "0200 300");
  EXPECT_EQ(e.fax, "0200 301");
  EXPECT_EQ(e.book, 'C');
  EXPECT_EQ(e.linkSlot, 0);
  EXPECT_EQ(e.sourceDir, "C:\\BOOKS\\");
}

TEST(PhoneSearchKeys, AnEntryWithoutItsKey3IsOfNoBook) {
  platform::testing::ScratchDirectory dir("phone-search");
  const std::string base = platform::DosNameOf(dir.path().string()) + "\\PHONE30";
  MakePhoneBook(base, {{'C', 4, "Lone", "Firm", "1", "", "C:\\A\\"}});
  isam::DbStartup();
  isam::DbInitPagePool(0);
  ASSERT_TRUE(isam::DbNetStart(false));
  isam::FileSet* fs = nullptr;
  isam::DbOpenFileSet(fs, base, 202);
  ASSERT_TRUE(isam::DbOk);
  isam::DbLockAll();
  isam::DbDeleteKey(fs, 3, 1, "C4C:\\A\\");
  isam::DbUnlockAll();
  const SearchResult r = FindEntries(fs, "lone", nullptr);
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(r.entries[0].book, '?');
  isam::DbCloseFileSet(fs);
  isam::DbNetStop();
  isam::DbDonePagePool();
}

}  // namespace
}  // namespace phonebook::testing
