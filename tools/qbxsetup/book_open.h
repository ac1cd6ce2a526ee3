// An address book opened by a qbxsetup command without a screen, as a
// station of network kind 2 (its station number from the suite's station
// file), for reading: the commands that write a book out read each record
// without a lock, as the Transfer menu's export does, so stations may have
// the book open and change it meanwhile. The phone book is not opened.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "addressbook/description.h"
#include "addressbook/record.h"
#include "tools/qbxsetup/import_console.h"

namespace qbxsetup {

struct BookPlace {
  std::optional<std::string> book;  // host directory of the book (default: DataPath)
  std::string suite = ".";          // host directory with GEN30.DAT
  bool home = false;                // HOMEBOOK's book instead of FIRMBOOK's
};

// While it lives, the book of place is open (Open true) and book::Book
// holds its state; the destructor closes it and gives the station number
// back. A book that cannot be opened has said why on err (one line).
class OpenedBook {
 public:
  OpenedBook(const BookPlace& place, std::ostream& err);
  ~OpenedBook();
  OpenedBook(const OpenedBook&) = delete;
  OpenedBook& operator=(const OpenedBook&) = delete;

  bool Open() const { return open_; }
  const book::BookDescription& Desc() const { return *desc_; }

  // Gives each live record (not deleted, not empty) in record-number
  // order to each, read without a lock. False (the engine's error said on
  // err) when a read failed: what each saw is then not the whole book.
  bool ForEachRecord(const std::function<void(const book::Record&, std::int32_t recNo)>& each,
                     std::ostream& err) const;

 private:
  ImportConsole console_;
  const book::BookDescription* desc_ = nullptr;
  bool started_ = false;
  bool open_ = false;
};

}  // namespace qbxsetup
