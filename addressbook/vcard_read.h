// Cards read back: vCard 2.1, 3.0 and 4.0 as the address programs and
// phones of other systems write them. Lines end in CR LF, LF or CR; a line
// that starts with a blank or a tab continues the one before it. Property
// and parameter names are read in either case and a group ("item1.") is
// dropped. Version 2.1's bare parameters (WORK, QUOTED-PRINTABLE) count as
// TYPE and ENCODING; a QUOTED-PRINTABLE value is decoded, its soft line
// ends joined, and its CHARSET (UTF-8, ISO-8859-1, WINDOWS-1252, US-ASCII,
// IBM437) turned into UTF-8. Values stay escaped: CardText and
// CardComponents take the escapes off.
//
// A card that does not read is damaged and gives no properties: one
// without END:VCARD before the next BEGIN or the end of the text, a line
// without ":" or with a NUL or other control byte, a line over
// kMaxCardLine octets once unfolded, an unknown VERSION or CHARSET.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace book {

constexpr std::size_t kMaxCardLine = 256 * 1024;

struct CardProperty {
  std::string name;                // upper case, without its group
  std::vector<std::string> types;  // TYPE values, upper case, one per entry
  std::string value;               // UTF-8, still escaped
};

struct Card {
  std::string version;  // "2.1", "3.0" or "4.0"; "" when the card gives none
  std::vector<CardProperty> properties;

  // The first property of that name, nullptr for none.
  const CardProperty* Find(std::string_view name) const;
};

// Whether the first line of text that is not blank is BEGIN:VCARD.
bool StartsWithCard(std::string_view text);

// Reads every card of text in order: card for each that reads, damaged
// (with the card's number from 1 and why) for each that does not. Text
// outside the cards that is not blank counts as one damaged card for each
// stretch of it.
void ReadCards(std::string_view text, const std::function<void(Card&&)>& card,
               const std::function<void(int number, std::string_view why)>& damaged);

// A text value without its escapes: "\n" or "\N" a line end, "\\" "\;"
// "\," "\:" the character.
std::string CardText(std::string_view value);

// A structured value (N, ADR, ORG) split at each ";" that is not escaped,
// each part without its escapes; at least count parts, the missing empty.
std::vector<std::string> CardComponents(std::string_view value, std::size_t count);

}  // namespace book
