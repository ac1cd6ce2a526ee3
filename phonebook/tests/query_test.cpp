// phonebook --query as a script runs it: no terminal (standard input and
// output are files), the lines it prints and its exit codes.
#include "phonebook/query.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "phonebook/tests/phone_suite.h"

namespace phonebook::testing {
namespace {

class QueryTest : public PhoneSuite {
 protected:
  struct Run {
    int code;
    std::string out, err;
  };
  // phonebook with arguments (already quoted) in the suite directory as Anna.
  Run Query(const std::string& arguments, const std::string& env = "") {
    const std::filesystem::path out = root_ / "out", err = root_ / "err";
    const int code =
        Shell(suite_, "QBXUSER=Anna QBXUSERNO=7 " + env + " " + Quoted(QBX_PHONEBOOK_PATH) + " " +
                          arguments + " </dev/null >" + Quoted(out.string()) + " 2>" +
                          Quoted(err.string()));
    return {code, FileBytes(out), FileBytes(err)};
  }
};

TEST_F(QueryTest, PrintsTheMatchesOfBothBooksAsTabSeparatedUtf8) {
  MakeBothBooks();
  const struct {
    std::string text;
    int code;
    std::string out;
  } cases[] = {
      {"smi", kQueryFound,
       "Adams\tSmithers & Co\t0161 22\t\tC\n"
       "Smith\tAcme Ltd\t0200 300\t0200 301\tC\n"
       "smithson\tBert\t0777 888\t\tP\n"},
      {"ACME", kQueryFound,
       "Acme\tAcme Ltd\t0200 100\t\tC\n"
       "Smith\tAcme Ltd\t0200 300\t0200 301\tC\n"},
      {"anna", kQueryFound, "Jones\tAnna\t0123 456\t\tP\n"},
      // Typed in UTF-8, stored in code page 437.
      {"m\xC3\xBC", kQueryFound, "M\xC3\xBCller\tJ\xC3\xBCrgen\t030 1234\t\tP\n"},
      {"zebra", kQueryNothing, ""},
  };
  for (const auto& c : cases) {
    const Run r = Query("--query " + Quoted(c.text));
    EXPECT_EQ(r.code, c.code) << c.text << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.text;
    EXPECT_EQ(r.err, "") << c.text;
  }
  // An empty text lists every entry.
  const Run all = Query("--query ''");
  EXPECT_EQ(all.code, kQueryFound);
  EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 6) << all.out;
}

TEST_F(QueryTest, AWrongCommandLineGivesTheUsageAndExitCode2) {
  MakeBothBooks();
  for (const char* args : {"--query", "--query a b", "--find a", "a", "--query= a"}) {
    const Run r = Query(args);
    EXPECT_EQ(r.code, kQueryUsage) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_NE(r.err.find("Usage: phonebook"), std::string::npos) << args;
  }
  EXPECT_EQ(Query("--help").code, 0);
}

TEST_F(QueryTest, NoPhoneBookOrNoSettingsSaySoWithExitCode3) {
  Run r = Query("--query a");
  EXPECT_EQ(r.code, kQueryUnreadable);
  EXPECT_NE(r.err.find("No phone book in " + DosData().substr(0, DosData().size() - 1) + "\n"),
            std::string::npos)
      << r.err;
  // The failed open leaves nothing behind, not even a control file.
  EXPECT_FALSE(std::filesystem::exists(Data() / "PHONE30.DIA"));

  std::filesystem::remove(suite_ / "GEN30.DAT");
  r = Query("--query a");
  EXPECT_EQ(r.code, kQueryUnreadable);
  EXPECT_NE(r.err.find("Missing or Bad Definition file"), std::string::npos) << r.err;
}

TEST_F(QueryTest, ADamagedPhoneBookGivesItsEngineError) {
  MakeBothBooks();
  // A set that was not closed properly: the dirty byte of the data header.
  std::string dat = FileBytes(Data() / "PHONE30.DAT");
  ASSERT_GT(dat.size(), 202u);
  dat[20] = 1;
  std::ofstream(Data() / "PHONE30.DAT", std::ios::binary) << dat;
  const Run r = Query("--query a");
  EXPECT_EQ(r.code, kQueryUnreadable);
  EXPECT_EQ(r.err, "phonebook: Error 10010\n");
}

TEST_F(QueryTest, ThePhoneDirectoryComesFromTheCompanyBooksConfiguration) {
  // FIRMBOOK's configuration in DataPath names the user's phone directory.
  std::string config(153, '\0');
  const std::string path = "C:\\PHONES\\%UserDir%";
  config[102] = static_cast<char>(path.size());
  config.replace(103, path.size(), path);
  std::ofstream(Data() / "CACFG30.DAT", std::ios::binary) << config;
  std::filesystem::create_directories(root_ / "PHONES" / "USER007");
  MakePhoneBook("C:\\PHONES\\USER007\\PHONE30", {{'C', 0, "Ward", "Kiln", "5", "", "C:\\X\\"}},
                DosData() + "QBX_WS.LOG");
  const Run r = Query("--query w");
  EXPECT_EQ(r.code, kQueryFound) << r.err;
  EXPECT_EQ(r.out, "Ward\tKiln\t5\t\tC\n");
  EXPECT_EQ(Query("--query w", "QBXUSERNO=8").err,
            "phonebook: No phone book in C:\\PHONES\\USER008\n");
}

TEST_F(QueryTest, NothingIsWrittenToThePhoneBook) {
  MakeBothBooks();
  const std::string before = PhoneFiles(Data());
  for (const char* text : {"smi", "", "zebra"}) Query("--query " + Quoted(text));
  EXPECT_EQ(PhoneFiles(Data()), before);
}

}  // namespace
}  // namespace phonebook::testing
