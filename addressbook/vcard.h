// The card of an address record: vCard 3.0 (RFC 2426) in UTF-8, as the
// address programs and phones of other systems read it. The book's code
// page 437 text becomes UTF-8; "\", ";", "," and a line end inside a text
// are escaped; every line ends in CR LF and is folded at 75 octets without
// splitting a UTF-8 character. A record gives the same bytes every time.
//
// Properties, in this order, each only when its fields hold something:
//   BEGIN, VERSION 3.0, UID, FN, N (surname;first;;title;), ORG, TITLE,
//   ADR (;Address2;Address1;Address3;Address4;PostCode;), TEL per phone
//   field, EMAIL per address found in the notes lines, NOTE (the notes
//   lines joined by line ends), X-QUILLBOX-CODE-A.. per code field, END.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/description.h"
#include "addressbook/record.h"

namespace book {

// A phone field and the TYPE parameter of its TEL line.
struct CardPhone {
  int field;
  std::string_view type;  // for example "WORK,VOICE"
};

// Which fields of a book fill which properties (field numbers from 1; 0
// for a property the book has no field for).
struct CardFields {
  int first, surname, title;
  int position, company;
  std::array<int, 4> address;  // street, extended, locality, region lines
  int postCode;
  std::string_view addressType;  // ADR's TYPE: WORK or HOME
  std::array<CardPhone, 2> phones;
  std::array<int, 3> notes;
  int firstCode, codeCount;  // X-QUILLBOX-CODE-A and on
};

// The card's UID: the record's phone book key 3 (its book's letter, its
// link slot, DataDir) as a text of letters, digits, "-" and "." only, fit
// for a file name: the letter and the slot, "-", then DataDir without its
// closing backslash, a backslash written ".", a letter or digit as it is,
// any other byte as "-" and two hex digits. A record without a link slot
// (negative) takes "R" and its record number in place of the slot.
std::string CardUid(const BookDescription& desc, const Record& r, std::int32_t recNo,
                    std::string_view dataDir);

// The whole card of r with the given UID, CR LF line ends.
std::string CardOf(const BookDescription& desc, const CardFields& fields, const Record& r,
                   std::string_view uid);

// The name a card or a mail client shows: First and Surname with a blank
// between (either alone when the other is empty), else the company, else
// the first address line; UTF-8.
std::string CardName(const BookDescription& desc, const CardFields& fields, const Record& r);

// UTF-8 text as a vCard text value: "\" ";" "," escaped with a backslash,
// a line end (LF) as "\n".
std::string EscapeCardText(std::string_view utf8);

// A content line (without its line end) folded for the card: pieces of at
// most 75 octets, each continuation starting with a blank, never splitting
// a UTF-8 character; every piece ends in CR LF.
std::string FoldCardLine(std::string_view line);

// The e-mail addresses written in a text, in order: each word (between
// blanks) holding "@" with something before it and a "." after it,
// without the punctuation around it (<>()[],;:"').
std::vector<std::string> MailAddressesIn(std::string_view text);

// The addresses of every notes line of r, in order, each once.
std::vector<std::string> MailAddressesOf(const BookDescription& desc, const CardFields& fields,
                                         const Record& r);

}  // namespace book
