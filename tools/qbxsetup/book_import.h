// qbxsetup import: a comma-delimited file, a file of vCards or a folder of
// .vcf files (tools/qbxsetup/card_import.h) stored into an address book
// without the screen, through the same parsing and the same store as the
// Transfer menu's import (link slot and phone book entry included, the
// write lock taken for each record), so that it is safe while the book is
// open at other stations. The suite's settings give the station file of
// network kind 2 and, without --book, the book's directory.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qbxsetup {

struct ImportOptions {
  std::string file;                 // host path of the file to import
  std::optional<std::string> book;  // host directory of the book (default: DataPath)
  std::string suite = ".";          // host directory with GEN30.DAT
  bool home = false;                // HOMEBOOK's book instead of FIRMBOOK's
  // The field of each column (index 0: column 1; 0 for none) named on the
  // command line; the book's field-use file is then neither read nor written.
  std::optional<std::vector<int>> columns;
};

// Runs the import; progress (on a terminal) and the summary go to out,
// failures to err. The exit code: 0 when a record was stored, 1 otherwise.
int ImportIntoBook(const ImportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace qbxsetup
