// Which fields of FIRMBOOK's and HOMEBOOK's records fill which vCard
// properties (addressbook/vcard.h writes the card), and the same table
// read in reverse to make a record of a card (addressbook/vcard_read.h).
#pragma once

#include "addressbook/description.h"
#include "addressbook/record.h"
#include "addressbook/vcard.h"
#include "addressbook/vcard_read.h"

namespace qbxsetup {

// HOMEBOOK's fields (home) or FIRMBOOK's.
const book::CardFields& CardFieldsFor(bool home);

struct CardRecord {
  book::Record record;
  bool cut = false;    // a field's text was longer than the field holds
  bool named = false;  // it has a name, a company or an address line
};

// The record of a card: the properties the card writer fills, each into
// its field, in code page 437 ("?" for a character it lacks) and cut to
// the field's capacity. N's parts are surname, first name and title (its
// prefix); without N, FN's last word is the surname and the rest the
// first name, unless FN is the company. The ADR of the book's TYPE is
// taken, else the first; its post office box fills an empty extended
// line and its country an empty region line. A TEL goes to the phone
// field of its TYPE (a fax only to a fax field), one of another TYPE to
// the first empty voice field. NOTE's lines fill the notes lines, those
// past the last joined onto it by blanks; an EMAIL the notes do not hold
// already is added to the first empty notes line, else to the last.
CardRecord RecordOfCard(const book::BookDescription& desc, const book::CardFields& fields,
                        const book::Card& card);

}  // namespace qbxsetup
