// The phone directory from the company book's configuration.
#include "phonebook/phone_location.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/pstring.h"

namespace phonebook {
namespace {

// CACFG30.DAT's 153 bytes with this phone path.
std::string Config(std::string_view phonePath) {
  std::string bytes(153, '\0');
  platform::PString<50> text;
  text.Clear();
  text.Assign(phonePath);
  std::memcpy(bytes.data() + 102, &text, sizeof text);
  return bytes;
}

TEST(PhoneLocation, ThePhonePathWithTheBooksSubstitutionsElseDataPath) {
  const std::vector<std::string> env = {"PHONES=F:\\SHARED", "HOME=/home/anna"};
  const struct {
    std::string config;
    std::string dir;
  } cases[] = {
      {Config("F:\\PHONE\\%UserDir%"), "F:\\PHONE\\USER007\\"},
      {Config("%phones%\\BOOK"), "F:\\SHARED\\BOOK\\"},
      {Config("G:\\"), "G:\\"},
      // No configuration, one cut short, or an empty phone path: the
      // books' default, DataPath.
      {"", "C:\\DATA\\"},
      {Config("G:\\X").substr(0, 152), "C:\\DATA\\"},
      {Config(""), "C:\\DATA\\"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PhoneDirectoryOf(c.config, "C:\\DATA", 7, env), c.dir) << c.dir;
}

TEST(PhoneLocation, TheMessageLineNamesTheDirectoryWithoutItsBackslash) {
  EXPECT_EQ(ShownDirectory("C:\\DATA\\"), "C:\\DATA");
  EXPECT_EQ(ShownDirectory("C:\\"), "C:\\");
}

}  // namespace
}  // namespace phonebook
