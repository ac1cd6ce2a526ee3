// The store of imported lines into the open book, in batches: each batch
// is stored under as few write-lock cycles as its bounds allow
// (StoreNewRecords), and its records count as stored only once the release
// of their lock succeeded. A line whose store a lock refused, and the user
// did not wait for, is lost and the import goes on; any other failure (a
// full disk, a damaged book, a slot file that cannot be used) ends the
// import at that line, since every later store would fail the same way and
// a retry of the lines counted as failed would store twice the one that
// was in the book after all. A station killed in a batch loses at most the
// lines of that batch, which were never counted.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "addressbook/record.h"

namespace book {

enum class LineStore {
  kStored,
  kNotStored,  // a lock refused and given up: the import goes on
  // Stored in the cycle whose release failed: whether it is in the book
  // after the rebuild depends on which writes reached the disk. The batch's
  // last outcome then ends the import.
  kUnknown,
  kEndStored,     // an error, and yet the record is in the book: the import ends
  kEndNotStored,  // an error, the record is not in the book: the import ends
  // An error that left the book needing a rebuild, as kUnknown.
  kEndUnknown,
};

// Stores records (none empty) into Book.AddressSet and tells what became of
// each, in order; after an outcome that ends the import the rest have none.
// beforeCycle as for StoreNewRecords.
std::vector<LineStore> StoreImportedRecords(std::span<const Record> records,
                                            const std::function<void()>& beforeCycle = {});

// Whether the import ends after a line stored with this outcome.
inline bool EndsImport(LineStore s) {
  return s == LineStore::kEndStored || s == LineStore::kEndNotStored || s == LineStore::kEndUnknown;
}

}  // namespace book
