// An index page, on disk and in memory.
//
// On disk a page of an index with key length k occupies a slot of
// (k + 9) × 62 + 6 bytes at page number × rowSize + rowOffset:
//
//   offset  width  field
//   0       2      count n (entries in use, 0..62)
//   2       4      leftmost child page (0 = none)
//   6 + (i-1)(k+9) 4      entry i: record number
//   +4      4      entry i: child page (0 = none)
//   +8      1 + k  entry i: key, length byte then characters (those after
//                  the length are not significant)
//
// Only 6 + n (k + 9) bytes are written; the rest of the slot keeps what it
// held. A page on the free chain holds the next free page in its first 4
// bytes instead.
//
// In memory every entry has a fixed 59-byte slot (room for a 50-character
// key), so that entries can be moved without regard to the key length; for
// k = 50 both forms are the same. Entries ascend; the leftmost child leads
// to the entries below entry 1, the child of entry i to those between entry
// i and entry i + 1 (after the last: above it). In a leaf every child is 0.
// Every page but the root holds 31..62 entries between operations; the root
// holds 1..62; an empty index has root 0.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/little_endian.h"
#include "platform/pstring.h"

namespace isam {

constexpr int kPageEntries = 62;
constexpr int kMinEntries = 31;

#pragma pack(push, 1)
struct PageEntry {
  platform::LeI32 recNo;
  platform::LeI32 child;
  platform::PString<50> key;
};
static_assert(sizeof(PageEntry) == 59);

struct PageImage {
  platform::LeU16 count;
  platform::LeI32 leftmost;
  PageEntry entry[kPageEntries];  // entry i of the format is entry[i - 1]

  // Entry i counted from 1, as the format counts them.
  PageEntry& at(int i) { return entry[i - 1]; }
  const PageEntry& at(int i) const { return entry[i - 1]; }
  // The child left of entry i's successor: leftmost for 0, else entry i's.
  std::int32_t ChildAt(int i) const { return i == 0 ? leftmost.Get() : at(i).child.Get(); }
  void SetChildAt(int i, std::int32_t page) {
    if (i == 0) {
      leftmost = page;
    } else {
      at(i).child = page;
    }
  }
};
static_assert(sizeof(PageImage) == 6 + 62 * 59);
#pragma pack(pop)

constexpr int kPageHeaderBytes = 6;

// Bytes one entry takes on disk for key length k.
constexpr int DiskEntryBytes(int keyLength) {
  return keyLength + 9;
}
// Bytes a page of n entries writes.
constexpr int CompactBytes(int n, int keyLength) {
  return kPageHeaderBytes + n * DiskEntryBytes(keyLength);
}

// Turns the disk form in `disk` into the in-memory image, reading only its
// used part (CompactBytes of its count). False when the page is damaged: a
// count above 62 or a key longer than keyLength. Key characters after a
// key's length are not significant and may hold any bytes afterwards.
bool ExpandPage(const std::uint8_t* disk, int keyLength, PageImage& image);
// Writes the disk form of image into `disk`: CompactBytes of its count,
// nothing beyond.
void CompactPage(const PageImage& image, int keyLength, std::uint8_t* disk);

}  // namespace isam
