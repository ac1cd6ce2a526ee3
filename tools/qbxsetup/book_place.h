// Where a qbxsetup command finds the book it works on: the suite's settings
// (GEN30.DAT) and the book's data directory, as host paths on the command
// line, checked before anything is opened.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "addressbook/description.h"

namespace qbxsetup {

// The suite is read from suite (its DataPath is the default book); a book
// directory given names another. Without a suite, the book's own directory
// holds the station file. The DOS name of the book's data directory in
// bookDos; false after one line on err when a directory is missing (nobody
// is there to answer the book's own "create it?" question).
bool LocateBook(const std::optional<std::string>& book, const std::string& suite,
                std::string& bookDos, std::ostream& err);

// The book state as a start of the program on bookDos sets it: user number,
// start directory, data directory and configuration.
void SettleBook(const book::BookDescription& desc, const std::string& bookDos);

}  // namespace qbxsetup
