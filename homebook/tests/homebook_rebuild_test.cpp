// "/BX" on HOMEBOOK's book, in-process on the memory console: both keys
// built again from the first names and the surnames, the key builder's
// report on row 2 without a name, the progress report on row 1.
#include <gtest/gtest.h>

#include "addressbook/tests/book_fixture.h"
#include "homebook/home_record.h"
#include "homebook/homebook_book.h"
#include "homebook/tests/stored_sets.h"

namespace homebook {
namespace {

class HomebookRebuildTest : public firmbook::testing::ProgramTest {
 protected:
  int RunHome(std::vector<std::string> args = {}) {
    return RunProgram([&args] { book::RunBook(HomeBook(), args); });
  }
  // Ins, each contact's first name and surname, F2; Esc ends Add.
  void AddNames(const std::vector<std::pair<std::string, std::string>>& names) {
    Press(common::kKeyIns);
    for (const auto& [first, surname] : names) {
      Type(first);
      Press(common::kKeyEnter);
      Type(surname);
      Press(common::kKeyF2);
    }
    Press(common::kKeyEsc);
  }
  std::vector<std::string> Keys(int keyNo) const {
    std::vector<std::string> keys;
    for (const testing::Stored& s :
         testing::ReadInKeyOrder(DosDataDir() + "PNAMES30", sizeof(HomeRecord), keyNo))
      keys.push_back(s.key);
    return keys;
  }
};

TEST_F(HomebookRebuildTest, KeysFromFirstNameAndSurnameReportedOnRowsOneAndTwo) {
  AddNames({{"Carl", "Brown"}, {"anna", "Smithers-Jones-Fotheringa"}, {"Bert", "Adams"}});
  Press(common::kKeyEsc);
  ASSERT_EQ(RunHome(), 0);
  const std::vector<std::string> key1 = {"ANNA", "BERT", "CARL"};
  const std::vector<std::string> key2 = {"ADAMS", "BROWN", "SMITHERS-JONES-FOTHERINGA"};
  ASSERT_EQ(Keys(1), key1);
  ASSERT_EQ(Keys(2), key2);

  // The index goes; the rebuild makes it again from the records.
  std::filesystem::remove(DataDir() / "PNAMES30.IX");
  Restart();
  ASSERT_EQ(RunHome({"/BX"}), 0);
  EXPECT_EQ(Row(2), " Building Key 2" + std::string(65, ' '));
  EXPECT_EQ(Row(1).substr(0, 33), " Working on Key >>2 Records read ") << Row(1);
  EXPECT_EQ(Keys(1), key1);
  EXPECT_EQ(Keys(2), key2);
}

}  // namespace
}  // namespace homebook
