/*
 * Runs the sign-on check, the signed-on name and the user directory against user files written
 * into a scratch directory. The fixture drives them through the globals DataPath and UserCheck and
 * two environment variables. All four outlive a test, so TearDown resets them before the next one
 * starts.
 */
#include "common/user_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "common/settings.h"
#include "common/tests/screen_fixture.h"
#include "common/user_file.h"
#include "common/user_number.h"
#include "platform/dos_file.h"

namespace common {
namespace {

class UserCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    common::DataPath = platform::DosNameOf(scratch.path().string());
    common::UserCheck = true;
  }
  void TearDown() override {
    common::UserCheck = false;
    common::DataPath.clear();
    unsetenv(kUserNameVariable);
    unsetenv(common::kUserNumberVariable);
  }

  // MakeUserRecord gives an active record, so the status is overwritten afterwards. A failing
  // ASSERT leaves only this helper; the calling test goes on.
  void AddUser(std::string_view name, std::string_view key, std::uint8_t status = 0) {
    common::UserRecord record = common::MakeUserRecord(name, key, 1);
    record.Status = status;
    ASSERT_EQ(common::AppendUserRecord(common::UserFilePath(common::DataPath), record), 0);
  }

  common::testing::ScratchDirectory scratch;
};

TEST_F(UserCheckTest, SignOnFlagOffLetsAnyoneIn) {
  common::UserCheck = false;
  EXPECT_TRUE(CheckUser(""));
  EXPECT_TRUE(CheckUser("Nobody"));  // and there is no user file at all
}

TEST_F(UserCheckTest, NoUserFileVerifiesNobody) {
  EXPECT_FALSE(CheckUser("Alice"));
  // A file of no bytes still opens, so this check gets as far as the scan and meets the end at
  // once; the one above failed at the open.
  std::ofstream(scratch.path() / "USER31.DAT").close();  // empty
  EXPECT_FALSE(CheckUser("Alice"));
}

TEST_F(UserCheckTest, EmptyNameNeverVerifies) {
  AddUser("", "");
  // A record with this very name exists, so the refusal has to come from CheckUser's own test for
  // an empty name.
  EXPECT_FALSE(CheckUser(""));
}

TEST_F(UserCheckTest, NamesUnscrambleWithTheirOwnKeyOrTheDefaultKeyWord) {
  AddUser("Alice", "");  // scrambled with the default key word
  AddUser("Bob Smith", "ZEBRA");
  EXPECT_TRUE(CheckUser("Alice"));
  EXPECT_TRUE(CheckUser("Bob Smith"));
  EXPECT_FALSE(CheckUser("Carol"));
}

TEST_F(UserCheckTest, TheNameIsComparedExactly) {
  AddUser("Alice", "KEY");
  EXPECT_FALSE(CheckUser("alice"));
  EXPECT_FALSE(CheckUser("ALICE"));
  EXPECT_FALSE(CheckUser("Alice "));
  EXPECT_FALSE(CheckUser("Alic"));
}

TEST_F(UserCheckTest, OnlyARecordWithStatusZeroMatches) {
  AddUser("Alice", "", 1);
  EXPECT_FALSE(CheckUser("Alice"));
  // Appended behind the refused record, so the scan has to go on past one of the same name.
  AddUser("Alice", "", 0);
  EXPECT_TRUE(CheckUser("Alice"));
}

TEST_F(UserCheckTest, TheSignedOnNameIsTheFirstFifteenCharactersOfQbxUser) {
  EXPECT_EQ(SignedOnName(), "");
  setenv(kUserNameVariable, "Alexandra Featherstonehaugh", 1);
  // Nine letters, the blank and five more letters make 15.
  EXPECT_EQ(SignedOnName(), "Alexandra Feath");
}

TEST_F(UserCheckTest, QbxUserNoNamesTheUserDirectory) {
  common::DataPath = "C:\\QBX\\DATA";
  EXPECT_EQ(UserDir(common::ReadUserNumber()), "C:\\QBX\\DATA\\USER000");  // unset
  setenv(common::kUserNumberVariable, "7", 1);
  EXPECT_EQ(UserDir(common::ReadUserNumber()), "C:\\QBX\\DATA\\USER007");
  setenv(common::kUserNumberVariable, "300", 1);
  EXPECT_EQ(UserDir(common::ReadUserNumber()), "C:\\QBX\\DATA\\USER044");
}

}  // namespace
}  // namespace common
