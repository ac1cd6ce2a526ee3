// The state of a running address book: one set of globals, as the program
// keeps it from start-up to its end. Paths are DOS paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "addressbook/description.h"
#include "addressbook/record.h"
#include "isam/file_set.h"

namespace book {

// The longest DataDir, PhoneDir and configured path a book stores.
constexpr int kPathCapacity = 50;

// The link-slot file, kept open from its first use to the end of the run,
// the first of its slots this station has not seen taken, and how many
// live records hold each slot (checked against the file at the run's
// first claim).
struct LinkFileState {
  std::string name;
  int handle = -1;
  std::int32_t scanFrom = 0;
  bool checked = false;
  std::vector<std::uint8_t> held;
};

struct BookState {
  const BookDescription* desc = nullptr;
  std::string StartDir;         // current drive and directory at start
  std::uint8_t UserNumber = 0;  // QBXUSERNO, low 8 bits
  std::string DataDir;          // ends in a backslash
  std::string NamesBase;        // DataDir + the names file
  std::string EditorPath, BookName, PhonePath;
  std::string PhoneDir;   // PhonePath substituted; ends in a backslash unless empty
  std::string PhoneBase;  // PhoneDir + "PHONE30"
  bool PhoneLinkOn = false;
  isam::FileSet* AddressSet = nullptr;
  isam::FileSet* PhoneSet = nullptr;
  std::int32_t CurrentRecNo = 0;
  Record CurrentRecord{};
  bool RecordShown = false;
  bool LockRefused = false;
  int FlushCounter = 0;  // record counts drawn since the last flush
  LinkFileState LinkFile;
};

extern BookState Book;

inline const BookDescription& Desc() {
  return *Book.desc;
}

// A fresh state for the book (tests start each program run from it); the
// link-slot file of the state before is closed.
void ResetBookState(const BookDescription& desc);

}  // namespace book
