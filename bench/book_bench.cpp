// The address-book library at the size of a large book, without a screen,
// against bare engine calls on the same data in the same run (FIRMBOOK's
// description, single-user kind, the phone book link on):
// - store: N new records through StoreNewRecord (link slot, phone book
//   entry and its three keys) and through bare engine calls (the record and
//   its two keys), each in its own lock cycle, for N = small and large;
// - import: a generated comma-delimited file of N lines through the import
//   path of qbxsetup import (parser and the batch store), at L also through
//   the Transfer menu's hooks on the memory console, and into SQLite the way
//   its shell's .import does it (a table with the two key indexes, one
//   transaction), each peer's mode printed;
// - on the large book: an export of every record and a sequential Find
//   (criteria in a non-key field, matching nothing) against a plain engine
//   scan of the data file with the same read (the export reads without a
//   lock, Find with the read lock), and the key search of Find for one name;
// - the Transfer menu's export and import as the user runs them, each
//   record shown on the entry screen and a key check after each, on a
//   memory console.
//
//   book_bench [small] [large]      (default 10000 100000)
//
// Beside the import lines:
//   ratio import sqlite-import/qbxsetup=X     (SQLite's time over the book's)
//   transfer-import/qbxsetup-import=Y        (the Transfer menu's over qbxsetup's)
// The last two lines:
//   import per-line L/S=X import/engine=Y export/plain-scan=Z
//     seqfind/locked-scan=W keyfind-us=V transfer-export/plain-scan=T
//     transfer-import/qbxsetup-import=U
//   store per-record L/S=X book/engine=Y
// (time per record or line at L over that at S; the book path over the bare
// engine at L; each read over the plain scan it divides by, the one without
// a lock or the one with the read lock; keyfind-us the median of the key
// searches in microseconds; the Transfer import over the import of qbxsetup
// import, both of L lines into a fresh book).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "addressbook/entry_screen.h"
#include "addressbook/field_use.h"
#include "addressbook/find.h"
#include "addressbook/import_file.h"
#include "addressbook/import_store.h"
#include "addressbook/run_book.h"
#include "addressbook/saving.h"
#include "addressbook/state.h"
#include "addressbook/transfer.h"
#include "addressbook/transfer_lines.h"
#include "common/key_reader.h"
#include "firmbook/address_record.h"
#include "firmbook/firmbook_book.h"
#include "isam/database.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/keyboard.h"
#include "platform/memory_console.h"
#include "platform/testing/scratch_directory.h"
#include "sqlite3.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace firmbook;
namespace fs = std::filesystem;

// Nobody at the keyboard: no key ever waits, pauses take no time.
class NoConsole : public platform::Console {
 public:
  void Present() override {}
  bool KeyWaiting() override { return false; }
  bool WaitForKey(unsigned) override { return false; }
  std::uint8_t ReadRawKey() override { return 27; }
  platform::LocalTime Now() override { return platform::HostNow(); }
  void Delay(unsigned) override {}
  void Sound(unsigned) override {}
  void NoSound() override {}
  std::uint8_t VideoMode() override { return 3; }
};

[[noreturn]] void Die(const char* what) {
  (void)std::fprintf(stderr, "book_bench: %s failed (%d)\n", what, isam::DbError);
  std::exit(1);
}

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Contacts built from parts, as a company book holds them: companies share
// words, people share surnames.
std::vector<book::Record> MakeContacts(int n) {
  const char* first[] = {"Ansel",  "Brisa",  "Corwin", "Delphine", "Emrik",   "Fenna",
                         "Gideon", "Hester", "Ivo",    "Juniper",  "Kestrel", "Linnea"};
  const char* syll[] = {"ash",   "bram", "cold", "dun",   "fern",  "gold", "hart", "lark",
                        "marsh", "oak",  "pike", "stone", "thorn", "wick", "ford", "ley"};
  const char* firm[] = {"Bellweather", "Copperkettle", "Driftwood", "Foxglove",  "Inkwell",
                        "Kingfisher",  "Moorgate",     "Quayside",  "Saltmarsh", "Yarrow"};
  const char* trade[] = {"Joinery", "Print Works", "Bindery", "Ropeworks", "Pottery", "Foundry"};
  std::mt19937 rng(1931);
  auto pick = [&](auto& a) { return a[rng() % (sizeof a / sizeof a[0])]; };
  std::vector<book::Record> out;
  out.reserve(n);
  const book::BookDescription& d = FirmBook();
  for (int i = 0; i < n; ++i) {
    book::Record r = book::ClearedRecord();
    std::string surname = std::string(pick(syll)) + pick(syll) + pick(syll);
    surname[0] = static_cast<char>(surname[0] - 'a' + 'A');
    book::SetFieldText(d, r, kFirst, pick(first));
    book::SetFieldText(d, r, kSurname, surname);
    book::SetFieldText(
        d, r, kCompany,
        std::string(pick(firm)) + " " + pick(trade) + " " + std::to_string(rng() % 5000));
    book::SetFieldText(d, r, kAddress1, std::to_string(i % 400 + 1) + " Mill Lane");
    book::SetFieldText(d, r, kAddress3, "Ashmoor");
    book::SetFieldText(d, r, kPostCode, "AB1 2CD");
    book::SetFieldText(d, r, kPhoneNo, "0100 " + std::to_string(100000 + i));
    out.push_back(r);
  }
  return out;
}

