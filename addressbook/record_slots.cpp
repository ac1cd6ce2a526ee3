/*
 * Collects the link slots of the live records and counts how many records hold each.
 */
#include "addressbook/record_slots.h"

#include "addressbook/record.h"
#include "isam/database.h"

namespace book {

std::vector<RecordSlot> LiveRecordSlots(isam::FileSet* fs, bool& ok) {
  std::vector<RecordSlot> out;
  ok = false;
  const std::int32_t length = isam::DbFileLength(fs);
  if (!isam::DbOk) return out;
  Record r = ClearedRecord();
  // Record numbers start at 1 and stay below the file length: a length of 5 reads records 1 to 4.
  for (std::int32_t n = 1; n < length; ++n) {
    isam::DbGetRecordRaw(fs, n, r.data());
    if (!isam::DbOk) return out;
    if (ReservedOf(r) == 0) out.push_back({n, LinkSlotOf(r)});
  }
  ok = true;
  return out;
}

std::vector<std::uint8_t> HeldCounts(const std::vector<RecordSlot>& records) {
  std::vector<std::uint8_t> held;
  for (const RecordSlot& r : records) {
    if (r.slot < 0) continue;
    const auto at = static_cast<std::size_t>(r.slot);
    if (at >= held.size()) held.resize(at + 1, 0);
    // Stops at 255, as a wrap to 0 would make a held slot look free. Slots 2, 5, 2 give six
    // counts: 0 0 2 0 0 1.
    if (held[at] < UINT8_MAX) ++held[at];
  }
  return held;
}

}  // namespace book
