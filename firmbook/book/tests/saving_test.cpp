// The store path of a new record where the link-slot file fails it.
#include "firmbook/book/saving.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "firmbook/book/tests/book_fixture.h"

namespace book::testing {
namespace {

using namespace firmbook;

using SavingTest = BookTest;

// A record's phone entry is keyed by its slot, unique: a record without
// one would take the next such record's phone entry from it.
TEST_F(SavingTest, ANewRecordWhoseLinkSlotCannotBeClaimedIsNotStored) {
  std::filesystem::create_directory(scratch.path() / "CLINKREC.DAT");
  keys.Type(" ");  // for the error's "Press any key"
  EXPECT_FALSE(StoreNewRecord(Contact({{kSurname, "Smith"}, {kCompany, "Acme Ltd"}})));
  EXPECT_TRUE(Stored().empty());
  ASSERT_EQ(keys.screensAtKeys.size(), 1u) << "the link file's error, once";
  const common::ScreenImage& shown = keys.screensAtKeys[0];
  std::string row25;
  for (int i = 0; i < 80; ++i) row25 += static_cast<char>(shown[24 * 160 + 2 * i]);
  EXPECT_NE(row25.find("CLINKREC.DAT"), std::string::npos) << row25;
}

}  // namespace
}  // namespace book::testing
