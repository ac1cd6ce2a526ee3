// qbxsetup query: the records of an address book that a text finds, for
// mail clients and scripts. A record is found when its first name, surname
// or company begins with the text, or one of the e-mail addresses in its
// notes lines contains it, letter case ignored (a to z).
// - mutt: the query_command protocol of mutt and neomutt: a first line of
//   free text, then "address<TAB>name<TAB>company" for each address of each
//   record found; nothing found: one line and exit code 1.
// - tsv: one line per record found, its fields in field order in UTF-8,
//   separated by tabs.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/description.h"
#include "addressbook/record.h"
#include "addressbook/vcard.h"

namespace qbxsetup {

extern const char* const kQueryHelp;

// The command: args are those after "query". The exit code: 0 when a
// record (mutt: an address) was found, 1 when none was or on a failure, 2
// for a wrong command line.
int QueryCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Whether r is found by text (UTF-8).
bool QueryMatches(const book::BookDescription& desc, const book::CardFields& fields,
                  const book::Record& r, std::string_view text);

// The tsv line of r (with its LF).
std::string TsvLine(const book::BookDescription& desc, const book::Record& r);

}  // namespace qbxsetup
