/*
 * Checks how a user record holds a password: hashing, matching, setting and clearing the hash, and
 * the rules for a new password. The records are built in memory, and the raw bytes are compared
 * where a stray write would matter.
 */
#include "quillbox/password.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/user_file.h"

namespace quillbox {
namespace {

TEST(Password, StoredAsAYescryptHashThatOnlyTheRightPasswordMatches) {
  common::UserRecord record = common::MakeUserRecord("Anna", "", 7);
  EXPECT_FALSE(HasPassword(record));
  EXPECT_TRUE(PasswordMatches(record, "")) << "no password: the name alone signs on";
  EXPECT_TRUE(PasswordMatches(record, "anything"));

  std::string hash;
  ASSERT_TRUE(HashPassword("Tr0ub4dor", hash));
  EXPECT_EQ(hash.rfind("$y$", 0), 0u) << hash;
  EXPECT_EQ(hash.find("Tr0ub4dor"), std::string::npos);
  SetPasswordHash(record, hash);
  EXPECT_TRUE(HasPassword(record));
  EXPECT_TRUE(PasswordMatches(record, "Tr0ub4dor"));
  // The near misses are an empty text, another case, a missing last letter and a trailing blank,
  // so neither trimming nor case folding may creep into the match.
  for (const char* wrong : {"", "tr0ub4dor", "Tr0ub4do", "Tr0ub4dor "}) {
    EXPECT_FALSE(PasswordMatches(record, wrong)) << wrong;
  }

  std::string again;
  ASSERT_TRUE(HashPassword("Tr0ub4dor", again));
  EXPECT_NE(again, hash) << "each hash has a salt of its own";
}

TEST(Password, SettingAndClearingTouchOnlyTheHashField) {
  common::UserRecord record = common::MakeUserRecord("Anna", "KEY", 7);
  // A pattern other than zero makes a stray clearing of these bytes visible too.
  std::memset(record.Rest, 0xA5, sizeof record.Rest);
  common::UserRecord before = record;
  std::string hash;
  ASSERT_TRUE(HashPassword("secret", hash));
  SetPasswordHash(record, hash);
  const auto* a = reinterpret_cast<const unsigned char*>(&before);
  const auto* b = reinterpret_cast<const unsigned char*>(&record);
  for (std::size_t i = 0; i < sizeof record; ++i) {
    // The hash field takes the 128 bytes from 35 to 162; the bytes on both sides must stay as they
    // were.
    if (i < 35 || i >= 163) {
      EXPECT_EQ(a[i], b[i]) << "byte " << i;
    }
  }
  SetPasswordHash(record, "");
  EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0)
      << "a cleared hash leaves no trace of the old one";
}

// An empty result means the password is acceptable. The limit is 16 characters, and an empty text,
// a control character or a trailing blank is refused.
TEST(PasswordProblem, LengthAndControlCharacters) {
  EXPECT_EQ(PasswordProblem("secret"), "");
  EXPECT_EQ(PasswordProblem(std::string(16, 'x')), "");
  EXPECT_NE(PasswordProblem(""), "");
  EXPECT_NE(PasswordProblem(std::string(17, 'x')), "");
  EXPECT_NE(PasswordProblem("tab\there"), "");
  EXPECT_NE(PasswordProblem("blank "), "");
}

}  // namespace
}  // namespace quillbox
