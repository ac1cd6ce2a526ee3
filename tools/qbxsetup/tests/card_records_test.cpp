// Cards made into records by the card writer's table read in reverse: the
// book's own cards come back as the same records, other programs' cards
// fill the fields they name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addressbook/record.h"
#include "addressbook/vcard.h"
#include "addressbook/vcard_read.h"
#include "firmbook/address_record.h"
#include "firmbook/firmbook_book.h"
#include "homebook/home_record.h"
#include "homebook/homebook_book.h"
#include "tools/qbxsetup/book_cards.h"

namespace {

using book::Record;

// A complaint from the reader fails the test but does not stop it, so the cards read so far are
// still returned for the caller to count.
std::vector<book::Card> Cards(std::string_view text) {
  std::vector<book::Card> cards;
  book::ReadCards(
      text, [&](book::Card&& c) { cards.push_back(std::move(c)); },
      [](int, std::string_view why) { ADD_FAILURE() << why; });
  return cards;
}

// Starts from a cleared record, so a field missing from set is expected to be blank, not ignored.
// The texts are code page 437 bytes, as in the book.
Record Filled(const book::BookDescription& d, const std::vector<std::pair<int, std::string>>& set) {
  Record r = book::ClearedRecord();
  for (const auto& [field, text] : set) book::SetFieldText(d, r, field, text);
  return r;
}

// Goes the whole way round: record to card text with CardOf, text to Card with the reader, Card to
// record with RecordOfCard. The same CardFields table serves both directions, so an entry that
// works one way only shows up here.
TEST(CardRecords, TheBooksOwnCardsComeBackAsTheSameRecords) {
  const book::BookDescription& firm = firmbook::FirmBook();
  const book::BookDescription& home = homebook::HomeBook();
  namespace f = firmbook;
  namespace h = homebook;
  // The values are chosen to strain the format: ";", "," and a backslash, which a vCard must
  // escape, bytes above 127, and gaps such as a third note without a second, which must not close
  // up on the way back.
  const struct {
    bool home;
    Record record;
  } cases[] = {
      {false, Filled(firm, {{f::kFirst, "Ren\x82"},  // code page 437 e acute
                            {f::kSurname, "Smith; Jones"},
                            {f::kTitle, "Dr"},
                            {f::kPosition, "Buyer, North"},
                            {f::kCompany, "Zeta\\Trading"},
                            {f::kAddress1, "1 High St"},
                            {f::kAddress2, "Unit 2"},
                            {f::kAddress3, "Ashmoor"},
                            {f::kAddress4, "Northwold"},
                            {f::kPostCode, "LW1 9WL"},
                            {f::kPhoneNo, "01288 554710"},
                            {f::kFaxNo, "01288 554711"},
                            {f::kNotes1, "Mail ren@zeta.example"},
                            {f::kNotes3, "Closed Mondays"},
                            {f::kCodeA, "TRADE"},
                            {f::kCodeI, "NORTH"}})},
      // FN is the company when there is no name; no name comes back.
      {false, Filled(firm, {{f::kCompany, "Pike Ropes"}, {f::kFaxNo, "02"}})},
      {false, Filled(firm, {{f::kSurname, "Solo"}, {f::kNotes2, "only the second line"}})},
      {true, Filled(home, {{h::kFirst, "Bo"},
                           {h::kSurname, "Pike"},
                           {h::kTitle, "Ms"},
                           {h::kAddress1, "3 Low Rd"},
                           {h::kAddress3, "Fenby"},
                           {h::kPostCode, "FE2 1AA"},
                           {h::kHomeNo, "01"},
                           {h::kWorkNo, "02"},
                           {h::kNotes1, "bo@pike.example sales@pike.example"},
                           {h::kNotes2, "\x9C 5 owed"}})},  // pound sign
      {true, Filled(home, {{h::kAddress1, "The Old Mill"}, {h::kWorkNo, "03"}})},
  };
  for (const auto& c : cases) {
    const book::BookDescription& d = c.home ? home : firm;
    const book::CardFields& fields = qbxsetup::CardFieldsFor(c.home);
    const std::string card = book::CardOf(d, fields, c.record, "X1-Y");
    const std::vector<book::Card> read = Cards(card);
    // Has to be an ASSERT, since read[0] is used next.
    ASSERT_EQ(read.size(), 1u) << card;
    const qbxsetup::CardRecord back = qbxsetup::RecordOfCard(d, fields, read[0]);
    // Holds for the home record with just an address and a work number too: a card need not carry
    // a person's name to count as named.
    EXPECT_TRUE(back.named);
    EXPECT_FALSE(back.cut);
    // Fields are numbered from 1, and the blank ones are compared as well, so text landing in a
    // wrong field fails twice: where it is and where it is missing.
    for (int field = 1; field <= d.FieldCount(); ++field) {
      EXPECT_EQ(book::FieldText(d, back.record, field), book::FieldText(d, c.record, field))
          << "field " << field << " of\n"
          << card;
    }
  }
}

// These cards run one way only, so the expected fields are written out by hand instead of being
// taken from a record.
TEST(CardRecords, OtherProgramsCardsFillTheFieldsTheyName) {
  const book::BookDescription& firm = firmbook::FirmBook();
  const book::BookDescription& home = homebook::HomeBook();
  namespace f = firmbook;
  namespace h = homebook;
  // Expected texts are in code page 437: the Latin-1 byte FC of the first card must arrive as 81
  // and F6 as 94. What has no place in the expected list must vanish, such as the department
  // "Sales" in the second card and the fax number 09 in the home card. That home card's four note
  // lines must fit three fields, so the last field takes "three", "four" and the one address the
  // notes did not already contain.
  const struct {
    bool home;
    std::string_view card;
    std::vector<std::pair<int, std::string>> fields;
  } cases[] = {
      // 2.1 with quoted-printable Latin-1; a cell phone takes the free voice field.
      {false,
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:M=FCller;J=F6rg\r\n"
       "TEL;CELL:0700\r\nTEL;WORK;FAX:0800\r\nEND:VCARD\r\n",
       {{f::kFirst, "J\x94rg"},
        {f::kSurname, "M\x81ller"},
        {f::kPhoneNo, "0700"},
        {f::kFaxNo, "0800"}}},
      // 4.0 without N: FN split at its last blank; a tel: URI; a character
      // code page 437 lacks; the HOME address before the WORK one is passed over.
      {false,
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Anna Maria Lee\r\nADR;TYPE=home:;;9 Home St;;;;\r\n"
       "ADR;TYPE=work:PO Box 7;;;Leeds;;LS1;UK\r\nTEL;VALUE=uri;TYPE=\"voice,work\":tel:+44 1\r\n"
       "ORG:\xE2\x84\x97 Records;Sales\r\nEND:VCARD\r\n",
       {{f::kFirst, "Anna Maria"},
        {f::kSurname, "Lee"},
        {f::kCompany, "? Records"},
        {f::kAddress2, "PO Box 7"},
        {f::kAddress3, "Leeds"},
        {f::kAddress4, "UK"},
        {f::kPostCode, "LS1"},
        {f::kPhoneNo, "+44 1"}}},
      // Notes past the third line join it; an address the notes lack is added.
      {true,
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Pike;Bo;;;\r\nEMAIL:bo@pike.example\r\n"
       "EMAIL;TYPE=INTERNET:new@pike.example\r\nNOTE:one bo@pike.example\\ntwo\\nthree\\nfour\r\n"
       "TEL;TYPE=WORK:02\r\nTEL;TYPE=HOME:01\r\nTEL;TYPE=FAX:09\r\nEND:VCARD\r\n",
       {{h::kFirst, "Bo"},
        {h::kSurname, "Pike"},
        {h::kHomeNo, "01"},
        {h::kWorkNo, "02"},
        {h::kNotes1, "one bo@pike.example"},
        {h::kNotes2, "two"},
        {h::kNotes3, "three four new@pike.example"}}},
      {true,
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nEMAIL:ann@lee.example\r\nEND:VCARD\r\n",
       {{h::kFirst, "Ann"}, {h::kSurname, "Lee"}, {h::kNotes1, "ann@lee.example"}}},
  };
  for (const auto& c : cases) {
    const book::BookDescription& d = c.home ? home : firm;
    const std::vector<book::Card> read = Cards(c.card);
    ASSERT_EQ(read.size(), 1u);
    const qbxsetup::CardRecord back =
        qbxsetup::RecordOfCard(d, qbxsetup::CardFieldsFor(c.home), read[0]);
    // Built with the same setter as the records of the round trip, so both sides are compared as
    // stored field text.
    const Record expected = Filled(d, c.fields);
    for (int field = 1; field <= d.FieldCount(); ++field) {
      EXPECT_EQ(book::FieldText(d, back.record, field), book::FieldText(d, expected, field))
          << "field " << field << " of\n"
          << c.card;
    }
  }
}

// Covers the two flags a caller gets beside the record: cut for text that did not fit its field,
// named for a card with something to file it under.
TEST(CardRecords, TellsACutFieldAndACardWithoutNameCompanyOrAddress) {
  const book::BookDescription& d = firmbook::FirmBook();
  const book::CardFields& fields = qbxsetup::CardFieldsFor(false);
  // Wraps the body in a minimal 3.0 card. at(0) throws when no card was read, which fails the test
  // instead of reading past the end of the vector.
  const auto of = [&](std::string_view body) {
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\n" + std::string(body) + "END:VCARD\r\n";
    return qbxsetup::RecordOfCard(d, fields, Cards(card).at(0));
  };
  const qbxsetup::CardRecord longName = of("N:" + std::string(200, 'x') + ";;;;\r\n");
  EXPECT_TRUE(longName.cut);
  // The surname must fill its field exactly: text that is too long is shortened, not dropped.
  EXPECT_EQ(book::FieldText(d, longName.record, firmbook::kSurname).size(),
            d.Field(firmbook::kSurname).capacity);
  // The counterpart with a name that fits, so a flag that was simply always set would be caught.
  EXPECT_FALSE(of("N:Lee;Ann;;;\r\n").cut);
  // A telephone number and a note do not name a card.
  EXPECT_FALSE(of("TEL:01\r\nNOTE:no one\r\n").named);
  // N and FN are present but empty, so it is their content that counts, not the property lines.
  EXPECT_FALSE(of("N:;;;;\r\nFN:\r\n").named);
  // A street alone is enough.
  EXPECT_TRUE(of("ADR:;;1 High St;;;;\r\n").named);
}

}  // namespace
