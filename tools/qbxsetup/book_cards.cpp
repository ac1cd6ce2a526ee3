/*
 * Pairs a book's field numbers with vCard properties and turns a parsed card into a record.
 * RecordOfCard passes one RecordFill through the name, address, phone and notes steps and then
 * copies the codes; the steps share the record being built through it. A field number of 0 in the
 * table stands for a field the book lacks, and a write to it is dropped, so the same steps serve
 * both books. Whether the record counts as named is settled last, from what was really stored.
 */
#include "tools/qbxsetup/book_cards.h"

#include <algorithm>
#include <string>
#include <vector>

#include "addressbook/import_encoding.h"
#include "firmbook/address_record.h"
#include "homebook/home_record.h"

namespace qbxsetup {

namespace {

constexpr book::CardFields kFirmCard{
    .first = firmbook::kFirst,
    .surname = firmbook::kSurname,
    .title = firmbook::kTitle,
    .position = firmbook::kPosition,
    .company = firmbook::kCompany,
    .address = {firmbook::kAddress1, firmbook::kAddress2, firmbook::kAddress3, firmbook::kAddress4},
    .postCode = firmbook::kPostCode,
    .addressType = "WORK",
    .phones = {{{firmbook::kPhoneNo, "WORK,VOICE"}, {firmbook::kFaxNo, "FAX"}}},
    .notes = {firmbook::kNotes1, firmbook::kNotes2, firmbook::kNotes3},
    .firstCode = firmbook::kCodeA,
    .codeCount = firmbook::kCodeFields,
};

// Position, company and the codes are 0 here: RecordFill ignores writes to field 0, and a
// codeCount of 0 keeps the code loop from running.
constexpr book::CardFields kHomeCard{
    .first = homebook::kFirst,
    .surname = homebook::kSurname,
    .title = homebook::kTitle,
    .position = 0,
    .company = 0,
    .address = {homebook::kAddress1, homebook::kAddress2, homebook::kAddress3, homebook::kAddress4},
    .postCode = homebook::kPostCode,
    .addressType = "HOME",
    .phones = {{{homebook::kHomeNo, "HOME,VOICE"}, {homebook::kWorkNo, "WORK,VOICE"}}},
    .notes = {homebook::kNotes1, homebook::kNotes2, homebook::kNotes3},
    .firstCode = 0,
    .codeCount = 0,
};

}  // namespace

const book::CardFields& CardFieldsFor(bool home) {
  return home ? kHomeCard : kFirmCard;
}

}  // namespace qbxsetup

namespace qbxsetup {

namespace {

// RecordOfCard appends a letter counted from A, so its first code is looked up as
// X-QUILLBOX-CODE-A.
constexpr std::string_view kCodeProperty = "X-QUILLBOX-CODE-";

// UTF-8 as code page 437, "?" for a character it lacks; line ends and other
// control characters become blanks.
std::string Cp437Of(std::string_view utf8) {
  std::string out;
  book::ImportDecoder decoder(book::ImportEncoding::kUtf8);
  decoder.Convert(utf8, out);
  decoder.Finish(out);
  for (char& c : out) {
    // The cast matters where char is signed: code page 437's accented letters lie above 0x7F,
    // would compare as negative and be blanked too.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return out;
}

// Empty lines are kept, so a line's position still decides its notes field: "a\r\n\nb" gives "a",
// "" and "b". Empty text gives one empty line, not none.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// The TYPE words of a phone field, VOICE left out (a TEL without a type is
// a voice line).
std::vector<std::string> NeededTypes(std::string_view type) {
  // "WORK,VOICE" gives just WORK, and "FAX" gives FAX.
  std::vector<std::string> words;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = type.find(',', start);
    std::string word(type.substr(start, comma - start));
    if (word != "VOICE") words.push_back(std::move(word));
    if (comma == std::string_view::npos) return words;
    start = comma + 1;
  }
}

// The comparison is case-sensitive; the field tables spell their types in capitals.
bool HasType(const book::CardProperty& p, std::string_view type) {
  return std::find(p.types.begin(), p.types.end(), type) != p.types.end();
}

// Collects one record. It keeps a reference to the description, which must outlive it, and Result
// refers to its own member, so a caller has to copy the record out before the RecordFill goes.
class RecordFill {
 public:
  RecordFill(const book::BookDescription& desc) : desc_(desc) {
    out_.record = book::ClearedRecord();
  }
  void Set(int field, std::string_view utf8) {
    // An empty value leaves the field as it stands; it does not clear text set earlier.
    if (field == 0 || utf8.empty()) return;
    const std::string text = Cp437Of(utf8);
    // Measured after conversion, since capacity counts code page 437 bytes: an e with an acute
    // accent is two bytes in UTF-8 but one here.
    if (text.size() > desc_.Field(field).capacity) out_.cut = true;
    book::SetFieldText(desc_, out_.record, field, text);
  }
  // True for field 0 as well, so code looking for a free field must test for 0 first.
  bool Empty(int field) const {
    return field == 0 || book::FieldView(desc_, out_.record, field).empty();
  }
  std::string Text(int field) const {
    return field == 0 ? std::string() : book::FieldText(desc_, out_.record, field);
  }
  CardRecord& Result() { return out_; }

