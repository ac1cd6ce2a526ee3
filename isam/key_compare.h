// The order of index entries.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace isam {

// Eight key bytes as a number whose order is the order of the bytes, the
// first one the most significant.
inline std::uint64_t KeyWord(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
  return x;
}

// -1, 0 or 1 as key a (record aRec) stands before, with or after key b
// (record bRec): bytes compared unsigned, no case folding; of two keys equal
// as far as the shorter goes, the shorter is smaller; with useRec (an index
// that allows duplicates) equal keys are ordered by record number.
inline int CompareKeys(std::string_view a, std::int32_t aRec, std::string_view b, std::int32_t bRec,
                       bool useRec) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  const char* p = a.data();
  const char* q = b.data();
  // Eight bytes at a time: keys are short and often share a long prefix,
  // and a bisection compares many of them.
  for (; n >= 8; n -= 8, p += 8, q += 8) {
    const std::uint64_t x = KeyWord(p), y = KeyWord(q);
    if (x != y) return x < y ? -1 : 1;
  }
  for (; n > 0; --n, ++p, ++q) {
    if (*p != *q) return static_cast<unsigned char>(*p) < static_cast<unsigned char>(*q) ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (!useRec || aRec == bRec) return 0;
  return aRec < bRec ? -1 : 1;
}

}  // namespace isam
