/*
 * Checks who is taken as the user, either through a name and password verified against USER31.DAT
 * or from the environment. The fixture points the shared settings at a scratch directory, and each
 * test writes the user file it needs or leaves it out. The sign-on window itself is not opened
 * here.
 */
#include "quillbox/sign_on.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "common/settings.h"
#include "common/user_file.h"
#include "common/user_number.h"
#include "platform/dos_file.h"
#include "platform/testing/scratch_directory.h"
#include "quillbox/password.h"

namespace quillbox {
namespace {

class VerifySignOnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    common::DataPath = platform::DosNameOf(scratch_.string());
    common::UserCheck = true;
  }
  // The settings and the environment belong to the whole process, so they are put back for the
  // tests that run later.
  void TearDown() override {
    common::UserCheck = false;
    common::DataPath.clear();
    unsetenv("QBXUSER");
    unsetenv(common::kUserNumberVariable);
  }
  // Writes the records just as they lie in memory, one after the other, replacing an earlier file.
  void WriteUsers(const std::vector<common::UserRecord>& users) {
    std::ofstream(scratch_.path() / "USER31.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(users.data()),
               static_cast<std::streamsize>(users.size() * sizeof(common::UserRecord)));
  }
  static common::UserRecord WithPassword(common::UserRecord r, const char* password) {
    std::string hash;
    EXPECT_TRUE(HashPassword(password, hash));
    SetPasswordHash(r, hash);
    return r;
  }

  platform::testing::ScratchDirectory scratch_{"quillbox-signon"};
};

TEST_F(VerifySignOnTest, NameAndPasswordOfTheFirstActiveRecord) {
  common::UserRecord retired = common::MakeUserRecord("Anna", "", 3);
  // A status of 1 makes the record inactive. It comes first and has another number, so a lookup
  // that accepted it would return 3 instead of 7.
  retired.Status = 1;
  WriteUsers({retired, WithPassword(common::MakeUserRecord("Anna", "KEY", 7), "secret"),
              common::MakeUserRecord("Bob", "", 12)});
  struct Case {
    const char* name;
    const char* password;
    bool verified;
    int number;
  } cases[] = {
      {"Anna", "secret", true, 7},  // the retired record does not match
      {"Anna", "Secret", false, 0},  {"Anna", "", false, 0}, {"anna", "secret", false, 0},
      {"Bob", "", true, 12},  // no password: any text signs on
      {"Bob", "whatever", true, 12}, {"Carl", "", false, 0}, {"", "", false, 0},
  };
  for (const Case& c : cases) {
    // A new user for each case, so that a number left by an earlier one cannot pass for a result.
    SignedOnUser user;
    EXPECT_EQ(VerifySignOn(c.name, c.password, user), c.verified) << c.name << "/" << c.password;
    if (c.verified) {
      EXPECT_EQ(user.name, c.name);
      EXPECT_EQ(user.number, c.number);
    }
  }
}

TEST_F(VerifySignOnTest, NobodyVerifiesWithoutAUserFile) {
  SignedOnUser user;
  EXPECT_FALSE(VerifySignOn("Anna", "", user));
}

TEST_F(VerifySignOnTest, WithoutSignOnTheEnvironmentNamesTheUser) {
  EXPECT_EQ(EnvironmentUser().name, "");
  EXPECT_EQ(EnvironmentUser().number, 0);
  setenv("QBXUSER", "A name longer than fifteen", 1);
  setenv(common::kUserNumberVariable, "9", 1);
  // The name is cut after 15 characters, the blanks counted.
  EXPECT_EQ(EnvironmentUser().name, "A name longer t");
  EXPECT_EQ(EnvironmentUser().number, 9);
}

}  // namespace
}  // namespace quillbox
