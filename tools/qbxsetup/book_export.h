// qbxsetup export: every live record of an address book written out for
// the programs of the Linux desktop, read as the Transfer menu's export
// reads it (without a lock, at a station of its own), so stations may have
// the book open meanwhile.
// - --vcard: one vCard 3.0 card per record (addressbook/vcard.h), into one
//   file or, with --vdir, one file <UID>.vcf per contact in a folder that
//   address programs and synchronisers use as it is: only changed cards
//   are rewritten, and the cards of this book whose record is gone are
//   removed (other files in the folder are left alone).
// - --csv: the comma-delimited lines of the Transfer menu's export through
//   the book's field-use definition, code page 437 with CR LF, or UTF-8
//   with --utf8.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "addressbook/description.h"
#include "addressbook/record.h"

namespace qbxsetup {

extern const char* const kExportHelp;

// The command: args are those after "export". Returns the exit code: 0, 1
// for a failure (nothing written over), 2 for a wrong command line.
int ExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// What a --vdir export did to the folder.
struct FolderCounts {
  int written = 0;    // new or changed cards
  int unchanged = 0;  // cards already as they are
  int removed = 0;    // cards of records that are gone
};

// Puts the folder dir in step with cards (UID to card): writes each card
// whose file <UID>.vcf is missing or differs, and removes every other file
// ours says is a card of this book. False with a reason in error.
bool SyncCardFolder(const std::string& dir, const std::map<std::string, std::string>& cards,
                    const std::function<bool(const std::string& uid)>& ours, FolderCounts& counts,
                    std::string& error);

}  // namespace qbxsetup
