// The link slots the live records of an address set hold, read in one
// sequential pass over its data file, for the checks of the link-slot file
// against the records.
#pragma once

#include <cstdint>
#include <vector>

#include "isam/file_set.h"

namespace book {

struct RecordSlot {
  std::int32_t recNo;
  std::int32_t slot;  // as the record holds it; may be negative
};

// The live records of fs in record-number order with their slots; ok false
// (DbError kept) when a record cannot be read.
std::vector<RecordSlot> LiveRecordSlots(isam::FileSet* fs, bool& ok);

// How many live records hold each slot, by slot number (negative slots
// left out); the vector reaches the highest slot held.
std::vector<std::uint8_t> HeldCounts(const std::vector<RecordSlot>& records);

}  // namespace book
