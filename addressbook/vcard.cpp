/*
 * Turns an address record into vCard 3.0 text and derives the UID, display name and mail addresses
 * that go with it. CardOf drives the work: Utf8Field takes a field as UTF-8, EscapeCardText or
 * Structured makes it a property value, and a local CardText collects the lines, folding them
 * through FoldCardLine as they arrive. Escaping has to come before folding, since the octet limit
 * counts the line as written.
 */
#include "addressbook/vcard.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace book {

namespace {

constexpr std::size_t kFoldOctets = 75;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kCodeProperty = "X-QUILLBOX-CODE-";
constexpr std::string_view kMailPunctuation = "<>()[],;:\"'";

std::string Utf8Field(const BookDescription& desc, const Record& r, int field) {
  // Field numbers start at 1, so 0 must not reach FieldView; it gives an empty text, which callers
  // treat as nothing to write.
  if (field == 0) return {};
  return platform::Cp437ToUtf8(FieldView(desc, r, field));
}

// The fields' texts, escaped, joined by ";" (a structured value).
std::string Structured(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i != 0) out += ';';
    // Escaping part by part keeps the separators bare: "A;B" and "C" give "A\;B;C". An empty part
    // keeps its separator, as the position tells a reader which component it is.
    out += EscapeCardText(parts[i]);
  }
  return out;
}