// A fresh book in its own directory, open, with the phone link as asked.
void OpenFreshBook(const fs::path& dir, bool phone) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  book::ResetBookState(FirmBook());
  isam::DbStartup();
  book::Book.DataDir = platform::DosNameOf(dir.string()) + "\\";
  book::Book.NamesBase = book::Book.DataDir + "CNAMES30";
  book::Book.PhoneLinkOn = phone;
  book::Book.PhoneDir = book::Book.DataDir;
  book::Book.PhoneBase = book::Book.DataDir + "PHONE30";
  isam::DbInitPagePool(platform::FreeMemory() / 2);
  if (!isam::DbOk) Die("page pool");
  if (!isam::DbNetStart(false)) Die("network start");
  if (!book::OpenBookFiles()) Die("open");
}

void CloseBook() {
  book::CloseBookFiles();
}

double StoreBare(const fs::path& dir, const std::vector<book::Record>& rs) {
  OpenFreshBook(dir, false);
  const book::BookDescription& d = FirmBook();
  const auto t0 = Clock::now();
  for (const book::Record& r : rs) {
    std::int32_t recNo = 0;
    isam::DbLockAll();
    isam::DbAddRecord(book::Book.AddressSet, recNo, r.data());
    isam::DbAddKey(book::Book.AddressSet, 1, recNo, book::RecordKey(d, r, 1));
    isam::DbAddKey(book::Book.AddressSet, 2, recNo, book::RecordKey(d, r, 2));
    isam::DbUnlockAll();
    if (!isam::DbOk) Die("bare store");
  }
  const double t = Seconds(t0, Clock::now());
  CloseBook();
  return t;
}

// Leaves the book open (the large one is read afterwards).
double StoreBook(const fs::path& dir, const std::vector<book::Record>& rs) {
  OpenFreshBook(dir, true);
  const auto t0 = Clock::now();
  for (const book::Record& r : rs)
    if (!book::StoreNewRecord(r)) Die("StoreNewRecord");
  return Seconds(t0, Clock::now());
}

// The import file of rs as an export with the default field use writes it.
fs::path ImportFileOf(const fs::path& dir, const std::vector<book::Record>& rs) {
  const book::BookDescription& d = FirmBook();
  fs::path file = dir.parent_path() / (dir.filename().string() + ".csv");
  const std::vector<int> columns = book::FieldsByColumn(d, book::DefaultFieldUse(d));
  std::ofstream out(file, std::ios::binary);
  for (const book::Record& r : rs) out << book::ExportLine(d, columns, r);
  return file;
}

// The import path of qbxsetup import (transfer false) or of the Transfer
// menu on the memory console (each record drawn as it is read, the count
// after each batch) into a fresh book.
double Import(const fs::path& dir, const std::vector<book::Record>& rs, bool transfer = false) {
  const book::BookDescription& d = FirmBook();
  const fs::path file = ImportFileOf(dir, rs);
  OpenFreshBook(dir, true);
  book::ImportCounts counts;
  book::ImportHooks hooks;
  if (transfer) {
    hooks = book::TransferImportHooks();
  } else {
    hooks.store = [](std::span<const book::Record> records) {
      return book::StoreImportedRecords(records);
    };
  }
  const auto t0 = Clock::now();
  book::ImportFile(d, book::LoadFieldUse(), platform::DosNameOf(file.string()), hooks, counts);
  const double t = Seconds(t0, Clock::now());
  if (counts.stored != static_cast<std::int32_t>(rs.size())) Die("import");
  CloseBook();
  return t;
}

