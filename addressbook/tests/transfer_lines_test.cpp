// Label and export lines byte for byte, as tables of records and field uses.
#include "addressbook/transfer_lines.h"

#include <gtest/gtest.h>

#include "addressbook/tests/book_fixture.h"

namespace book::testing {
namespace {

using namespace firmbook;

const BookDescription& D() {
  return FirmBook();
}

// A record with every field full: each text its field's capacity long.
Record FullRecord() {
  Record r = ClearedRecord();
  for (int f = 1; f <= D().FieldCount(); ++f) {
    // Field f is filled with the letter f - 1 places after 'a', so each stretch of a line tells
    // which field it came from: c is field 3, the title, and j is field 10, the post code.
    SetFieldText(D(), r, f, std::string(D().Field(f).capacity, static_cast<char>('a' + f - 1)));
  }
  return r;
}

// Each line holds eight quoted texts, empty ones included, so a reader can go by position. The
// blank after the last part of the name stays inside the quotes, and the phone number and notes
// filled in the second case must not appear.
TEST(LabelLine, HoldsTheNameThenPositionCompanyAddressAndPostCode) {
  struct Case {
    const char* name;
    Record r;
    std::string line;
  };
  const Case cases[] = {
      {"only surname and company", Contact({{kSurname, "Smith"}, {kCompany, "Acme"}}),
       "\"Smith \",\"\",\"Acme\",\"\",\"\",\"\",\"\",\"\"\r\n"},
      {"title, first name and surname each followed by a blank",
       Contact({{kTitle, "Dr"},
                {kFirst, "Anna"},
                {kSurname, "Bell"},
                {kPosition, "Buyer"},
                {kAddress1, "1 Mill Lane"},
                {kAddress4, "Leeds"},
                {kPostCode, "LS1 2AB"},
                {kPhoneNo, "555"},
                {kNotes1, "never"}}),
       "\"Dr Anna Bell \",\"Buyer\",\"\",\"1 Mill Lane\",\"\",\"\",\"Leeds\",\"LS1 2AB\"\r\n"},
      {"an empty record", ClearedRecord(), "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"},
      {"a double quote inside a text is doubled", Contact({{kCompany, "The \"Anchor\""}}),
       "\"\",\"\",\"The \"\"Anchor\"\"\",\"\",\"\",\"\",\"\",\"\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LabelLine(D(), c.r), c.line);
  }
}

TEST(LabelLine, AFullRecordIsWrittenWholeWithItsClosingQuote) {
  const std::string line = LabelLine(D(), FullRecord());
  // Name 4 + 1 + 20 + 1 + 20 + 1, position 20, company 40, addresses 3 x 40
  // + 16, post code 8, 8 pairs of quotes, 7 commas, CR LF.
  EXPECT_EQ(line.size(), 47u + 20 + 40 + 136 + 8 + 16 + 7 + 2);
  // The sum above comes to 276, so this record does take the line past 255; smaller capacities
  // would leave that length untested.
  EXPECT_GT(line.size(), 255u);
  EXPECT_EQ(line.substr(0, 6), "\"cccc ");
  // The last 11 characters are the eight letters of the post code, its closing quote, CR and LF.
  EXPECT_EQ(line.substr(line.size() - 11), "jjjjjjjj\"\r\n");
}

TEST(ExportLine, WritesTheFirstFieldOfEachColumnInColumnOrder) {
  // A field use holds in each field's place the number, as text, of the column that field takes,
  // so Contact can build one.
  auto use = [](std::initializer_list<std::pair<int, std::string_view>> columns) {
    return Contact(columns);
  };
  const Record r = Contact({{kTitle, "Mr"},
                            {kFirst, "Ian"},
                            {kSurname, "Hart"},
                            {kCompany, "Kiln"},
                            {kAddress1, "2 Quay"},
                            {kPostCode, "B1"},
                            {kPhoneNo, "0123"}});
  struct Case {
    const char* name;
    FieldUse use;
    std::string line;
  };
  // The definition, not the record, decides how many texts a line has: an empty field that has a
  // column still writes "", while a column that no field takes writes nothing, not even a comma. A
  // number must be the whole text, so "2 " with its trailing blank takes no column.
  const Case cases[] = {
      {"the default definition: nine fields", DefaultFieldUse(D()),
       "\"Mr\",\"Ian\",\"Hart\",\"Kiln\",\"2 Quay\",\"\",\"\",\"\",\"B1\"\r\n"},
      {"columns 1, 2 and 5 only: three fields, none for 3 and 4",
       use({{kPhoneNo, "5"}, {kSurname, "1"}, {kCompany, "2"}}), "\"Hart\",\"Kiln\",\"0123\"\r\n"},
      {"two fields on one column: the first in field order",
       use({{kFirst, "2"}, {kSurname, "1"}, {kCompany, "2"}}), "\"Hart\",\"Ian\"\r\n"},
      {"empty, 0 and nonsense take no column",
       use({{kFirst, "0"}, {kSurname, "x1"}, {kCompany, "1"}, {kTitle, "-2"}, {kPhoneNo, "2 "}}),
       "\"Kiln\"\r\n"},
      {"a column beyond the field count is not written", use({{kFirst, "1"}, {kSurname, "25"}}),
       "\"Ian\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExportLine(D(), FieldsByColumn(D(), c.use), r), c.line);
  }
}

TEST(ExportLine, DoublesADoubleQuoteSoThatTheColumnsStay) {
  const Record r = Contact({{kTitle, "\""}, {kFirst, "a,\"b\""}});
  // The title, a lone quote, becomes four quotes; with its comma that is 5 characters. The first
  // name takes 9 more and its comma 1, which makes the 15 compared here.
  EXPECT_EQ(ExportLine(D(), FieldsByColumn(D(), DefaultFieldUse(D())), r).substr(0, 15),
            "\"\"\"\",\"a,\"\"b\"\"\",");
}

}  // namespace
}  // namespace book::testing
