/*
 * Exports an address book as vCards or as transfer lines, to one output or as a folder of card
 * files. ExportCommand checks the options and fills an ExportRun and a BookPlace; Export then
 * reads the whole book into memory before anything is written, so a failed read leaves earlier
 * output untouched. For a folder, SyncCardFolder compares the cards with the files there, and a
 * test built from the book's uids decides which leftover files it may delete.
 */
#include "tools/qbxsetup/book_export.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "addressbook/field_use.h"
#include "addressbook/state.h"
#include "addressbook/transfer_lines.h"
#include "addressbook/vcard.h"
#include "platform/cp437.h"
#include "tools/qbxsetup/book_cards.h"
#include "tools/qbxsetup/book_open.h"
#include "tools/qbxsetup/command_parse.h"
#include "tools/qbxsetup/output_file.h"

namespace qbxsetup {

const char* const kExportHelp =
    "Usage: qbxsetup export --vcard [--home] [--book DIR] [-o FILE | --vdir DIR]\n"
    "       qbxsetup export --csv [--utf8] [--home] [--book DIR] [-o FILE]\n"
    "Writes every record of an address book for other programs, reading the\n"
    "book as the Transfer menu's export does, so stations may have it open.\n"
    "\n"
    "  --vcard        vCard 3.0 cards in UTF-8, one per record\n"
    "  --vdir DIR     one file UID.vcf per contact in the folder DIR (made when\n"
    "                 missing): changed cards are rewritten, the cards of\n"
    "                 deleted contacts removed, other files left alone\n"
    "  --csv          the Transfer menu's export lines through the book's\n"
    "                 field-use definition (code page 437, CR LF)\n"
    "  --utf8         the same lines in UTF-8\n"
    "  -o FILE        write FILE (replaced whole); - or no -o: standard output\n"
    "  --home         HOMEBOOK's book (PNAMES30) instead of FIRMBOOK's (CNAMES30)\n"
    "  --book DIR     the book's data directory (default: the suite's)\n"
    "  --suite DIR    the suite whose GEN30.DAT gives the data directory and the\n"
    "                 station file (default: the current directory)\n";

namespace {

namespace fs = std::filesystem;

// Holds the dot because it is both appended to a uid and compared with path::extension(), which
// includes it.
constexpr std::string_view kCardType = ".vcf";

// The UID's part after its slot, the same for every card of the book.
std::string BookPartOfUid(const book::BookDescription& desc) {
  // A cleared record serves only to get a uid from CardUid with the data directory the real cards
  // use. The result begins with the uid's first hyphen, as IsUidOfBook expects.
  book::Record r = book::ClearedRecord();
  const std::string uid = book::CardUid(desc, r, 0, book::Book.DataDir);
  return uid.substr(uid.find('-'));
}

// Whether uid is one CardUid gives for this book: its letter, a slot (or
// "R" and a record number), then the book's part; a second card of one
// slot has "-R" and its record number after that.
bool IsUidOfBook(const std::string& uid, char letter, const std::string& bookPart) {
  // With letter F and book part "-x1", it accepts "F12-x1", "FR7-x1" and "F12-x1-R40", but not
  // "F-x1", which has no digits, or "F12-x2", from another book. SyncCardFolder deletes files on
  // the strength of this answer, so widening it puts other files at risk.
  if (uid.empty() || uid[0] != letter) return false;
  std::size_t i = 1;
  if (i < uid.size() && uid[i] == 'R') ++i;
  const std::size_t digits = i;
  while (i < uid.size() && uid[i] >= '0' && uid[i] <= '9') ++i;
  if (i == digits) return false;
  const std::string rest = uid.substr(i);
  return rest == bookPart || rest.rfind(bookPart + "-R", 0) == 0;
}

// Also false when the file does not exist, which makes SyncCardFolder write a new card. Binary
// mode keeps line ends as stored, so the comparison with the card is byte for byte.
bool ReadWhole(const fs::path& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// The choices of one run, already checked by ExportCommand: vdir comes only with vcard and utf8
// only without it. When vdir is set, output is not used.
struct ExportRun {
  bool vcard = false;
  bool utf8 = false;
  bool home = false;
  std::string output = "-";
  std::optional<std::string> vdir;
};

int Export(const ExportRun& run, const BookPlace& place, std::ostream& out, std::ostream& err) {
  OpenedBook opened(place, err);
  if (!opened.Open()) return kCommandFailed;
  const book::BookDescription& desc = opened.Desc();
  const book::CardFields& fields = CardFieldsFor(run.home);
  const std::vector<int> columns = book::FieldsByColumn(desc, book::LoadFieldUse());

  std::string text;
  std::map<std::string, std::string> cards;
  int count = 0;
  // The callback only gathers: lines or cards go into text, or into the map by uid when a folder
  // is wanted.
  const bool read = opened.ForEachRecord(
      [&](const book::Record& r, std::int32_t recNo) {
        ++count;
        if (!run.vcard) {
          std::string line = book::ExportLine(desc, columns, r);
          if (run.utf8) {
            // The line end is taken off so that only the line's text goes through the conversion,
            // and is put back afterwards.
            line.resize(line.size() - 2);  // its CR LF
            line = platform::Cp437ToUtf8(line) + "\r\n";
          }
          text += line;
          return;
        }
        std::string uid = book::CardUid(desc, r, recNo, book::Book.DataDir);
        // Two records holding one slot (a rebuild gives it afresh) must
        // not share a card.
        if (cards.count(uid) != 0) uid += "-R" + std::to_string(recNo);
        std::string card = book::CardOf(desc, fields, r, uid);
        if (run.vdir) {
          cards.emplace(std::move(uid), std::move(card));
        } else {
          text += card;
        }
      },
      err);
  // A book read only in part is written nowhere.
  if (!read) return kCommandFailed;

  std::string error;
  if (run.vdir) {
    std::error_code ec;
    fs::create_directories(*run.vdir, ec);
    // Only the error code is tested: create_directories returns false for a folder that already
    // exists, which is no failure.
    if (ec) return CommandFailure("cannot make the folder " + *run.vdir, err);
    const char letter = desc.phoneLetter;
    const std::string bookPart = BookPartOfUid(desc);
    FolderCounts counts;
    const bool synced = SyncCardFolder(
        *run.vdir, cards,
        [&](const std::string& uid) { return IsUidOfBook(uid, letter, bookPart); }, counts, error);
    if (!synced) return CommandFailure(error, err);
    out << count << " cards in " << *run.vdir << ": " << counts.written << " written, "
        << counts.unchanged << " unchanged, " << counts.removed << " removed\n";
    return 0;
  }
  if (!WriteOutput(run.output, text, out, error)) return CommandFailure(error, err);
  // Nothing is reported for standard output, where the count would be mixed into the exported
  // data.
  if (run.output != "-") {
    out << count << (run.vcard ? " cards" : " records") << " written to " << run.output << '\n';
  }
  return 0;
}

}  // namespace

// Writes new and changed cards first and removes stale ones afterwards, so a failed write ends the
// run before anything is deleted. A failure undoes nothing: files already written or removed stay
// so, and counts shows how far it got.
bool SyncCardFolder(const std::string& dir, const std::map<std::string, std::string>& cards,
                    const std::function<bool(const std::string& uid)>& ours, FolderCounts& counts,
                    std::string& error) {
  for (const auto& [uid, card] : cards) {
    const fs::path path = fs::path(dir) / (uid + std::string(kCardType));
    std::string old;
    // An identical file is left alone, which also keeps its modification time.
    if (ReadWhole(path, old) && old == card) {
      ++counts.unchanged;
      continue;
    }
    if (!WriteFileWhole(path.string(), card, error)) return false;
    ++counts.written;
  }
  std::error_code ec;
  // Stale files are listed first and removed after the loop, because it is unspecified whether a
  // directory iterator notices changes made while it runs.
  std::vector<fs::path> gone;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    const fs::path& p = e.path();
    if (p.extension() != kCardType || !e.is_regular_file()) continue;
    const std::string uid = p.stem().string();
    // Both conditions are needed: the uid is no longer in the book, and its form shows it came
    // from this book. A card from another program or another book in the same folder therefore
    // stays.
    if (cards.count(uid) == 0 && ours(uid)) gone.push_back(p);
  }
  // If the folder cannot be opened, the iterator starts at its end and the loop body is skipped,
  // so the error is picked up here.
  if (ec) {
    error = "cannot read the folder " + dir + " (" + ec.message() + ")";
    return false;
  }
  for (const fs::path& p : gone) {
    // remove returns false without an error when the file has already gone; that counts as a
    // failure too.
    if (!fs::remove(p, ec) || ec) {
      error = "cannot remove " + p.string();
      return false;
    }
    ++counts.removed;
  }
  return true;
}

int ExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Arguments a;
  int code = 0;
  const OptionSpec spec{{"vcard", "csv", "utf8", "home"}, {"book", "suite", "output", "vdir"}};
  if (!ParseCommand(args, spec, kExportHelp, "export", a, code, out, err)) return code;
  if (!a.words.empty()) return CommandUsage("export takes no arguments", "export", err);
  // Equal means both or neither was given, so one comparison rejects both cases.
  if (a.Has("vcard") == a.Has("csv")) {
    return CommandUsage("export needs one of --vcard and --csv", "export", err);
  }
  if (a.Has("utf8") && !a.Has("csv")) return CommandUsage("--utf8 goes with --csv", "export", err);
  if (a.Value("vdir") && !a.Has("vcard")) {
    return CommandUsage("--vdir goes with --vcard", "export", err);
  }
  // Tests whether -o was given, not its value, so even "-o -" is refused beside --vdir. The
  // default "-" must therefore not be filled in before this check.
  if (a.Value("vdir") && a.Value("output")) {
    return CommandUsage("-o and --vdir exclude each other", "export", err);
  }
  ExportRun run;
  run.vcard = a.Has("vcard");
  run.utf8 = a.Has("utf8");
  run.home = a.Has("home");
  run.output = a.Value("output").value_or("-");
  run.vdir = a.Value("vdir");
  BookPlace place;
  // Left unset without --book, unlike the suite, which falls back to the current directory.
  place.book = a.Value("book");
  place.suite = a.Value("suite").value_or(".");
  place.home = run.home;
  return Export(run, place, out, err);
}

}  // namespace qbxsetup
