// The store of one imported line into the open book. A line whose store a
// lock refused, and the user did not wait for, is lost and the import goes
// on; any other failure (a full disk, a damaged book, a slot file that
// cannot be used) ends the import at that line, since every later store
// would fail the same way and a retry of the lines counted as failed would
// store twice the one that was in the book after all.
#pragma once

#include "addressbook/record.h"

namespace book {

enum class LineStore {
  kStored,
  kNotStored,     // a lock refused and given up: the import goes on
  kEndStored,     // an error, and yet the record is in the book: the import ends
  kEndNotStored,  // an error, the record is not in the book: the import ends
  // An error that left the book needing a rebuild: whether the record is in
  // it after the rebuild depends on which writes reached the disk.
  kEndUnknown,
};

// Stores r with StoreNewRecord into Book.AddressSet and tells what became
// of it. The book is looked at before and after a store, so that a store
// that failed half way is counted by what the book holds.
LineStore StoreImportedRecord(const Record& r);

// Whether the import ends after a line stored with this outcome.
inline bool EndsImport(LineStore s) {
  return s == LineStore::kEndStored || s == LineStore::kEndNotStored || s == LineStore::kEndUnknown;
}

}  // namespace book
