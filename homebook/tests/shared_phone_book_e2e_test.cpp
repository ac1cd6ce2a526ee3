// FIRMBOOK and HOMEBOOK under tmux writing into one phone book.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "homebook/tests/homebook_session.h"

namespace homebook {
namespace {

namespace fs = std::filesystem;
using namespace testing;  // the fixture and its helpers

TEST_F(HomebookE2E, BothBooksShareOnePhoneBookToldApartByTheLetterInKeyThree) {
  fs::create_directories(root_ / "BOOKS");
  const std::vector<std::string> dir = {"/DC:\\BOOKS"};
  {
    // Both open at once, each a station of the one suite.
    TmuxSession firm = Start(QBX_FIRMBOOK_PATH, dir);
    AtMenu(firm);
    TmuxSession s = Home(dir);
    AtMenu(s);
    // First, Surname, Title, Position, Company ... PhoneNo (field 11).
    Add(firm, {{"Carl", "Smith", "", "", "Acme Ltd", "", "", "", "", "", "0200 300"}}, 5, 2);
    Add(s, {{"Anna", "Smith", "", "", "", "", "", "", "0123 456"},
            {"Bert", "Adams", "", "", "", "", "", "", "0777 888"}});
    Command(s, "n");
    ASSERT_EQ(FirstOnScreen(s), "Anna");
    UpdateHomeNo(s, "0999 11");
    Command(firm, "n");
    UpdateField(firm, 11, "0200 999");
    Command(s, "n");
    ASSERT_EQ(FirstOnScreen(s), "Bert");
    DeleteShown(s, "     1 record  ");
    Leave(s);
    Leave(firm);
  }

  const std::string phoneBook = DosName(root_ / "suite" / "DATA" / "PHONE30");
  const auto home = ReadInKeyOrder(DosName(root_ / "BOOKS" / "PNAMES30"), 409, 1);
  ASSERT_EQ(home.size(), 1u);
  const HomeRecord anna = AsHomeRecord(home[0].bytes);
  {
    const auto entries = ReadInKeyOrder(phoneBook, 202, 3);
    ASSERT_EQ(entries.size(), 2u);
    const book::PhoneRecord c = AsPhoneRecord(entries[0].bytes);
    const book::PhoneRecord p = AsPhoneRecord(entries[1].bytes);
    EXPECT_EQ(entries[0].key, "C" + std::to_string(c.LinkSlot) + "C:\\BOOKS\\");
    EXPECT_EQ(c.Name.str(), "Smith");
    EXPECT_EQ(c.Company.str(), "Acme Ltd");
    EXPECT_EQ(c.Phone.str(), "0200 999");
    // Each book's first link slot: only the letter tells the two apart.
    EXPECT_EQ(c.LinkSlot, p.LinkSlot);
    // HOMEBOOK's: name = Surname, company = First, phone = HomeNo as
    // updated, no fax; tied to the record by its link slot.
    EXPECT_EQ(entries[1].key, "P" + std::to_string(p.LinkSlot) + "C:\\BOOKS\\");
    EXPECT_EQ(p.LinkSlot, anna.LinkSlot);
    EXPECT_EQ(p.Name.str(), "Smith");
    EXPECT_EQ(p.Company.str(), "Anna");
    EXPECT_EQ(p.Phone.str(), "0999 11");
    EXPECT_EQ(p.Fax.str(), "");
    EXPECT_EQ(p.SourceDir.str(), "C:\\BOOKS\\");
    // Keys 1 and 2: the name, and for HOMEBOOK the first name.
    const auto byName = ReadInKeyOrder(phoneBook, 202, 1);
    ASSERT_EQ(byName.size(), 2u);
    EXPECT_EQ(byName[0].key, "SMITH");
    EXPECT_EQ(byName[1].key, "SMITH");
    const auto byCompany = ReadInKeyOrder(phoneBook, 202, 2);
    ASSERT_EQ(byCompany.size(), 2u);
    EXPECT_EQ(byCompany[0].key, "ACME LTD");
    EXPECT_EQ(byCompany[1].key, "ANNA");
  }

  // FIRMBOOK's delete takes its own entry only.
  {
    TmuxSession firm = Start(QBX_FIRMBOOK_PATH, dir);
    AtMenu(firm);
    Command(firm, "n");
    DeleteShown(firm, "The database is now empty");
    Leave(firm);
  }
  const auto left = ReadInKeyOrder(phoneBook, 202, 3);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].key[0], 'P');
  EXPECT_EQ(AsPhoneRecord(left[0].bytes).Company.str(), "Anna");
}

}  // namespace
}  // namespace homebook
