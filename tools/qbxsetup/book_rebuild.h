// qbxsetup rebuild: an address book rebuilt without the screen, as "/BX"
// rebuilds it: the address set, then the slot file and this book's phone
// entries put in step with the records, PHONE30 rebuilt when it was left
// refused (or always, with --phone). It must be the book's only user.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace qbxsetup {

struct RebuildOptions {
  std::optional<std::string> book;  // host directory of the book (default: DataPath)
  std::string suite = ".";          // host directory with GEN30.DAT
  bool home = false;                // HOMEBOOK's book instead of FIRMBOOK's
  bool phone = false;               // rebuild PHONE30 even when it opens
};

// Runs the rebuild; what was repaired and what the check of the book's
// files then finds go to out, failures to err. The exit code: 0 when the
// book was rebuilt and its files agree, 1 otherwise.
int RebuildBookFiles(const RebuildOptions& options, std::ostream& out, std::ostream& err);

}  // namespace qbxsetup
