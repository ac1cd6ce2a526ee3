/*
 * Stores a comma-delimited file, a vCard file or a folder of cards into an address book and turns
 * the outcome into a summary and an exit code. The book is located and the form of the input
 * decided first; then come the console, the book state, the page pool, the station number, the
 * network layer and the book files, in that order. Both input forms store through one hook and
 * count into one ImportCounts. The book files are closed before the summary is written.
 */
#include "tools/qbxsetup/book_import.h"

#include <chrono>
#include <filesystem>

#include "addressbook/config.h"
#include "addressbook/field_use.h"
#include "addressbook/import_file.h"
#include "addressbook/import_store.h"
#include "addressbook/run_book.h"
#include "addressbook/saving.h"
#include "addressbook/state.h"
#include "common/error_log.h"
#include "common/settings.h"
#include "common/user_number.h"
#include "isam/database.h"
#include "platform/dos_file.h"
#include "platform/exit_chain.h"
#include "platform/terminal_echo.h"
#include "tools/qbxsetup/book_cards.h"
#include "tools/qbxsetup/book_place.h"
#include "tools/qbxsetup/books.h"
#include "tools/qbxsetup/card_import.h"
#include "tools/qbxsetup/column_names.h"
#include "tools/qbxsetup/import_console.h"
#include "tools/qbxsetup/suite_files.h"

namespace qbxsetup {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The least time between two progress displays.
constexpr auto kProgressEvery = std::chrono::milliseconds(200);

// The path is made absolute and normalised before its DOS name is taken: with /data/in as the
// current directory, ../a.csv becomes /data/a.csv first.
std::string DosOf(const std::string& hostPath) {
  return platform::DosNameOf(fs::absolute(hostPath).lexically_normal().string());
}

std::string Counts(const book::ImportCounts& c) {
  std::string text = std::to_string(c.stored) + " stored, " + std::to_string(c.skipped) +
                     " skipped, " + std::to_string(c.notStored) + " failed";
  // The unknown count is named only when there is one, so an ordinary summary keeps its three
  // numbers.
  if (c.unknown > 0) text += ", " + std::to_string(c.unknown) + " unknown until the rebuild";
  return text;
}

}  // namespace

int ImportIntoBook(const ImportOptions& o, std::ostream& out, std::ostream& err) {
  const book::BookDescription* desc = BookDescriptionFor(o.home);
  if (desc == nullptr) {
    err << "qbxsetup: HOMEBOOK is not built into this qbxsetup yet\n";
    return 1;
  }
  std::string bookDos;
  if (!LocateBook(o.book, o.suite, bookDos, err)) return 1;
  const std::string fileDos = DosOf(o.file);
  // A file of vCards or a folder of them; else a comma-delimited file.
  const bool cards = IsCardImport(o.file);
  if (!cards && !book::IsImportFile(fileDos)) {
    err << "qbxsetup: " << o.file << " is not a file that can be imported\n";
    return 1;
  }

  ImportConsole console(err);
  platform::InstallConsole(&console);
  CardCounts cardCounts;
  // A reference, not a copy: the comma-delimited import counts straight into the store part of
  // cardCounts, so the messages below can read counts for either form.
  book::ImportCounts& counts = cardCounts.store;
  bool failed = false;
  const bool terminal = platform::StandardOutputIsTerminal();
  // A run that the library ends (a fatal error, a path it refuses) still
  // says what was stored; the exit chain has closed the book by then.
  platform::AddExitProc([&] {
    err << "qbxsetup: " << (cards ? CardCountsText(cardCounts) : Counts(counts)) << " from "
        << o.file << " when the import ended\n";
    if (counts.stored == 0 && platform::ExitCode() == 0) platform::SetExitCode(1);
  });
  {
    using namespace book;
    SettleBook(*desc, bookDos);
    isam::DbInitPagePool(platform::FreeMemory() / 2);
    bool open = isam::DbOk;
    // Network kind 2 takes its station number before DbNetStart. The station file is looked for
    // under DataPath, so LocateBook must have run by now.
    if (open && isam::DbNetKind() == 2) {
      isam::DbTakeStation(common::DataPath + std::string(kStationFile));
      open = isam::DbOk;
      if (!open) err << "qbxsetup: no station number (" << isam::DbError << ")\n";
    }
    if (open && !isam::DbNetStart(isam::DbNetKind() != 0)) {
      err << "qbxsetup: the network layer does not start (" << isam::DbError << ")\n";
      open = false;
    }
    // OpenBookFiles is not called once an earlier step has failed; the message of that step has
    // then been written already.
    open = open && OpenBookFiles();
    failed = !open;
    if (open) {
      Clock::time_point shown = Clock::now();
      ImportHooks hooks;
      hooks.store = [&](std::span<const Record> records) {
        // The patience with a busy book starts again for each lock cycle.
        std::vector<LineStore> stored = StoreImportedRecords(records, [&] { console.NewRecord(); });
        // Output is limited by time, not by records: with the last display at 1000 ms, a store
        // that ends at 1150 ms shows nothing and one at 1200 ms does. The carriage return lets
        // each display overwrite the one before.
        if (terminal && Clock::now() - shown >= kProgressEvery) {
          shown = Clock::now();
          out << '\r' << (cards ? CardCountsText(cardCounts) : Counts(counts)) << std::flush;
        }
        return stored;
      };
      if (cards) {
        ImportCards(*desc, CardFieldsFor(o.home), CardFiles(o.file), hooks, cardCounts);
      }
      const FieldUse use = o.columns ? FieldUseOfColumns(*desc, *o.columns) : LoadFieldUse();
      const int rc = cards ? 0 : ImportFile(*desc, use, fileDos, hooks, counts);
      // Cards leave rc at 0, so this reports a DOS error of the comma-delimited file alone.
      // Damaged cards are counted and reported after the book is closed.
      if (rc != 0) {
        err << "qbxsetup: " << o.file << ": " << common::DosErrorText(rc) << " (" << rc << ")\n";
      }
      failed = rc != 0;
    }
    CloseBookFiles();
  }
  platform::InstallConsole(nullptr);
  if (terminal) out << '\r';
  // A NUL found in the text ends the command with its own message and exit code 1, in place of the
  // summary.
  if (counts.text.nulLine != 0) {
    err << "qbxsetup: " << book::NotTextMessage(o.file, counts.text) << '\n';
    return 1;
  }
  if (cards) {
    if (!cardCounts.firstDamage.empty()) {
      err << "qbxsetup: a damaged card is not stored: " << cardCounts.firstDamage << '\n';
    }
    out << CardCountsText(cardCounts) << " from " << o.file << " into " << o.book.value_or(bookDos);
    if (cardCounts.endCard != 0) {
      out << "; stopped at card " << cardCounts.endCard
          << (counts.endLineUnknown || counts.unknown > 0 ? " (the book needs a rebuild)" : "")
          << ", the rest was not stored";
    }
    out << '\n';
    if (failed || cardCounts.endCard != 0) return 1;
    // A run that stored nothing counts as a failure even without an error: 0 stored and 12 skipped
    // gives exit code 1.
    return counts.stored > 0 ? 0 : 1;
  }
  out << Counts(counts) << " from " << o.file << " into " << o.book.value_or(bookDos)
      << book::ImportNotes(counts) << '\n';
  // A run that stopped short must not read as done to a script.
  if (failed || counts.endLine != 0) return 1;
  return counts.stored > 0 ? 0 : 1;
}

}  // namespace qbxsetup
