/*
 * Rebuilds an address book without a screen, prints what was repaired and then checks the result.
 * The console is installed before the book state is settled and taken out after the page pool is
 * released, so messages from the steps between have somewhere to go.
 */
#include "tools/qbxsetup/book_rebuild.h"

#include <filesystem>

#include "addressbook/book_repair.h"
#include "addressbook/config.h"
#include "addressbook/state.h"
#include "common/error_log.h"
#include "common/settings.h"
#include "common/user_number.h"
#include "isam/database.h"
#include "platform/dos_file.h"
#include "platform/exit_chain.h"
#include "tools/qbxsetup/book_place.h"
#include "tools/qbxsetup/books.h"
#include "tools/qbxsetup/import_console.h"
#include "tools/qbxsetup/suite_files.h"

namespace qbxsetup {

namespace fs = std::filesystem;

int RebuildBookFiles(const RebuildOptions& o, std::ostream& out, std::ostream& err) {
  const book::BookDescription* desc = BookDescriptionFor(o.home);
  if (desc == nullptr) {
    err << "qbxsetup: HOMEBOOK is not built into this qbxsetup yet\n";
    return 1;
  }
  std::string bookDos;
  if (!LocateBook(o.book, o.suite, bookDos, err)) return 1;

  ImportConsole console(err);
  platform::InstallConsole(&console);
  using namespace book;
  SettleBook(*desc, bookDos);
  isam::DbInitPagePool(platform::FreeMemory() / 2);
  RepairReport report;
  // RebuildBook is not called when the page pool could not be set up; ok is then false and the
  // last message on err tells of it.
  bool ok = isam::DbOk && RebuildBook(o.phone, nullptr, report);
  std::vector<std::string> faults;
  if (ok) {
    out << report.Summary() << '\n';
    for (const std::string& line : report.details) out << "  " << line << '\n';
    if (Book.PhoneDir.empty()) out << "No phone path is configured: no phone entries checked\n";
    // The check runs after the repair, so its lines name what the rebuild left wrong. It is passed
    // over when the report says there is no book.
    if (!report.noBook) faults = CheckBook();
    for (const std::string& f : faults) out << "still wrong: " << f << '\n';
  }
  isam::DbDonePagePool();
  platform::InstallConsole(nullptr);
  if (!ok) err << "qbxsetup: the book in " << bookDos << " was not rebuilt\n";
  // A finished rebuild is not enough for exit code 0: one remaining fault gives 1.
  return ok && faults.empty() ? 0 : 1;
}

}  // namespace qbxsetup
