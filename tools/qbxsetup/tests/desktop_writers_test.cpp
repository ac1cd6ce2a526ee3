// The writers behind qbxsetup export, query and reminders, in-process: the
// card of a record (escapes, folding, UTF-8, the properties of both books),
// the query's match, and the iCalendar and remind texts of a reminder file.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <string>
#include <vector>

#include "addressbook/record.h"
#include "addressbook/vcard.h"
#include "common/reminder_record.h"
#include "firmbook/address_record.h"
#include "firmbook/firmbook_book.h"
#include "homebook/home_record.h"
#include "homebook/homebook_book.h"
#include "tools/qbxsetup/book_cards.h"
#include "tools/qbxsetup/book_query.h"
#include "tools/qbxsetup/reminders_out.h"

namespace {

using book::Record;

constexpr std::string_view kDataDir = "C:\\QUILL\\DATA\\";

// Splits at CR LF alone, so a lone LF stays inside its line and spoils the comparison. A last
// piece without CR LF is marked: "a\r\nb" gives "a" and "b<no CR LF>", which no expected line
// equals.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(text.substr(pos) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

TEST(CardText, EscapesTheSeparatorsAndLineEnds) {
  // The sixth case puts the four special characters side by side. Each must be escaped once,
  // giving eight characters; escaping backslashes after the others would double the ones just
  // added.
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"plain", "plain"},
      {"a;b", "a\\;b"},
      {"a,b", "a\\,b"},
      {"back\\slash", "back\\\\slash"},
      {"two\nlines", "two\\nlines"},
      {"\\;,\n", "\\\\\\;\\,\\n"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(book::EscapeCardText(c.in), c.out) << c.in;
}

// The limit of 75 leaves out the CR LF but includes the space that opens a continuation line, so
// later pieces have room for 74 octets of text: 150 letters fold into 75, 74 and 1.
TEST(CardText, FoldsAt75OctetsWithoutSplittingACharacter) {
  const std::string e = "\xC3\xA9";         // 2 octets
  const std::string euro = "\xE2\x82\xAC";  // 3 octets
  const struct {
    std::string line;
    std::vector<std::string> pieces;
  } cases[] = {
      {std::string(75, 'a'), {std::string(75, 'a')}},
      {std::string(76, 'a'), {std::string(75, 'a'), " a"}},
      {std::string(75 + 74 + 1, 'a'), {std::string(75, 'a'), " " + std::string(74, 'a'), " a"}},
      // The 75th octet would be the first of a two-octet letter: it moves on.
      {std::string(74, 'a') + e + "b", {std::string(74, 'a'), " " + e + "b"}},
      // A three-octet character across the 75th octet moves on whole.
      {std::string(73, 'a') + euro, {std::string(73, 'a'), " " + euro}},
      {std::string(72, 'a') + euro, {std::string(72, 'a') + euro}},
  };
  for (const auto& c : cases) {
    const std::string folded = book::FoldCardLine(c.line);
    EXPECT_EQ(Lines(folded), c.pieces) << c.line;
    for (const std::string& piece : Lines(folded)) EXPECT_LE(piece.size(), 75u);
  }
}

// Brackets, commas, a "mailto:" in front and a full stop at the end are not part of an address.
// The fourth case lists what is no address: an @ alone, a domain without a dot or with one at its
// start, nothing before the @, and two @ in one word.
TEST(CardText, FindsTheMailAddressesOfANotesLine) {
  const struct {
    std::string_view text;
    std::vector<std::string> found;
  } cases[] = {
      {"anna@example.org", {"anna@example.org"}},
      {"Mail: <anna@example.org>, or bo@mail.example.com.",
       {"anna@example.org", "bo@mail.example.com"}},
      {"mailto:sales@firm.example", {"sales@firm.example"}},
      {"meet @ noon; a@b; x@.y; @example.org; a@b@c.d", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(book::MailAddressesIn(c.text), c.found) << c.text;
}

// The UID joins the kind of book (C or P), the link slot and the data directory, so it stays the
// same for as long as those do. In the directory a backslash becomes a dot, the last one is
// dropped, and other awkward characters become a hyphen and their hex code: a colon is -3A, a
// space -20, an underscore -5F.
TEST(CardUid, IsKey3AsAFileNameSafeText) {
  const book::BookDescription& firm = firmbook::FirmBook();
  const book::BookDescription& home = homebook::HomeBook();
  Record r = book::ClearedRecord();
  book::SetLinkSlot(r, 12);
  EXPECT_EQ(book::CardUid(firm, r, 5, kDataDir), "C12-C-3A.QUILL.DATA");
  EXPECT_EQ(book::CardUid(home, r, 5, kDataDir), "P12-C-3A.QUILL.DATA");
  EXPECT_EQ(book::CardUid(firm, r, 5, "D:\\MY BOOK_1\\"), "C12-D-3A.MY-20BOOK-5F1");
  // A negative slot means the record has no link. The UID then falls back on the record number
  // passed in, with an R in front so that CR5 cannot be taken for slot 5.
  book::SetLinkSlot(r, -1);
  EXPECT_EQ(book::CardUid(firm, r, 5, kDataDir), "CR5-C-3A.QUILL.DATA");
}

// Two fields are left empty on purpose of the layout: the second notes line and the code after
// kCodeA. The cards expected below show how such gaps are treated.
Record FirmRecord() {
  const book::BookDescription& d = firmbook::FirmBook();
  Record r = book::ClearedRecord();
  book::SetLinkSlot(r, 3);
  const std::pair<int, std::string_view> fields[] = {
      {firmbook::kFirst, "Ren\x82"},  // code page 437 e acute
      {firmbook::kSurname, "Smith; Jones"},  {firmbook::kTitle, "Dr"},
      {firmbook::kPosition, "Buyer, Sales"}, {firmbook::kCompany, "A\\B Ltd"},
      {firmbook::kAddress1, "1 High St"},    {firmbook::kAddress2, "Unit 2"},
      {firmbook::kAddress3, "Ashmoor"},      {firmbook::kAddress4, "Northwold"},
      {firmbook::kPostCode, "LW1 9WL"},      {firmbook::kPhoneNo, "01288 554710"},
      {firmbook::kFaxNo, "01288 554711"},    {firmbook::kNotes1, "ren@firm.example"},
      {firmbook::kNotes3, "Closed Mondays"}, {firmbook::kCodeA, "TRADE"},
      {firmbook::kCodeA + 2, "NORTH"},
  };
  // Texts are given in code page 437, the character set of the record, not in UTF-8.
  for (const auto& [field, text] : fields) book::SetFieldText(d, r, field, text);
  return r;
}

TEST(Card, OfAFirmbookRecordHoldsEveryField) {
  const book::BookDescription& d = firmbook::FirmBook();
  const std::string card = book::CardOf(d, qbxsetup::CardFieldsFor(false), FirmRecord(), "C3-X");
  // The title goes into the prefix place of N and is absent from FN. ADR holds the second address
  // line before the first, since vCard puts the extended address ahead of the street. An empty
  // notes line keeps its \n so the later lines stay in place, while an empty code gets no line at
  // all.
  const std::vector<std::string> expected{
      "BEGIN:VCARD",
      "VERSION:3.0",
      "UID:C3-X",
      "FN:Ren\xC3\xA9 Smith\\; Jones",
      "N:Smith\\; Jones;Ren\xC3\xA9;;Dr;",
      "ORG:A\\\\B Ltd",
      "TITLE:Buyer\\, Sales",
      "ADR;TYPE=WORK:;Unit 2;1 High St;Ashmoor;Northwold;LW1 9WL;",
      "TEL;TYPE=WORK,VOICE:01288 554710",
      "TEL;TYPE=FAX:01288 554711",
      "EMAIL;TYPE=INTERNET:ren@firm.example",
      "NOTE:ren@firm.example\\n\\nClosed Mondays",
      "X-QUILLBOX-CODE-A:TRADE",
      "X-QUILLBOX-CODE-C:NORTH",
      "END:VCARD",
  };
  EXPECT_EQ(Lines(card), expected);
  // A second call must give the same bytes: the card depends on its arguments only.
  EXPECT_EQ(book::CardOf(d, qbxsetup::CardFieldsFor(false), FirmRecord(), "C3-X"), card);
}

TEST(Card, OfAHomebookRecordHasHomeAndWorkPhonesAndNoCompany) {
  const book::BookDescription& d = homebook::HomeBook();
  Record r = book::ClearedRecord();
  book::SetFieldText(d, r, homebook::kFirst, "Anna");
  book::SetFieldText(d, r, homebook::kTitle, "Ms");
  book::SetFieldText(d, r, homebook::kAddress1, "51 Rope Walk");
  book::SetFieldText(d, r, homebook::kPostCode, "PN19 1EL");
  book::SetFieldText(d, r, homebook::kHomeNo, "01288 1");
  book::SetFieldText(d, r, homebook::kWorkNo, "01288 2");
  book::SetFieldText(d, r, homebook::kNotes2, "Birthday in May");
  // With no surname N starts with a semicolon and FN is the first name alone. The note opens with
  // \n for its empty first line, but the empty third line adds nothing at the end.
  const std::vector<std::string> expected{
      "BEGIN:VCARD",
      "VERSION:3.0",
      "UID:P0-X",
      "FN:Anna",
      "N:;Anna;;Ms;",
      "ADR;TYPE=HOME:;;51 Rope Walk;;;PN19 1EL;",
      "TEL;TYPE=HOME,VOICE:01288 1",
      "TEL;TYPE=WORK,VOICE:01288 2",
      "NOTE:\\nBirthday in May",
      "END:VCARD",
  };
  EXPECT_EQ(Lines(book::CardOf(d, qbxsetup::CardFieldsFor(true), r, "P0-X")), expected);
}

// The fields are filled from the least preferred to the most, so each check shows the new one
// winning over those already set: address, then company, then surname.
TEST(Card, NamesTheCompanyOrTheAddressWhenTheRecordHasNoName) {
  const book::BookDescription& d = firmbook::FirmBook();
  const book::CardFields& f = qbxsetup::CardFieldsFor(false);
  Record r = book::ClearedRecord();
  book::SetFieldText(d, r, firmbook::kAddress1, "1 High St");
  EXPECT_EQ(book::CardName(d, f, r), "1 High St");
  book::SetFieldText(d, r, firmbook::kCompany, "Acme");
  EXPECT_EQ(book::CardName(d, f, r), "Acme");
  book::SetFieldText(d, r, firmbook::kSurname, "Smith");
  EXPECT_EQ(book::CardName(d, f, r), "Smith");
}

TEST(Card, FoldsALongNoteOfAccentedLettersIntoWholeCharacters) {
  const book::BookDescription& d = firmbook::FirmBook();
  Record r = book::ClearedRecord();
  book::SetFieldText(d, r, firmbook::kSurname, "X");
  // 40 code page 437 letters of two UTF-8 octets each, three lines.
  const std::string accented(40, '\x82');
  for (int field : {firmbook::kNotes1, firmbook::kNotes2, firmbook::kNotes3}) {
    book::SetFieldText(d, r, field, accented);
  }
  const std::string card = book::CardOf(d, qbxsetup::CardFieldsFor(false), r, "C0-X");
  std::string unfolded;
  for (const std::string& line : Lines(card)) {
    EXPECT_LE(line.size(), 75u);
    ASSERT_FALSE(line.empty());
    // No piece starts inside a character.
    const std::size_t first = line[0] == ' ' ? 1 : 0;
    // In UTF-8 the second and later octets of a character have the top bits 10, so a piece that
    // starts with one was cut inside a letter.
    EXPECT_NE(static_cast<unsigned char>(line[first]) & 0xC0, 0x80) << line;
    // Undoes the folding: a piece with a leading space joins the line before it, any other starts
    // a new one with \n. The search below relies on those marks to find NOTE as a whole line.
    unfolded += first == 1 ? line.substr(1) : "\n" + line;
  }
  std::string e;
  for (int i = 0; i < 40; ++i) e += "\xC3\xA9";
  EXPECT_NE(unfolded.find("\nNOTE:" + e + "\\n" + e + "\\n" + e + "\n"), std::string::npos);
}

TEST(Query, MatchesNameStartsAndAddressParts) {
  const book::BookDescription& d = firmbook::FirmBook();
  const book::CardFields& f = qbxsetup::CardFieldsFor(false);
  const Record r = FirmRecord();
  // A name or company matches from its start only, so "jones" and "ltd" fail although the record
  // contains them. A mail address matches anywhere. Position and postal address are not searched.
  // The query is UTF-8 while the record is code page 437, which "REN" with its accented letter
  // puts to the test.
  const struct {
    std::string_view text;
    bool found;
  } cases[] = {
      {"ren", true},   {"REN\xC3\xA9", true}, {"smith", true}, {"a\\b", true},   {"FIRM.EX", true},
      {"@firm", true}, {"jones", false},      {"ltd", false},  {"buyer", false}, {"ashmoor", false},
  };
  for (const auto& c : cases) EXPECT_EQ(qbxsetup::QueryMatches(d, f, r, c.text), c.found) << c.text;
}

TEST(Query, TsvLineHoldsEveryFieldInUtf8) {
  const book::BookDescription& d = firmbook::FirmBook();
  const std::string line = qbxsetup::TsvLine(d, FirmRecord());
  // The 27 octets are counted in UTF-8, where the accented letter takes two: 5 + 1 + 12 + 1 + 2 +
  // 1 + 5.
  EXPECT_EQ(line.substr(0, 27), "Ren\xC3\xA9\tSmith; Jones\tDr\tBuyer");
  // Tabs stand between fields, so 23 of them make 24 columns. Empty fields keep their place.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 23);
  EXPECT_EQ(line.back(), '\n');
}

// Puts the given slots at the front and leaves the rest cleared. The caller must not pass more
// slots than the table has, as the index is not checked.
common::ReminderTable Table(const std::vector<common::ReminderSlot>& slots) {
  common::ReminderTable t;
  t.fill(common::ClearedSlot());
  for (std::size_t i = 0; i < slots.size(); ++i) t[i] = slots[i];
  return t;
}

TEST(Reminders, ReadsDatesTimesAndWarningDaysOfTheSlots) {
  std::vector<std::string> problems;
  const auto out =
      qbxsetup::RemindersOf(Table({common::MakeSlot("Undated", "", "", "0999"),
                                   common::MakeSlot("Call 100% [now]", "05/03/26", "10:30", "0003"),
                                   common::MakeSlot("Old", "01/01/85", "", "0000"),
                                   common::MakeSlot("Bad", "31/02/26", "25:00", "00x1"),
                                   common::MakeSlot("Undated", "", "", "0999")}),
                            7, problems);
  // The slot with the bad values is still returned, so a message is not lost because its date
  // cannot be read.
  ASSERT_EQ(out.size(), 5u);
  // Year 0 stands for a reminder without a date.
  EXPECT_EQ(out[0].year, 0);
  EXPECT_EQ(out[1].year, 2026);
  EXPECT_EQ(out[1].month, 3);
  EXPECT_EQ(out[1].day, 5);
  EXPECT_EQ(out[1].hour, 10);
  EXPECT_EQ(out[1].warningDays, 3);
  // Two-digit years fall into two centuries: 26 is read as 2026 and 85 as 1985.
  EXPECT_EQ(out[2].year, 1985);
  // 31 February, 25:00 and "00x1" are each treated as not given: year 0, hour -1 and no warning.
  EXPECT_EQ(out[3].year, 0);
  EXPECT_EQ(out[3].hour, -1);
  EXPECT_FALSE(out[3].warning);
  EXPECT_EQ(problems.size(), 2u);
  // Same user, date, time and message: the same UID, kept apart by a count.
  EXPECT_EQ(out[4].uid.substr(0, out[0].uid.find('@')) + "-2",
            out[4].uid.substr(0, out[4].uid.find('@')));
  // The UID depends on the user and the reminder, not on the rest of the table, so a later export
  // gives the same reminder the same UID. The same text for user 8 must differ.
  std::vector<std::string> again;
  EXPECT_EQ(
      qbxsetup::RemindersOf(Table({common::MakeSlot("Undated", "", "", "0999")}), 7, again)[0].uid,
      out[0].uid);
  EXPECT_NE(
      qbxsetup::RemindersOf(Table({common::MakeSlot("Undated", "", "", "0999")}), 8, again)[0].uid,
      out[0].uid);
}

TEST(Reminders, RemindScriptEscapesAndPlacesTheDelta) {
  std::vector<std::string> problems;
  const auto out =
      qbxsetup::RemindersOf(Table({common::MakeSlot("Every day", "", "08:15", "0999"),
                                   common::MakeSlot("Call 100% [now]", "05/03/26", "10:30", "0003"),
                                   common::MakeSlot("Party", "24/12/26", "", "0000")}),
                            7, problems);
  // Without a date REM applies to every day. The warning days follow the date as +n, ahead of AT.
  // In the message % is doubled and [ is written as a quoted expression, since remind would
  // otherwise expand them; ] needs nothing.
  EXPECT_EQ(qbxsetup::RemindersAsRemind(out),
            "# Reminders of The Quillbox\n"
            "REM AT 08:15 MSG Every day\n"
            "REM 5 Mar 2026 +3 AT 10:30 MSG Call 100%% [\"[\"]now]\n"
            "REM 24 Dec 2026 +0 MSG Party\n");
  // A backslash at the end of a line makes remind join the next line to it, so an empty expression
  // is put after it.
  EXPECT_EQ(qbxsetup::RemindText("ends in \\"), "ends in \\[\"\"]");
}

TEST(Reminders, IcsHasEventsAllDayEventsTodosAndAlarms) {
  std::vector<std::string> problems;
  const auto out =
      qbxsetup::RemindersOf(Table({common::MakeSlot("Undated; with, commas", "", "", "0999"),
                                   common::MakeSlot("Timed", "05/03/26", "10:30", "0003"),
                                   common::MakeSlot("All day", "24/12/26", "", "0000")}),
                            7, problems);
  // The time stamp is passed in rather than read from the clock, which is what makes the two texts
  // in the next check comparable.
  const std::string ics = qbxsetup::RemindersAsIcs(out, 1700000000);
  EXPECT_EQ(ics, qbxsetup::RemindersAsIcs(out, 1700000000));
  for (const std::string& line : Lines(ics)) EXPECT_EQ(line.find("<no CR LF>"), std::string::npos);

  // The returned tree belongs to the test and is freed as a whole at the end. The components
  // fetched from it are parts of the tree and must not be freed one by one.
  icalcomponent* cal = icalparser_parse_string(ics.c_str());
  ASSERT_NE(cal, nullptr);
  EXPECT_EQ(icalcomponent_count_errors(cal), 0);
  icalcomponent* todo = icalcomponent_get_first_component(cal, ICAL_VTODO_COMPONENT);
  ASSERT_NE(todo, nullptr);
  // libical takes the escapes off again, so the summary must equal the original text.
  EXPECT_STREQ(icalcomponent_get_summary(todo), "Undated; with, commas");
  // An alarm is set relative to a start, and an undated reminder has none.
  EXPECT_EQ(icalcomponent_get_first_component(todo, ICAL_VALARM_COMPONENT), nullptr);

  icalcomponent* timed = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT);
  ASSERT_NE(timed, nullptr);
  const icaltimetype start = icalcomponent_get_dtstart(timed);
  EXPECT_EQ(start.is_date, 0);
  // No zone means local time wherever the calendar is read: 10:30 stays 10:30.
  EXPECT_EQ(start.zone, nullptr);
  EXPECT_EQ(start.hour, 10);
  icalcomponent* alarm = icalcomponent_get_first_component(timed, ICAL_VALARM_COMPONENT);
  ASSERT_NE(alarm, nullptr);
  const icaltriggertype trigger =
      icalproperty_get_trigger(icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY));
  // Three warning days become a trigger of -259200 seconds, that is, before the start.
  EXPECT_EQ(icaldurationtype_as_int(trigger.duration), -3 * 86400);

  // Continues from the get_first call on cal above, so the two must stay in this order. Looking
  // for the alarm inside the event does not disturb the position, which each component keeps for
  // itself.
  icalcomponent* allDay = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT);
  ASSERT_NE(allDay, nullptr);
  EXPECT_EQ(icalcomponent_get_dtstart(allDay).is_date, 1);
  alarm = icalcomponent_get_first_component(allDay, ICAL_VALARM_COMPONENT);
  ASSERT_NE(alarm, nullptr);
  // "0000" still yields an alarm, set at the start itself, unlike the undated reminder, which has
  // none.
  EXPECT_EQ(icaldurationtype_as_int(icalproperty_get_trigger(icalcomponent_get_first_property(
                                                                 alarm, ICAL_TRIGGER_PROPERTY))
                                        .duration),
            0);
  icalcomponent_free(cal);
}

}  // namespace