class CardText {
 public:
  // Writes the property even when value is empty. The value must come already escaped: here a
  // separator could no longer be told from text.
  void Line(std::string_view name, std::string_view value) {
    std::string line(name);
    line += ':';
    line += value;
    text_ += FoldCardLine(line);
  }
  // A text property, left out when the text is empty.
  void Text(std::string_view name, const std::string& utf8) {
    if (!utf8.empty()) Line(name, EscapeCardText(utf8));
  }
  // Moves the text out, so this has to be the last call on a card.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

char HexDigit(int v) {
  // The mask lets a caller pass a whole byte for its low digit: 3Ah gives "A".
  return "0123456789ABCDEF"[v & 15];
}

bool IsAlnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string CardUid(const BookDescription& desc, const Record& r, std::int32_t recNo,
                    std::string_view dataDir) {
  std::string uid(1, desc.phoneLetter);
  const std::int32_t slot = LinkSlotOf(r);
  uid += slot < 0 ? "R" + std::to_string(recNo) : std::to_string(slot);
  uid += '-';
  if (!dataDir.empty() && dataDir.back() == '\\') dataDir.remove_suffix(1);
  for (unsigned char c : dataDir) {
    if (IsAlnum(c)) {
      uid += static_cast<char>(c);
    } else if (c == '\\') {
      uid += '.';
    } else {
      uid += '-';
      uid += HexDigit(c >> 4);
      uid += HexDigit(c);
    }
  }
  return uid;
}

std::string EscapeCardText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 8);
  // Single bytes are enough to look at: in UTF-8 no byte of a longer character is below 80h.
  for (char c : utf8) {
    switch (c) {
      case '\\':
      case ';':
      case ',':
        out += '\\';
        out += c;
        break;
      case '\n':
        out += "\\n";
        break;
      // Dropped, so that CR LF becomes one "\n".
      case '\r':
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string FoldCardLine(std::string_view line) {
  std::string out;
  out.reserve(line.size() + line.size() / 64 * 3 + 2);
  std::size_t pos = 0;
  std::size_t room = kFoldOctets;
  // More than room octets are left inside the loop, so line[cut] exists. 200 ASCII octets give
  // pieces of 75, 74 and 51; the leading blank counts towards the limit from the second piece on.
  while (line.size() - pos > room) {
    std::size_t cut = pos + room;
    // Back up to the start of the character the cut would split.
    while (cut > pos && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    // Without this a run of continuation bytes would leave cut at pos and the loop would not
    // advance.
    if (cut == pos) cut = pos + room;  // no lead byte in reach: not UTF-8
    out.append(line, pos, cut - pos);
    out += kLineEnd;
    out += ' ';
    pos = cut;
    room = kFoldOctets - 1;
  }
  out.append(line, pos);
  out += kLineEnd;
  return out;
}

std::vector<std::string> MailAddressesIn(std::string_view text) {
  std::vector<std::string> found;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) break;
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    // Moved on before the tests below, as their continue skips the rest of the loop.
    pos = end;
    while (!word.empty() && kMailPunctuation.find(word.front()) != std::string_view::npos) {
      word.remove_prefix(1);
    }
    while (!word.empty() &&
           (kMailPunctuation.find(word.back()) != std::string_view::npos || word.back() == '.')) {
      word.remove_suffix(1);
    }
    // Follows the stripping, so that "<mailto:" is recognised too. The prefix is matched in lower
    // case only.
    if (word.size() > 7 && word.substr(0, 7) == "mailto:") word.remove_prefix(7);
    const std::size_t at = word.find('@');
    if (at == std::string_view::npos || at == 0 || word.find('@', at + 1) != std::string_view::npos)
      continue;
    const std::size_t dot = word.find('.', at + 1);
    if (dot == std::string_view::npos || dot == at + 1 || dot + 1 == word.size()) continue;
    found.emplace_back(word);
  }
  return found;
}

std::vector<std::string> MailAddressesOf(const BookDescription& desc, const CardFields& fields,
                                         const Record& r) {
  std::vector<std::string> all;
  for (int field : fields.notes) {
    if (field == 0) continue;
    for (std::string& a : MailAddressesIn(Utf8Field(desc, r, field))) {
      // Compared byte for byte: two spellings that differ in case both stay.
      if (std::find(all.begin(), all.end(), a) == all.end()) all.push_back(std::move(a));
    }
  }
  return all;
}

std::string CardName(const BookDescription& desc, const CardFields& fields, const Record& r) {
  std::string first = Utf8Field(desc, r, fields.first);
  std::string surname = Utf8Field(desc, r, fields.surname);
  if (!first.empty() || !surname.empty()) {
    if (first.empty()) return surname;
    if (surname.empty()) return first;
    return first + ' ' + surname;
  }
  std::string company = Utf8Field(desc, r, fields.company);
  if (!company.empty()) return company;
  // This may be empty as well; CardOf writes its FN line even then.
  return Utf8Field(desc, r, fields.address[0]);
}

std::string CardOf(const BookDescription& desc, const CardFields& fields, const Record& r,
                   std::string_view uid) {
  const auto text = [&](int field) { return Utf8Field(desc, r, field); };
  CardText card;
  card.Line("BEGIN", "VCARD");
  card.Line("VERSION", "3.0");
  card.Line("UID", EscapeCardText(uid));
  card.Line("FN", EscapeCardText(CardName(desc, fields, r)));
  // The two empty parts hold the places of N's other components: surname Lee and first name Ann
  // without a title give "N:Lee;Ann;;;".
  card.Line("N",
            Structured({text(fields.surname), text(fields.first), "", text(fields.title), ""}));
  card.Text("ORG", text(fields.company));
  card.Text("TITLE", text(fields.position));

  // ADR: post office box; extended address; street; locality; region;
  // postal code; country.
  const std::vector<std::string> adr{"",
                                     text(fields.address[1]),
                                     text(fields.address[0]),
                                     text(fields.address[2]),
                                     text(fields.address[3]),
                                     text(fields.postCode),
                                     ""};
  // Seven empty parts would still join to ";;;;;;", so the parts are tested and not the joined
  // text.
  if (std::any_of(adr.begin(), adr.end(), [](const std::string& s) { return !s.empty(); })) {
    card.Line("ADR;TYPE=" + std::string(fields.addressType), Structured(adr));
  }
  for (const CardPhone& phone : fields.phones) {
    if (phone.field == 0) continue;
    card.Text("TEL;TYPE=" + std::string(phone.type), text(phone.field));
  }
  for (const std::string& address : MailAddressesOf(desc, fields, r)) {
    card.Line("EMAIL;TYPE=INTERNET", EscapeCardText(address));
  }

  // The notes lines up to the last one used; an empty line between two
  // used ones stays, so each line keeps its place.
  std::vector<std::string> notes;
  for (int field : fields.notes) {
    if (field != 0) notes.push_back(text(field));
  }
  while (!notes.empty() && notes.back().empty()) notes.pop_back();
  std::string joined;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (i != 0) joined += '\n';
    joined += notes[i];
  }
  // Lines "a", "", "b" arrive here as a, two line ends, b; EscapeCardText then writes each line
  // end as "\n".
  card.Text("NOTE", joined);

  for (int i = 0; i < fields.codeCount; ++i) {
    // The letter follows the field's position, so an empty second code of three leaves A and C.
    card.Text(std::string(kCodeProperty) + static_cast<char>('A' + i), text(fields.firstCode + i));
  }
  card.Line("END", "VCARD");
  return card.Take();
}

}  // namespace book
