/*
 * Settles which data directory a command works on and brings the global book state to that of a
 * program start there. LocateBook comes first and does the checks; SettleBook then takes the DOS
 * name it produced.
 */
#include "tools/qbxsetup/book_place.h"

#include <filesystem>

#include "addressbook/config.h"
#include "addressbook/state.h"
#include "common/error_log.h"
#include "common/settings.h"
#include "common/user_number.h"
#include "isam/database.h"
#include "platform/dos_file.h"
#include "tools/qbxsetup/suite_files.h"

namespace qbxsetup {

namespace fs = std::filesystem;

bool LocateBook(const std::optional<std::string>& book, const std::string& suite,
                std::string& bookDos, std::ostream& err) {
  std::string error;
  const bool suiteRead = ReadSuite(suite, error);
  // An unreadable suite matters only when no book directory was given, since the default book
  // comes from the suite's DataPath.
  if (!suiteRead && !book) {
    err << "qbxsetup: " << error << '\n';
    return false;
  }
  if (book && !fs::is_directory(*book)) {
    err << "qbxsetup: book directory " << *book << " does not exist\n";
    return false;
  }
  bookDos = book ? platform::DosNameOf(fs::absolute(*book).lexically_normal().string())
                 : common::DataPath;
  // The parameter book does not hide the namespace here: a name before :: is looked up among
  // namespaces and types only.
  if (!book::DirectoryExists(bookDos)) {
    err << "qbxsetup: the book's data directory " << bookDos << " does not exist\n";
    return false;
  }
  // Callers build the station file's path from DataPath, so without a suite it must point at the
  // book's own directory.
  if (!suiteRead) common::DataPath = bookDos;
  return true;
}

void SettleBook(const book::BookDescription& desc, const std::string& bookDos) {
  using namespace book;
  // The reset comes first because the lines below fill fields of Book. LoadConfig comes last,
  // after the data directory is settled.
  ResetBookState(desc);
  isam::DbStartup();
  common::ProgramName = desc.programName;
  Book.UserNumber = static_cast<std::uint8_t>(common::ReadUserNumber());
  Book.StartDir = platform::DosCurrentDirectory();
  // The directory is handed over in the form of a /D command line argument, for example /DC:\DATA.
  SettleDataDir({"/D" + bookDos});
  LoadConfig();
}

}  // namespace qbxsetup