// The columns of an import line, split as a shell's CSV import splits them
// (commas outside double quotes; the quotes dropped).
void SplitLine(const std::string& line, std::vector<std::string>& columns) {
  columns.assign(1, "");
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      columns.emplace_back();
    } else if (c != '\r') {
      columns.back() += c;
    }
  }
}

void SqliteCheck(int rc, sqlite3* db, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
  (void)std::fprintf(stderr, "book_bench: sqlite %s: %s\n", what, sqlite3_errmsg(db));
  std::exit(1);
}

// What a competent user does with SQLite's shell for the same file: a
// table of the nine columns with the two key indexes (company; surname and
// first name) made first, the lines read and inserted in one transaction
// through one prepared statement, WAL with synchronous=FULL (a bulk load
// that survives a power cut once it is committed).
constexpr const char* kSqliteImportMode = "journal_mode=WAL synchronous=FULL, one transaction";
double SqliteImport(const fs::path& dir, const fs::path& file, std::size_t lines) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  sqlite3* db = nullptr;
  SqliteCheck(sqlite3_open((dir / "book.db").string().c_str(), &db), db, "open");
  const auto exec = [&](const char* sql) {
    SqliteCheck(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
  };
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=FULL");
  exec(
      "CREATE TABLE contacts(title, first, surname, company, address1, address2, address3, "
      "address4, postcode)");
  exec("CREATE INDEX key1 ON contacts(company COLLATE NOCASE)");
  exec("CREATE INDEX key2 ON contacts(surname COLLATE NOCASE, first COLLATE NOCASE)");
  const auto t0 = Clock::now();
  sqlite3_stmt* insert = nullptr;
  SqliteCheck(sqlite3_prepare_v2(db, "INSERT INTO contacts VALUES(?,?,?,?,?,?,?,?,?)", -1, &insert,
                                 nullptr),
              db, "prepare");
  exec("BEGIN");
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::vector<std::string> columns;
  std::size_t rows = 0;
  while (std::getline(in, line)) {
    SplitLine(line, columns);
    for (int c = 0; c < 9; ++c) {
      static const std::string none;
      const std::string& text = c < static_cast<int>(columns.size()) ? columns[c] : none;
      sqlite3_bind_text(insert, c + 1, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
    }
    SqliteCheck(sqlite3_step(insert), db, "insert");
    sqlite3_reset(insert);
    ++rows;
  }
  exec("COMMIT");
  sqlite3_finalize(insert);
  const double t = Seconds(t0, Clock::now());
  sqlite3_close(db);
  if (rows != lines) Die("sqlite import");
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Each read phase three times; the median.
template <typename F>
double Timed(F f) {
  std::vector<double> t;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    f();
    t.push_back(Seconds(t0, Clock::now()));
  }
  return Median(t);
}

bool EscPressed() {
  return platform::KeyWaiting() && common::ReadKeyCode(false) == common::kKeyEsc;
}

// The user at the Transfer menu: the entry screen drawn, nobody types
// while the records go by (a pause longer than any run, then one key).
class TransferScreen {
 public:
  TransferScreen() : before_(platform::InstallConsole(&console_)) {
    console_.Idle(0xFFFFFFFFu);
    console_.Type("\r");
    book::DrawEntryFrame();
  }
  ~TransferScreen() { platform::InstallConsole(before_); }
  TransferScreen(const TransferScreen&) = delete;
  TransferScreen& operator=(const TransferScreen&) = delete;

 private:
  platform::MemoryConsole console_;
  platform::Console* before_;
};

// Export to ASCII file's scan: each record shown, then the key check.
double TransferExport(std::int32_t expected) {
  TransferScreen screen;
  return Timed([&] {
    const book::WriteResult w = book::WriteMatching(
        "TRANSFER.ACD", false, book::ClearedRecord(),
        [](const book::Record& r) {
          book::ShowRecord(r);
          return common::KeyCode{'Y'};
        },
        EscPressed);
    if (w.count != expected) Die("Transfer export");
  });
}

}  // namespace

