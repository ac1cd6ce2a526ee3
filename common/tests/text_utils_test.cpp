/*
 * Checks the string conversions, the keyed text scrambler and the creation of directory paths. The
 * first two work on values alone and are tested with tables of inputs and answers. The path tests
 * need a disk, so their fixture makes a scratch directory current and the relative DOS paths land
 * there.
 */
#include "common/text_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/scramble.h"
#include "common/tests/screen_fixture.h"

namespace common {
namespace {

// UpperStr changes a to z only: the backquote and brace just outside that range and the byte 84h
// stay. The lowest int is written as a subtraction because 2147483648 does not fit an int.
TEST(TextUtils, Conversions) {
  struct Case {
    std::string got, expected;
  } cases[] = {
      {TrimRight("  "), ""},
      {TrimRight(" a "), " a"},
      {TrimRight(""), ""},
      {TrimRight("ab"), "ab"},
      {UpperStr("abz{`AZ 1\x84"), "ABZ{`AZ 1\x84"},
      {Spaces(0), ""},
      {Spaces(-3), ""},
      {Spaces(3), "   "},
      {WordToStr(0), "0"},
      {WordToStr(65535), "65535"},
      {IntToStr(-2147483647 - 1), "-2147483648"},
      {IntToStr(100), "100"},
      {HexWord(0), "0000"},
      {HexWord(0x0A3F), "0A3F"},
      {HexWord(0xFFFF), "FFFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

// Positions count from 1 and wrap after the key's length: 8 in a key of 4 gives 4, and 9 gives 1
// again. Length 0 gives 0 instead of dividing by zero.
TEST(TextUtils, KeyIndexRepeatsTheKey) {
  const int cases[][3] = {{8, 4, 4}, {9, 4, 1}, {1, 4, 1}, {3, 1, 1}, {5, 7, 5}, {3, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(KeyIndex(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(Scrambler, DecodingInvertsEncoding) {
  const std::string text = "Jane Smith \xff\x01\x80";
  for (std::string_view key : {"", "Q", "QBOX", "a longer key than the text itself"}) {
    const std::string coded = ScrambleText(text, key, true);
    EXPECT_EQ(coded.size(), text.size());
    EXPECT_NE(coded, text);
    EXPECT_EQ(ScrambleText(coded, key, false), text) << key;
  }
}

TEST(Scrambler, OneLetterKeyAddsLetterPlusOneModulo256) {
  const std::string coded = ScrambleText(std::string("A\xF0", 2), "B", true);
  // 65 + 66 + 1 = 132 would read as negative where char is signed, hence the cast. The second byte
  // is 240 + 66 + 1 = 307, less 256 is 51.
  EXPECT_EQ(static_cast<unsigned char>(coded[0]), 'A' + 'B' + 1);
  EXPECT_EQ(static_cast<unsigned char>(coded[1]), (0xF0 + 'B' + 1) % 256);
}

// Worked out by hand: each byte plus its key letter plus the letter's place
// in the key, the key repeated, modulo 256.
TEST(Scrambler, KnownAnswersOfKeyWords) {
  const struct {
    std::string_view text, key, coded;
  } cases[] = {
      {"AAAAA", "QBOX", "\x93\x85\x93\x9D\x93"},  // the fifth repeats Q with 1
      {"Jane", "QBOX", "\x9C\xA5\xC0\xC1"},
      {"Smith", "KEY", "\x9F\xB4\xC5\xC0\xAF"},
      {"\xFF\xF0", "QB", "\x51\x34"},  // past 255 it wraps
  };
  // In "Smith" with "KEY", t is the fourth letter and meets K again: 74h + 4Bh + 1 = C0h.
  for (const auto& c : cases) {
    EXPECT_EQ(ScrambleText(c.text, c.key, true), c.coded) << c.text << " " << c.key;
    EXPECT_EQ(ScrambleText(c.coded, c.key, false), c.text) << c.text << " " << c.key;
  }
}

TEST(Scrambler, EmptyKeyUsesTheDefaultWord) {
  EXPECT_EQ(DefaultKeyWord().size(), 4u);
  EXPECT_EQ(ScrambleText("Jones", "", true), ScrambleText("Jones", DefaultKeyWord(), true));
  EXPECT_EQ(ScrambleText("", "KEY", true), "");
  EXPECT_EQ(ScrambleText("", "", false), "");
}

class MakePathTest : public ::testing::Test {
 protected:
  testing::ScratchDirectory scratch;
  // Refers to the path held by scratch, so scratch must be declared first: members are initialised
  // in that order.
  const std::filesystem::path& dir_ = scratch.path();
};

TEST_F(MakePathTest, CreatesMissingLevels) {
  int code = -1;
  bool ok = false;
  MakePath("A\\B", code, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "A" / "B"));
}

TEST_F(MakePathTest, ExistingDirectoryIsLeftAlone) {
  std::filesystem::create_directory(dir_ / "DATA");
  // Creating an entry would change the parent's write time, so an equal stamp shows that "data"
  // was matched to DATA without touching the disk.
  const auto stamp = std::filesystem::last_write_time(dir_);
  int code = -1;
  bool ok = false;
  MakePath("data", code, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(std::filesystem::last_write_time(dir_), stamp);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "data"));
}

TEST_F(MakePathTest, ReportsTheLastLevelThatFailed) {
  // A file stands where a directory level should be.
  {
    std::FILE* f = std::fopen((dir_ / "F").c_str(), "w");
    (void)std::fclose(f);
  }
  int code = 0;
  bool ok = true;
  MakePath("F\\SUB", code, ok);
  EXPECT_FALSE(ok);
  // DOS error 3 is "path not found": SUB cannot be made below a plain file. Both results start at
  // their success values, so MakePath must set them.
  EXPECT_EQ(code, 3);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "F"));
}

}  // namespace
}  // namespace common
