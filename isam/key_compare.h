// The order of index entries.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace isam {

// -1, 0 or 1 as key a (record aRec) stands before, with or after key b
// (record bRec): bytes compared unsigned, no case folding; of two keys equal
// as far as the shorter goes, the shorter is smaller; with useRec (an index
// that allows duplicates) equal keys are ordered by record number.
inline int CompareKeys(std::string_view a, std::int32_t aRec, std::string_view b, std::int32_t bRec,
                       bool useRec) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (!useRec || aRec == bRec) return 0;
  return aRec < bRec ? -1 : 1;
}

}  // namespace isam