 private:
  const book::BookDescription& desc_;
  CardRecord out_;
};

void FillName(RecordFill& fill, const book::CardFields& fields, const book::Card& card) {
  const book::CardProperty* org = card.Find("ORG");
  // Read even for a book without a company field, because FN is compared with it below.
  const std::string company = org ? book::CardComponents(org->value, 1)[0] : std::string();
  fill.Set(fields.company, company);
  if (const book::CardProperty* title = card.Find("TITLE")) {
    fill.Set(fields.position, book::CardText(title->value));
  }
  // An N property settles the name even if its parts are empty; FN is then not looked at. Parts 2
  // and 4, the additional names and the suffix, are not stored.
  if (const book::CardProperty* n = card.Find("N")) {
    const std::vector<std::string> parts = book::CardComponents(n->value, 5);
    fill.Set(fields.surname, parts[0]);
    fill.Set(fields.first, parts[1]);
    fill.Set(fields.title, parts[3]);
    return;
  }
  const book::CardProperty* fn = card.Find("FN");
  if (fn == nullptr) return;
  const std::string name = book::CardText(fn->value);
  if (name.empty() || name == company) return;
  // "Mary Ann Smith" becomes first name "Mary Ann" and surname "Smith"; a single word is taken as
  // the surname.
  const std::size_t blank = name.rfind(' ');
  if (blank == std::string::npos) {
    fill.Set(fields.surname, name);
  } else {
    fill.Set(fields.first, name.substr(0, blank));
    fill.Set(fields.surname, name.substr(blank + 1));
  }
}

void FillAddress(RecordFill& fill, const book::CardFields& fields, const book::Card& card) {
  const book::CardProperty* adr = nullptr;
  for (const book::CardProperty& p : card.properties) {
    if (p.name != "ADR") continue;
    // The first ADR is only a fallback: the search goes on until one of the book's type replaces
    // it.
    if (adr == nullptr) adr = &p;
    if (HasType(p, fields.addressType)) {
      adr = &p;
      break;
    }
  }
  if (adr == nullptr) return;
  // Post office box; extended address; street; locality; region; postal
  // code; country.
  std::vector<std::string> parts = book::CardComponents(adr->value, 7);
  if (parts[1].empty()) parts[1] = parts[0];
  if (parts[4].empty()) parts[4] = parts[6];
  fill.Set(fields.address[0], parts[2]);
  fill.Set(fields.address[1], parts[1]);
  fill.Set(fields.address[2], parts[3]);
  fill.Set(fields.address[3], parts[4]);
  fill.Set(fields.postCode, parts[5]);
}

// Works in two passes. Numbers whose types match a field are placed first, and only then do the
// others take what is still empty; in a single pass an untyped number early on the card could
// occupy the field of a properly typed one further down. Numbers that find no field are dropped
// without setting the cut flag.
void FillPhones(RecordFill& fill, const book::CardFields& fields, const book::Card& card) {
  std::vector<const book::CardProperty*> left;
  for (const book::CardProperty& p : card.properties) {
    if (p.name != "TEL") continue;
    std::string number = book::CardText(p.value);
    if (number.starts_with("tel:")) number.erase(0, 4);
    bool placed = false;
    const bool fax = HasType(p, "FAX");
    for (const book::CardPhone& phone : fields.phones) {
      if (phone.field == 0 || !fill.Empty(phone.field)) continue;
      const std::vector<std::string> needed = NeededTypes(phone.type);
      // Without this test a TEL of types WORK and FAX would satisfy a "WORK,VOICE" field, whose
      // only needed type is WORK.
      if (fax != (std::find(needed.begin(), needed.end(), "FAX") != needed.end())) continue;
      if (!std::all_of(needed.begin(), needed.end(),
                       [&](const std::string& t) { return HasType(p, t); })) {
        continue;
      }
      fill.Set(phone.field, number);
      placed = true;
      break;
    }
    // A fax without a free fax field is not kept for the second pass, so it cannot land in a voice
    // field.
    if (!placed && !fax) left.push_back(&p);
  }
  for (const book::CardProperty* p : left) {
    for (const book::CardPhone& phone : fields.phones) {
      if (phone.field == 0 || !fill.Empty(phone.field) ||
          phone.type.find("FAX") != std::string_view::npos)
        continue;
      std::string number = book::CardText(p->value);
      if (number.starts_with("tel:")) number.erase(0, 4);
      fill.Set(phone.field, number);
      break;
    }
  }
}

void FillNotes(RecordFill& fill, const book::CardFields& fields, const book::Card& card) {
  std::vector<std::string> lines;
  for (const book::CardProperty& p : card.properties) {
    if (p.name != "NOTE") continue;
    for (std::string& line : SplitLines(book::CardText(p.value))) lines.push_back(std::move(line));
  }
  std::vector<int> notes;
  for (int field : fields.notes) {
    if (field != 0) notes.push_back(field);
  }
  if (notes.empty()) return;
  std::vector<std::string> texts(notes.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& into = texts[std::min(i, notes.size() - 1)];
    if (i >= notes.size() && !lines[i].empty()) into += ' ';
    into += lines[i];
  }
  for (const book::CardProperty& p : card.properties) {
    if (p.name != "EMAIL") continue;
    const std::string address = book::CardText(p.value);
    // Addresses are compared with the texts gathered so far, which include addresses added earlier
    // in this loop, so one listed twice is stored once. This needs the NOTE lines to be in place
    // already.
    if (address.empty() || std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
          return t.find(address) != std::string::npos;
        })) {
      continue;
    }
    auto empty =
        std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.empty(); });
    // The empty line may lie between filled ones: after the notes "a", "" and "c" the address goes
    // into the second.
    if (empty != texts.end()) {
      *empty = address;
    } else {
      texts.back() += ' ' + address;
    }
  }
  // Stored only now, so that capacity is checked against the joined text.
  for (std::size_t i = 0; i < notes.size(); ++i) fill.Set(notes[i], texts[i]);
}

}  // namespace

CardRecord RecordOfCard(const book::BookDescription& desc, const book::CardFields& fields,
                        const book::Card& card) {
  RecordFill fill(desc);
  FillName(fill, fields, card);
  FillAddress(fill, fields, card);
  FillPhones(fill, fields, card);
  FillNotes(fill, fields, card);
  // Code i goes to field firstCode + i, so a book's code fields must be numbered consecutively in
  // letter order.
  for (int i = 0; i < fields.codeCount; ++i) {
    if (const book::CardProperty* code =
            card.Find(std::string(kCodeProperty) + static_cast<char>('A' + i))) {
      fill.Set(fields.firstCode + i, book::CardText(code->value));
    }
  }
  CardRecord& out = fill.Result();
  // Fields the book lacks count as empty, so HOMEBOOK's missing company does not make a record
  // named.
  for (int field : {fields.first, fields.surname, fields.company, fields.address[0],
                    fields.address[1], fields.address[2], fields.address[3]}) {
    if (!fill.Empty(field)) out.named = true;
  }
  // The book's own test for an empty record has the last word over the field check above.
  if (book::IsEmptyRecord(desc, out.record)) out.named = false;
  return out;
}

}  // namespace qbxsetup
