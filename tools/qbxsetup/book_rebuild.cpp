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
  std::string error;
  const bool suiteRead = ReadSuite(o.suite, error);
  if (!suiteRead && !o.book) {
    err << "qbxsetup: " << error << '\n';
    return 1;
  }
  if (o.book && !fs::is_directory(*o.book)) {
    err << "qbxsetup: book directory " << *o.book << " does not exist\n";
    return 1;
  }
  const std::string bookDos =
      o.book ? platform::DosNameOf(fs::absolute(*o.book).lexically_normal().string())
             : common::DataPath;
  if (!book::DirectoryExists(bookDos)) {
    err << "qbxsetup: the book's data directory " << bookDos << " does not exist\n";
    return 1;
  }
  if (!suiteRead) common::DataPath = bookDos;

  ImportConsole console(err);
  platform::InstallConsole(&console);
  using namespace book;
  ResetBookState(*desc);
  isam::DbStartup();
  common::ProgramName = desc->programName;
  Book.UserNumber = static_cast<std::uint8_t>(common::ReadUserNumber());
  Book.StartDir = platform::DosCurrentDirectory();
  SettleDataDir({"/D" + bookDos});
  LoadConfig();
  isam::DbInitPagePool(platform::FreeMemory() / 2);
  RepairReport report;
  bool ok = isam::DbOk && RebuildBook(o.phone, nullptr, report);
  std::vector<std::string> faults;
  if (ok) {
    out << report.Summary() << '\n';
    for (const std::string& line : report.details) out << "  " << line << '\n';
    if (Book.PhoneDir.empty()) out << "No phone path is configured: no phone entries checked\n";
    if (!report.noBook) faults = CheckBook();
    for (const std::string& f : faults) out << "still wrong: " << f << '\n';
  }
  isam::DbDonePagePool();
  platform::InstallConsole(nullptr);
  if (!ok) err << "qbxsetup: the book in " << bookDos << " was not rebuilt\n";
  return ok && faults.empty() ? 0 : 1;
}

}  // namespace qbxsetup
