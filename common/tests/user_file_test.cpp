/*
 * Checks the user file from its names down to its bytes: the directory and file names built for a
 * user, the layout and scrambling of one record, and the appending and reading of whole files.
 * Records are made by MakeUserRecord and read back through DecodedUserName, which must undo the
 * scrambling with the key text kept in the record.
 */
#include "common/user_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/scramble.h"
#include "platform/dos_file.h"
#include "platform/testing/scratch_directory.h"

namespace common {
namespace {

namespace fs = std::filesystem;

TEST(UserFileTest, UserDirectoriesUseTheLowByteOfTheNumber) {
  EXPECT_EQ(UserDirName(7), "USER007");
  // 300 - 256 = 44, so users 300 and 44 share a directory.
  EXPECT_EQ(UserDirName(300), "USER044");
  EXPECT_EQ(UserDirName(0), "USER000");
  EXPECT_EQ(UserDirName(255), "USER255");
  EXPECT_EQ(UserDirPath("C:\\QBX\\DATA", 12), "C:\\QBX\\DATA\\USER012");
  EXPECT_EQ(UserFilePath("C:\\QBX\\DATA"), "C:\\QBX\\DATA\\USER31.DAT");
}

TEST(UserFileTest, NamesAreStoredScrambledUnderTheRecordsKey) {
  UserRecord r = MakeUserRecord("Anna", "K", 7);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&r);
  // Byte 0 is the status, byte 1 the name's length, and the coded name follows. The key text has
  // its length at 17, and the number is at 33, low byte first.
  EXPECT_EQ(bytes[0], kUserActive);
  EXPECT_EQ(bytes[1], 4);
  // A one-letter key adds its code and 1 to every byte.
  EXPECT_EQ(bytes[2], 'A' + 'K' + 1);
  EXPECT_EQ(bytes[5], 'a' + 'K' + 1);
  EXPECT_EQ(bytes[17], 1);
  EXPECT_EQ(bytes[18], 'K');
  EXPECT_EQ(bytes[33], 7);
  EXPECT_EQ(bytes[34], 0);
  EXPECT_EQ(DecodedUserName(r), "Anna");
  EXPECT_TRUE(UserMatches(r, "Anna"));
  EXPECT_FALSE(UserMatches(r, "anna"));
  // A record with any status but the active one must not match, even under the right name.
  r.Status = 1;
  EXPECT_FALSE(UserMatches(r, "Anna"));
}

TEST(UserFileTest, AnEmptyKeyTextMeansTheDefaultKeyWord) {
  UserRecord r = MakeUserRecord("Bob", "", 1);
  EXPECT_TRUE(r.KeyText.empty());
  EXPECT_EQ(r.UserName.str(), ScrambleText("Bob", DefaultKeyWord(), true));
  EXPECT_EQ(DecodedUserName(r), "Bob");
}

TEST(UserFileTest, AppendsRecordsAndReadsThemBack) {
  const platform::testing::ScratchDirectory scratch("qbx-users");
  const fs::path& dir = scratch.path();
  const std::string name = platform::DosNameOf((dir / "USER31.DAT").string());

  std::vector<UserRecord> users;
  // A missing file is reported as an error, and the first append then creates it.
  EXPECT_EQ(ReadUserFile(name, users), platform::kDosFileNotFound);
  EXPECT_EQ(AppendUserRecord(name, MakeUserRecord("Anna", "", 1)), 0);
  EXPECT_EQ(AppendUserRecord(name, MakeUserRecord("Bob", "KEY", 2)), 0);
  EXPECT_EQ(fs::file_size(dir / "USER31.DAT"), 2u * 533u);
  ASSERT_EQ(ReadUserFile(name, users), 0);
  // Stops the test here on a wrong count, since the lines below index both records.
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(DecodedUserName(users[0]), "Anna");
  EXPECT_EQ(DecodedUserName(users[1]), "Bob");
  EXPECT_EQ(users[1].UserNumber, 2);
}

}  // namespace
}  // namespace common
