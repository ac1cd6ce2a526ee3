// A scratch suite for the phone book's program tests: drive C: is a scratch
// directory, the suite made there by qbxsetup (GEN30.DAT, its data
// directory DATA, the user Anna, number 7), the phone book made in it
// through the engine, and the real program run from the suite directory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "phonebook/tests/phone_book_maker.h"
#include "platform/dos_file.h"
#include "platform/testing/scratch_directory.h"

namespace phonebook::testing {

inline std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

inline std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PhoneSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QBX_DRIVE_C", root_.c_str(), 1);
    ASSERT_EQ(Shell(root_, Quoted(QBX_QBXSETUP_PATH) + " init suite >/dev/null"), 0);
    ASSERT_EQ(Shell(suite_, Quoted(QBX_QBXSETUP_PATH) + " user add Anna 7 >/dev/null"), 0);
  }
  void TearDown() override { unsetenv("QBX_DRIVE_C"); }

  // line run by sh in dir, as a station of kind 2; its exit code.
  static int Shell(const std::filesystem::path& dir, const std::string& line) {
    const std::string full = "cd " + Quoted(dir.string()) + " && QBX_NETKIND=2 " + line;
    return WEXITSTATUS(std::system(full.c_str()));
  }

  std::filesystem::path Data() const { return suite_ / "DATA"; }
  std::string DosData() const { return platform::DosNameOf(Data().string()) + "\\"; }

  // The phone book of both books in the data directory, the books' default.
  void MakeBothBooks() {
    MakePhoneBook(DosData() + "PHONE30", BothBooks(DosData()), DosData() + "QBX_WS.LOG");
  }

  // The three files of PHONE30 in dir, one after the other.
  static std::string PhoneFiles(const std::filesystem::path& dir) {
    std::string all;
    for (const char* ext : {".DAT", ".IX", ".DIA"}) {
      EXPECT_TRUE(std::filesystem::exists(dir / (std::string("PHONE30") + ext))) << ext;
      all += FileBytes(dir / (std::string("PHONE30") + ext)) + "|";
    }
    return all;
  }

  platform::testing::ScratchDirectory scratch_{"phonebook"};
  std::filesystem::path root_ = scratch_.path();
  std::filesystem::path suite_ = root_ / "suite";
};

}  // namespace phonebook::testing
