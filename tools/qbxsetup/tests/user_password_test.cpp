// qbxsetup user passwd run as a child process; USER31.DAT read back byte by
// byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/testing/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// Binary, so that offsets into the string are offsets into the file.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each test starts with a suite of two users, Anna with a key text of her own and Bob under the
// default one, so a change to one record can be checked against the other.
class UserPasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here keeps the test body from running on a half-made suite.
    ASSERT_EQ(Run("init " + Q(suite_.string()) + " --sign-on"), 0);
    ASSERT_EQ(Run("user add Anna 7 --key KEY --suite " + Q(suite_.string())), 0);
    ASSERT_EQ(Run("user add Bob 12 --suite " + Q(suite_.string())), 0);
  }
  // Quotes s for the shell; s itself must hold no single quote, which would end the quoting early.
  static std::string Q(const std::string& s) { return "'" + s + "'"; }
  // qbxsetup with arguments, standard input from input; its exit code.
  static int Run(const std::string& arguments, const std::string& input = "") {
    // printf '%s' adds no line end and leaves backslashes alone, so an empty input is the end of
    // input at once. The status of a pipeline is that of its last command, here qbxsetup.
    const std::string command = "printf '%s' " + Q(input) + " | env -u QBX_DRIVE_C " +
                                Q(QBXSETUP_PATH) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Users() const { return Bytes(suite_ / "DATA" / "USER31.DAT"); }
  std::string Passwd(const std::string& options) const {
    return "user passwd " + options + " --suite " + Q(suite_.string());
  }

  platform::testing::ScratchDirectory scratch_{"qbxsetup-passwd"};
  fs::path suite_ = scratch_.path() / "suite";
};

TEST_F(UserPasswordTest, OnlyTheUsersHashFieldChangesAndClearGivesTheRecordBack) {
  const std::string before = Users();
  ASSERT_EQ(before.size(), 2 * 533u);
  ASSERT_EQ(Run(Passwd("Anna --stdin"), "p\xC3\xA4ss word\n"), 0);
  const std::string after = Users();
  ASSERT_EQ(after.size(), before.size());
  // The hash field is bytes 35 to 162: a length byte and 127 characters. Everything before and
  // behind it must stay the same.
  EXPECT_EQ(after.substr(0, 35), before.substr(0, 35));
  EXPECT_EQ(after.substr(163), before.substr(163)) << "the rest of Anna's and all of Bob's";
  // The mark at the start of a yescrypt hash in crypt's format.
  EXPECT_EQ(after.substr(36, 3), "$y$");
  // This part of the password is plain ASCII, so it would look the same in UTF-8 and in code page
  // 437.
  EXPECT_EQ(after.find("ss word"), std::string::npos) << "never in clear";
  // The length byte must agree with the first zero byte behind the text. The cast keeps a length
  // above 127 from turning negative.
  EXPECT_EQ(static_cast<unsigned char>(after[35]), after.substr(36).find('\0'));

  ASSERT_EQ(Run(Passwd("Anna --clear")), 0);
  // Equality of the whole file means that clearing also removes the hash characters behind the
  // length byte.
  EXPECT_EQ(Users(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(suite_ / "DATA"), {}), 3)
      << "USER31.DAT and the two user directories, no temporary file";
}

TEST_F(UserPasswordTest, RefusalsLeaveTheFileAsItWas) {
  const std::string before = Users();
  // Exit code 1 stands for a user or password that is refused, 2 for options that are wrong in
  // themselves.
  struct Case {
    const char* options;
    const char* input;
    int exitCode;
  } cases[] = {
      {"Carl --stdin", "secret\n", 1},             // no such user
      {"anna --stdin", "secret\n", 1},             // names are exact
      {"Anna --stdin", "\n", 1},                   // empty
      {"Anna --stdin", "seventeen chars!!\n", 1},  // too long for the field
      {"Anna --stdin", "", 1},                     // no line at all
      {"Anna", "secret\nsecret\n", 1},             // not a terminal and no --stdin
      {"Anna --stdin --clear", "", 2},
      {"--stdin", "secret\n", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(Passwd(c.options), c.input), c.exitCode) << c.options;
    // Compared after every case, so a change is reported with the options that made it.
    EXPECT_EQ(Users(), before) << c.options;
  }
}

}  // namespace
