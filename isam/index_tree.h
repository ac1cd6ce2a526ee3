// What the index operations share inside the engine: bisection of a page,
// the search that sets a cursor path, and the cursor steps.
#pragma once

#include <cstdint>
#include <string_view>

#include "isam/file_set.h"
#include "isam/index_page.h"
#include "isam/key_compare.h"
#include "isam/page_pool.h"

namespace isam {

inline std::string_view KeyOf(const PageEntry& e) {
  return e.key.view();
}

// Bisects a page for (key, recNo): l := 1, r := count, m := (l + r) div 2;
// c <= 0 moves r to m - 1, c >= 0 moves l to m + 1, while r >= l. True when
// the entry at m matches (then l - r > 1); r is left on the greatest entry
// below (key, recNo) when it does not (0 = before the first).
inline bool Bisect(const PageImage& p, std::string_view key, std::int32_t recNo, bool useRec,
                   int& r, int& m) {
  int l = 1;
  r = p.count;
  m = 0;
  // The page is often not in the processor's cache: all its entries are
  // asked for at once, so that the steps after the first find theirs
  // arriving instead of each waiting in turn.
  if (r >= 7) {
    const std::uint8_t* from = p.EntryBytes(1);
    const std::uint8_t* to = p.EntryBytes(r + 1);
    for (const std::uint8_t* line = from; line < to; line += 64) __builtin_prefetch(line);
  }
  while (r >= l) {
    m = (l + r) / 2;
    const PageEntry& e = p.at(m);
    int c = CompareKeys(key, recNo, KeyOf(e), e.recNo, useRec);
    if (c <= 0) r = m - 1;
    if (c >= 0) l = m + 1;
  }
  return l - r > 1;
}

// Fetches a page that a descent of the tree reached. Every such page holds
// at least one entry: an empty one would send inserts and repairs to a
// neighbour before the first entry, so it is damaged (kErrDamaged).
PageBuffer* FetchTreePage(FileSet& fs, int keyNo, std::int32_t page);

// Sets the cursor of index keyNo on the entry (key, recNo) and returns true
// (recNo := the entry's record number), or on the greatest entry below it
// (depth 0 when there is none) and returns false; positionValid := true. A
// failure leaves DbOk false and the cursor invalid.
bool SearchPath(FileSet& fs, int keyNo, std::string_view key, std::int32_t& recNo);

// The cursor steps after the cursor is valid: the entry after (before) the
// cursor into recNo and key. At the end: Miss() and the cursor stands before
// the first (after the last) entry.
void NextEntry(FileSet& fs, int keyNo, std::int32_t& recNo, std::string& key);
void PrevEntry(FileSet& fs, int keyNo, std::int32_t& recNo, std::string& key);

// True when fs is given and keyNo names one of its indexes; otherwise the
// failure is recorded (9904 without a file set, else rangeError). Resets the
// result first.
bool IndexUsable(const FileSet* fs, int keyNo, int rangeError);

}  // namespace isam
