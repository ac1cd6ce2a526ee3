// The card reader: what other programs write, read back property by
// property, and the cards that do not read.
#include "addressbook/vcard_read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Read {
  std::vector<book::Card> cards;
  std::vector<std::string> damaged;  // "number: why"
};

Read ReadAll(std::string_view text) {
  Read r;
  book::ReadCards(
      text, [&](book::Card&& c) { r.cards.push_back(std::move(c)); },
      [&](int n, std::string_view why) {
        // The reason arrives as a view, so it is copied into a string of its own before the
        // callback returns.
        r.damaged.push_back(std::to_string(n) + ": " + std::string(why));
      });
  return r;
}

// The single card of text; its property named name, as "value|TYPE,TYPE".
std::string PropertyOf(std::string_view text, std::string_view name) {
  const Read r = ReadAll(text);
  // A wrong number of cards or a missing property comes back as a text in angle brackets, so the
  // comparison fails with a readable message instead of a null pointer being followed. A property
  // without types ends in a bare "|".
  if (r.cards.size() != 1) return "<" + std::to_string(r.cards.size()) + " cards>";
  const book::CardProperty* p = r.cards[0].Find(name);
  if (p == nullptr) return "<none>";
  std::string out = p->value + "|";
  for (std::size_t i = 0; i < p->types.size(); ++i) out += (i ? "," : "") + p->types[i];
  return out;
}

// Unfolding takes off just one blank or tab, so the second blank before "three" stays as the space
// between the words. A quoted-printable soft line end takes off none, which keeps the blank before
// "au". Values come out as UTF-8 whatever their CHARSET: FC in ISO-8859-1 becomes C3 BC. They are
// otherwise left as written, with the ";" between the parts of N and the "tel:" of a URI still
// there.
TEST(CardRead, ReadsEachVersionsLineForms) {
  const struct {
    std::string_view text, property, expected;
  } cases[] = {
      // Folded lines, CR LF or LF, a blank or a tab leading the continuation.
      {"BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:one two\r\n  three\r\nEND:VCARD\r\n", "NOTE",
       "one two three|"},
      {"BEGIN:VCARD\nVERSION:4.0\nNOTE:caf\n\t\xC3\xA9\nEND:VCARD\n", "NOTE", "caf\xC3\xA9|"},
      // Names and parameters in either case, a group dropped, 4.0's quoted lists.
      {"begin:vcard\r\nversion:3.0\r\nitem1.tel;type=work;Type=voice:01\r\nend:vcard\r\n", "TEL",
       "01|WORK,VOICE"},
      {"BEGIN:VCARD\r\nVERSION:4.0\r\nTEL;VALUE=uri;TYPE=\"work,fax\":tel:02\r\nEND:VCARD\r\n",
       "TEL", "tel:02|WORK,FAX"},
      // 2.1: bare types, quoted-printable with a soft line end, its CHARSET.
      {"BEGIN:VCARD\r\nVERSION:2.1\r\nTEL;HOME;VOICE:03\r\nEND:VCARD\r\n", "TEL", "03|HOME,VOICE"},
      {"BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:caf=C3=A9=\r\n"
       " au lait=0D=0Asecond\r\nEND:VCARD\r\n",
       "NOTE", "caf\xC3\xA9 au lait\r\nsecond|"},
      {"BEGIN:VCARD\r\nVERSION:2.1\r\nN;QUOTED-PRINTABLE;CHARSET=ISO-8859-1:M=FCller;J=\r\n"
       "=F6rg\r\nEND:VCARD\r\n",
       "N", "M\xC3\xBCller;J\xC3\xB6rg|"},
      {"BEGIN:VCARD\r\nVERSION:2.1\r\nORG;CHARSET=WINDOWS-1252:\x80 \xE9\r\nEND:VCARD\r\n", "ORG",
       "\xE2\x82\xAC \xC3\xA9|"},
      // A value that holds ":" and a quoted parameter that does.
      {"BEGIN:VCARD\r\nVERSION:3.0\r\nURL;X-A=\"a:b\":http://x\r\nEND:VCARD\r\n", "URL",
       "http://x|"},
  };
  for (const auto& c : cases) EXPECT_EQ(PropertyOf(c.text, c.property), c.expected) << c.text;
}

