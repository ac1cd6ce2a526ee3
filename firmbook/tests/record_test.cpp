// FIRMBOOK's record as the library sees it: the two keys, the empty-record
// rule, the matching of Find and selection, the exact change test, and the
// phone path's substitutions.
#include "addressbook/record.h"

#include <gtest/gtest.h>

#include "addressbook/config.h"
#include "firmbook/address_record.h"
#include "firmbook/firmbook_book.h"

namespace firmbook {
namespace {

using book::Record;

// Checks the library's record rules on records built in memory, with no screen or book file. Make
// starts from a cleared record and sets the given fields by number, so a test names only those
// that matter and the rest stay empty. The records then go to the key, empty, match and compare
// functions, which get FIRMBOOK's layout from FirmBook(). The phone path test works on strings
// alone.
Record Make(std::initializer_list<std::pair<int, std::string>> fields) {
  Record r = book::ClearedRecord();
  for (const auto& [field, text] : fields) book::SetFieldText(FirmBook(), r, field, text);
  return r;
}

TEST(FirmbookRecord, FieldTableFollowsTheRecordLayout) {
  const book::BookDescription& d = FirmBook();
  ASSERT_EQ(d.FieldCount(), 24);
  EXPECT_EQ(d.recordLength, 524);
  // First and last field, a continuation line and a code field.
  EXPECT_EQ(d.Field(kFirst).offset, 8);
  // The last field starts 7 bytes before the end of the 524-byte record.
  EXPECT_EQ(d.Field(kCodeI).offset, 517);
  EXPECT_EQ(d.Field(kAddress4).capacity, 16);
  EXPECT_TRUE(d.Field(kAddress2).label.empty());
  EXPECT_EQ(d.Field(kCodeA).row, 6);
  EXPECT_EQ(d.Field(kCodeI).row, 14);
  EXPECT_TRUE(d.Field(kPostCode).upperCase);
}

TEST(FirmbookRecord, Keys) {
  // The second key is up to 10 characters of the surname, then up to 10 of the first name, with no
  // padding: "Smithers-J" and "Anna" give SMITHERS-JANNA. Only a-z are raised; code page 437
  // letters stay as they are.
  struct Case {
    std::string first, surname, company, key1, key2;
  } cases[] = {
      {"Anna", "Smithers-Jones", "Acme & Co", "ACME & CO", "SMITHERS-JANNA"},
      {"", "smith", "", "", "SMITH"},
      {"Christopher", "Ng", "a.b. sons", "A.B. SONS", "NGCHRISTOPHE"},
      {"\x81"
       "ber",
       "M\x81"
       "ller",
       "caf\x82", "CAF\x82",
       "M\x81"
       "LLER\x81"
       "BER"},
  };
  for (const Case& c : cases) {
    const Record r = Make({{kFirst, c.first}, {kSurname, c.surname}, {kCompany, c.company}});
    EXPECT_EQ(book::RecordKey(FirmBook(), r, 1), c.key1) << c.company;
    EXPECT_EQ(book::RecordKey(FirmBook(), r, 2), c.key2) << c.surname;
  }
}

TEST(FirmbookRecord, EmptyRecordLooksAtNameCompanyAndFirstAddressLine) {
  EXPECT_TRUE(book::IsEmptyRecord(FirmBook(), Make({})));
  EXPECT_TRUE(book::IsEmptyRecord(FirmBook(), Make({{kPhoneNo, "0123"}, {kNotes1, "x"}})));
  // Characters below the blank count as nothing, but a single blank in one of the five fields
  // below makes the record non-empty.
  EXPECT_TRUE(book::IsEmptyRecord(FirmBook(), Make({{kFirst, "\x05\x1F"}})));
  for (int field : {kFirst, kSurname, kPosition, kCompany, kAddress1})
    EXPECT_FALSE(book::IsEmptyRecord(FirmBook(), Make({{field, " "}}))) << field;
}

TEST(FirmbookRecord, MatchRecord) {
  const Record smith = Make({{kSurname, "Smith"}, {kCompany, "Acme"}});
  const Record smithers = Make({{kSurname, "SMITHERS"}});
  const Record blacksmith = Make({{kSurname, "Blacksmith"}});
  const Record smi = Make({{kSurname, "smi"}});
  EXPECT_TRUE(book::MatchRecord(FirmBook(), smi, smith, false));
  EXPECT_TRUE(book::MatchRecord(FirmBook(), smi, smithers, false));
  // With false a field must begin with the text sought, whatever the case; "smi" inside Blacksmith
  // is not enough. An empty field matches anything.
  EXPECT_FALSE(book::MatchRecord(FirmBook(), smi, blacksmith, false));
  EXPECT_TRUE(book::MatchRecord(FirmBook(), Make({}), blacksmith, false));
  EXPECT_FALSE(book::MatchRecord(FirmBook(), smi, smith, true));
  // With true whole fields are compared, still without regard to case.
  EXPECT_TRUE(
      book::MatchRecord(FirmBook(), Make({{kSurname, "SMITH"}, {kCompany, "acme"}}), smith, true));
}

TEST(FirmbookRecord, ChangeTestSeesLetterCaseAndIgnoresTheHead) {
  Record a = Make({{kCompany, "acme"}});
  Record b = Make({{kCompany, "Acme"}});
  EXPECT_FALSE(book::SameFields(FirmBook(), a, b));
  b = a;
  // The link slot and the reserved value lie outside the fields, so setting them is no change by a
  // user.
  book::SetLinkSlot(b, 42);
  book::SetReserved(b, 7);
  EXPECT_TRUE(book::SameFields(FirmBook(), a, b));
}

TEST(PhonePath, Substitutions) {
  // The blank after DEPT is deliberate: %DEPT% must still find it. A variable that is set but
  // empty is replaced by nothing, while an unknown name stays as written.
  const std::vector<std::string> env = {"HOME=/home/ann", "PATH=C:\\BIN", "DEPT =SALES", "EMPTY="};
  struct Case {
    std::string path, expected;
  } cases[] = {
      {"F:\\PHONE\\%UserDir%", "F:\\PHONE\\USER012"},
      {"F:\\%userdir%\\%USERDIR%", "F:\\USER012\\%USERDIR%"},
      {"F:\\%UserId%%Password%X", "F:\\X"},
      {"%path%\\PH", "C:\\BIN\\PH"},
      {"F:\\%DEPT%\\%NOSUCH%", "F:\\SALES\\%NOSUCH%"},
      {"F:\\%EMPTY%A", "F:\\A"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(book::SubstitutePhonePath(c.path, 12, env), c.expected) << c.path;
}

}  // namespace
}  // namespace firmbook
