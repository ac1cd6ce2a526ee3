/*
 * Finds the records of a book that match a text and prints them as mutt's query protocol or as
 * tab-separated lines. QueryCommand checks the command line, opens the book and passes each live
 * record to QueryMatches. The output lines are gathered in memory and written after the whole book
 * was read, because the mutt form begins with the number of addresses and a failed read must not
 * leave a partial answer.
 */
#include "tools/qbxsetup/book_query.h"

#include "addressbook/state.h"
#include "common/text_utils.h"
#include "platform/cp437.h"
#include "tools/qbxsetup/book_cards.h"
#include "tools/qbxsetup/book_open.h"
#include "tools/qbxsetup/command_parse.h"

namespace qbxsetup {

const char* const kQueryHelp =
    "Usage: qbxsetup query TEXT [--format mutt|tsv] [--home] [--book DIR]\n"
    "Finds the records whose first name, surname or company begins with TEXT,\n"
    "or that hold an e-mail address containing TEXT in their notes lines\n"
    "(letter case ignored).\n"
    "\n"
    "  --format mutt  (the default) a first line, then 'address TAB name TAB\n"
    "                 company' per address, as mutt's and neomutt's\n"
    "                 query_command reads it\n"
    "  --format tsv   one line per record, every field in UTF-8, TAB between\n"
    "  --home         HOMEBOOK's book (PNAMES30) instead of FIRMBOOK's (CNAMES30)\n"
    "  --book DIR     the book's data directory (default: the suite's)\n"
    "  --suite DIR    the suite whose GEN30.DAT gives the data directory and the\n"
    "                 station file (default: the current directory)\n"
    "\n"
    "Exits with 1 when nothing is found.\n";

namespace {

// Changes A to Z alone and leaves other bytes as they are, so the multi-byte characters of UTF-8
// stay whole. 'M' is 77, and 77 - 65 + 97 gives 109, 'm'.
std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool BeginsWith(const book::BookDescription& desc, const book::Record& r, int field,
                const std::string& upperText) {
  // Field number 0 means that the book has no such field, so it cannot match.
  if (field == 0) return false;
  // rfind with position 0 tries the start of the field and no later place: SMI is found in SMITH
  // but not in GOLDSMITH.
  return common::UpperStr(book::FieldView(desc, r, field)).rfind(upperText, 0) == 0;
}

}  // namespace

bool QueryMatches(const book::BookDescription& desc, const book::CardFields& fields,
                  const book::Record& r, std::string_view text) {
  // Two forms of the text are needed: the fields hold code page 437 and are compared in upper
  // case, while the addresses are compared in lower case without conversion.
  const std::string upper = common::UpperStr(platform::Utf8ToCp437(text));
  if (BeginsWith(desc, r, fields.first, upper) || BeginsWith(desc, r, fields.surname, upper) ||
      BeginsWith(desc, r, fields.company, upper)) {
    return true;
  }
  const std::string lower = AsciiLower(text);
  for (const std::string& address : book::MailAddressesOf(desc, fields, r)) {
    if (AsciiLower(address).find(lower) != std::string::npos) return true;
  }
  return false;
}

std::string TsvLine(const book::BookDescription& desc, const book::Record& r) {
  std::string line;
  // Field numbers start at 1. Empty fields still get their tab, so a column keeps its place: three
  // fields always give two separators.
  for (int field = 1; field <= desc.FieldCount(); ++field) {
    if (field != 1) line += '\t';
    line += platform::Cp437ToUtf8(book::FieldView(desc, r, field));
  }
  line += '\n';
  return line;
}

int QueryCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Arguments a;
  int code = 0;
  const OptionSpec spec{{"home"}, {"book", "suite", "format"}};
  if (!ParseCommand(args, spec, kQueryHelp, "query", a, code, out, err)) return code;
  if (a.words.size() != 1) return CommandUsage("query needs one text", "query", err);
  const std::string text = a.words[0];
  // An empty text is a prefix of every field, so it would find the whole book.
  if (text.empty()) return CommandUsage("query needs a text that is not empty", "query", err);
  const std::string format = a.Value("format").value_or("mutt");
  if (format != "mutt" && format != "tsv") {
    return CommandUsage("--format is mutt or tsv, not " + format, "query", err);
  }
  BookPlace place;
  place.book = a.Value("book");
  place.suite = a.Value("suite").value_or(".");
  place.home = a.Has("home");
  OpenedBook opened(place, err);
  if (!opened.Open()) return kCommandFailed;
  const book::BookDescription& desc = opened.Desc();
  const book::CardFields& fields = CardFieldsFor(place.home);

  std::string lines;
  int found = 0;
  const bool read = opened.ForEachRecord(
      [&](const book::Record& r, std::int32_t) {
        if (!QueryMatches(desc, fields, r, text)) return;
        if (format == "tsv") {
          lines += TsvLine(desc, r);
          ++found;
          return;
        }
        const std::string name = book::CardName(desc, fields, r);
        const std::string company =
            fields.company == 0 ? std::string()
                                : platform::Cp437ToUtf8(book::FieldView(desc, r, fields.company));
        // A record found by name lists all its addresses, not just matching ones. One without an
        // address adds nothing, so in the mutt form found counts addresses: two records with two
        // and no addresses give 2.
        for (const std::string& address : book::MailAddressesOf(desc, fields, r)) {
          lines += address + '\t' + name + '\t' + company + '\n';
          ++found;
        }
      },
      err);
  if (!read) return kCommandFailed;
  const std::string bookName = platform::Cp437ToUtf8(book::Book.BookName);
  // For mutt the message is the first line of the protocol and belongs on out. For tsv it goes to
  // err, so that a script reading out gets no line that is not a record.
  if (found == 0) {
    (format == "mutt" ? out : err) << "No " << (format == "mutt" ? "addresses" : "records")
                                   << " found for " << text << " in " << bookName << '\n';
    return kCommandFailed;
  }
  if (format == "mutt") {
    out << found << (found == 1 ? " address" : " addresses") << " found in " << bookName << '\n';
  }
  out << lines;
  out.flush();
  return 0;
}

}  // namespace qbxsetup