int main(int argc, char** argv) {
  const int small = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int large = argc > 2 ? std::atoi(argv[2]) : 100000;
  if (small < 1 || large < small) {
    (void)std::fprintf(stderr, "usage: book_bench [small] [large]\n");
    return 2;
  }
  NoConsole console;
  platform::InstallConsole(&console);
  std::optional<platform::testing::ScratchDirectory> scratch(std::in_place, "qbx-book-bench");
  const fs::path root = scratch->path();
  const std::vector<book::Record> all = MakeContacts(large);
  const std::vector<book::Record> few(all.begin(), all.begin() + small);

  const double bareS = StoreBare(root / "bare", few) / small;
  const double bareL = StoreBare(root / "bare", all) / large;
  const double bookS = StoreBook(root / "book", few) / small;
  CloseBook();
  const double importS = Import(root / "import", few) / small;
  const double importL = Import(root / "import", all) / large;
  const double transferL = Import(root / "import", all, true) / large;
  const double sqliteL =
      SqliteImport(root / "sqlite", ImportFileOf(root / "import", all), all.size()) / large;
  const double bookL = StoreBook(root / "book", all) / large;
  std::printf("store    %6d: book %7.1f us/record, engine %6.1f us/record\n", small, bookS * 1e6,
              bareS * 1e6);
  std::printf("store    %6d: book %7.1f us/record, engine %6.1f us/record\n", large, bookL * 1e6,
              bareL * 1e6);
  std::printf("import   %6d: %7.1f us/line; %6d: %7.1f us/line\n", small, importS * 1e6, large,
              importL * 1e6);
  std::printf(
      "import   %6d: transfer menu %7.1f us/line; sqlite .import-like %7.1f us/line (%s, "
      "2 indexes)\n",
      large, transferL * 1e6, sqliteL * 1e6, kSqliteImportMode);
  std::printf("ratio import sqlite-import/qbxsetup=%.2f\n", sqliteL / importL);
  std::printf("transfer-import/qbxsetup-import=%.2f\n", transferL / importL);

  // The large book, open: reads.
  book::Record r{};
  std::int64_t live = 0;
  // The plain scans with the read of each: the export reads without a
  // lock, Find with the station's read lock as the book tells it to.
  const auto scanWith = [&](void (*read)(isam::FileSet*, std::int32_t, void*)) {
    return Timed([&] {
      live = 0;
      for (std::int32_t n = 1; n < isam::DbFileLength(book::Book.AddressSet); ++n) {
        read(book::Book.AddressSet, n, r.data());
        if (isam::DbOk && book::ReservedOf(r) == 0) ++live;
      }
      if (live != large) Die("scan");
    });
  };
  const double scan = scanWith(isam::DbGetRecordRaw);
  const double lockedScan = scanWith(isam::DbGetRecord);
  const double exportTime = Timed([&] {
    const book::WriteResult w =
        book::WriteMatching("BENCH.ACD", false, book::ClearedRecord(),
                            [](const book::Record&) { return common::KeyCode{'Y'}; }, {});
    if (w.count != large) Die("export");
  });
  book::Record nothing = book::ClearedRecord();
  book::SetFieldText(FirmBook(), nothing, kNotes1, "no such note");
  const double findTime = Timed([&] {
    const book::SearchResult s =
        book::SearchRecords(nothing, [](std::int32_t) { return common::KeyCode{'Y'}; });
    if (s.shown) Die("sequential find");
  });
  const double transferExport = TransferExport(static_cast<std::int32_t>(large));
  std::vector<double> keyFinds;
  for (int i = 0; i < 200; ++i) {
    const book::Record& wanted = all[(static_cast<std::size_t>(i) * 7919) % all.size()];
    const book::Record criteria = [&] {
      book::Record c = book::ClearedRecord();
      book::SetFieldText(FirmBook(), c, kSurname, book::FieldText(FirmBook(), wanted, kSurname));
      return c;
    }();
    const auto t0 = Clock::now();
    const book::SearchResult s =
        book::SearchRecords(criteria, [](std::int32_t) { return common::KeyCode{'Y'}; });
    keyFinds.push_back(Seconds(t0, Clock::now()));
    if (!s.shown) Die("key find");
  }
  CloseBook();
  std::printf(
      "reads    %6d: scan %.1f ms, export %.1f ms, Transfer export %.1f ms; locked scan %.1f "
      "ms, sequential find %.1f ms\n",
      large, scan * 1e3, exportTime * 1e3, transferExport * 1e3, lockedScan * 1e3, findTime * 1e3);
  scratch.reset();

  std::printf(
      "import per-line %d/%d=%.2f import/engine=%.2f export/plain-scan=%.2f "
      "seqfind/locked-scan=%.2f keyfind-us=%.0f transfer-export/plain-scan=%.2f "
      "transfer-import/qbxsetup-import=%.2f\n",
      large, small, importL / importS, importL / bareL, exportTime / scan, findTime / lockedScan,
      Median(keyFinds) * 1e6, transferExport / scan, transferL / importL);
  std::printf("store per-record %d/%d=%.2f book/engine=%.2f\n", large, small, bookL / bookS,
              bookL / bareL);
  return 0;
}