// Both \n and \N give a line feed, and a backslash with nothing after it is kept as it stands.
TEST(CardRead, TakesTheEscapesOff) {
  EXPECT_EQ(book::CardText("a\\,b\\;c\\\\d\\ne\\Nf\\:g"), "a,b;c\\d\ne\nf:g");
  EXPECT_EQ(book::CardText("trailing\\"), "trailing\\");
  // The value is split at bare semicolons before the escapes come off, so "Ash\;moor" stays one
  // component. The four components present are filled up with empty ones to the seven asked for.
  EXPECT_EQ(book::CardComponents(";Unit 2;1 High St\\\\\\, East;Ash\\;moor", 7),
            (std::vector<std::string>{"", "Unit 2", "1 High St\\, East", "Ash;moor", "", "", ""}));
  EXPECT_EQ(book::CardComponents("", 2), (std::vector<std::string>{"", ""}));
}

TEST(CardRead, DamagedCardsAreNamedAndTheOthersStillRead) {
  const std::string good = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Good\r\nEND:VCARD\r\n";
  // A second BEGIN:VCARD ends the unfinished card before it and starts a new one, so the good card
  // still reads. The control byte's text is two literals because \x01 followed directly by b would
  // be read as one longer escape.
  const struct {
    std::string text;
    std::string damage;
  } cases[] = {
      {"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cut", "1: no END:VCARD"},
      {"BEGIN:VCARD\r\nFN:No end\r\n" + good, "1: no END:VCARD"},
      {"BEGIN:VCARD\r\nFN:a\x01"
       "b\r\nEND:VCARD\r\n" +
           good,
       "1: a control byte in a line"},
      {"BEGIN:VCARD\r\nFN:" + std::string(1 << 20, 'x') + "\r\nEND:VCARD\r\n" + good,
       "1: a line over 262144 octets"},
      {"BEGIN:VCARD\r\nno colon here\r\nEND:VCARD\r\n" + good, "1: a line without \":\""},
      {"BEGIN:VCARD\r\nVERSION:5.0\r\nEND:VCARD\r\n" + good, "1: an unknown VERSION 5.0"},
      {"BEGIN:VCARD\r\nNOTE;CHARSET=KOI8-R:x\r\nEND:VCARD\r\n" + good,
       "1: an unknown CHARSET KOI8-R"},
      {"junk\r\nmore junk\r\n" + good, "1: text outside a card"},
  };
  for (const auto& c : cases) {
    const Read r = ReadAll(c.text);
    // One report is expected for each text, so the two junk lines count as a single piece of
    // damage, and the damaged card itself must not be delivered.
    EXPECT_EQ(r.damaged, std::vector<std::string>{c.damage}) << c.text.substr(0, 60);
    const std::size_t goodCards = c.text.ends_with(good) ? 1 : 0;
    ASSERT_EQ(r.cards.size(), goodCards) << c.text.substr(0, 60);
    if (goodCards == 1) {
      EXPECT_EQ(r.cards[0].Find("FN")->value, "Good");
    }
  }
}

// A byte order mark and blank lines are passed over and case is ignored; the first line with text
// then decides, so a BEGIN:VCARD further down does not count.
TEST(CardRead, TellsAFileOfCardsByItsFirstLine) {
  EXPECT_TRUE(book::StartsWithCard("\xEF\xBB\xBF\r\n  \r\nbegin:VCard\r\n"));
  EXPECT_TRUE(book::StartsWithCard("BEGIN:VCARD"));
  EXPECT_FALSE(book::StartsWithCard("\"Ann\",\"Lee\"\r\nBEGIN:VCARD\r\n"));
  EXPECT_FALSE(book::StartsWithCard(""));
}

}  // namespace
