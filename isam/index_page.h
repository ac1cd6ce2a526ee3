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
// In memory a page keeps its disk form, entries of k + 9 bytes side by
// side, so that reading or writing it is one copy and a search touches no
// more memory than the page's used part. Entries ascend; the leftmost child
// leads to the entries below entry 1, the child of entry i to those between
// entry i and entry i + 1 (after the last: above it). In a leaf every child
// is 0. Every page but the root holds 31..62 entries between operations;
// the root holds 1..62; an empty index has root 0.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/little_endian.h"
#include "platform/pstring.h"

namespace isam {

constexpr int kPageEntries = 62;
constexpr int kMinEntries = 31;
constexpr int kMaxEntryBytes = 59;  // an entry of the longest key, 50

#pragma pack(push, 1)
// One entry with room for the longest key: the form a single entry is
// handled in outside a page.
struct PageEntry {
  platform::LeI32 recNo;
  platform::LeI32 child;
  platform::PString<50> key;
};
static_assert(sizeof(PageEntry) == kMaxEntryBytes);

// The in-memory page. Entries are read in place through at(); they are
// written only whole, through the members below, which copy just the
// entry's bytes: a PageEntry assigned over an entry of a shorter key would
// run into the next one. One entry of room beyond the 62 lets a run of 63
// entries (a full page with one more) be built in an image as well.
struct PageImage {
  std::uint8_t width = kMaxEntryBytes;  // bytes per entry; not in the disk form
  std::uint8_t unused = 0;
  platform::LeU16 count;  // the disk form starts here
  platform::LeI32 leftmost;
  std::uint8_t entries[(kPageEntries + 1) * kMaxEntryBytes];

  // The disk form: header and used entries.
  std::uint8_t* Disk() { return reinterpret_cast<std::uint8_t*>(&count); }
  const std::uint8_t* Disk() const { return reinterpret_cast<const std::uint8_t*>(&count); }

  // Entry i counted from 1, as the format counts them.
  std::uint8_t* EntryBytes(int i) { return entries + std::size_t(i - 1) * width; }
  const std::uint8_t* EntryBytes(int i) const { return entries + std::size_t(i - 1) * width; }
  const PageEntry& at(int i) const { return *reinterpret_cast<const PageEntry*>(EntryBytes(i)); }

  // The child left of entry i's successor: leftmost for 0, else entry i's.
  std::int32_t ChildAt(int i) const { return i == 0 ? leftmost.Get() : at(i).child.Get(); }
  void SetChildAt(int i, std::int32_t page) {
    if (i == 0) {
      leftmost = page;
    } else {
      reinterpret_cast<PageEntry*>(EntryBytes(i))->child = page;
    }
  }
  // Entry i := e.
  void Put(int i, const PageEntry& e) { std::memcpy(EntryBytes(i), &e, width); }
  // Entry i's record number and key := e's; its child stays.
  void PutKey(int i, const PageEntry& e) {
    std::memcpy(EntryBytes(i), &e.recNo, sizeof e.recNo);
    std::memcpy(EntryBytes(i) + 8, &e.key, std::size_t(width) - 8);
  }
  // A copy of entry i.
  PageEntry Get(int i) const {
    PageEntry e;
    std::memcpy(&e, EntryBytes(i), width);
    return e;
  }
  // Entries to..to+n-1 := entries from..from+n-1 of this page (which may
  // overlap) or of src, an image of the same width.
  void Move(int to, int from, int n) {
    if (n > 0) std::memmove(EntryBytes(to), EntryBytes(from), std::size_t(n) * width);
  }
  void CopyIn(int to, const PageImage& src, int from, int n) {
    if (n > 0) std::memcpy(EntryBytes(to), src.EntryBytes(from), std::size_t(n) * width);
  }
};
static_assert(sizeof(PageImage) == 2 + 6 + 63 * 59);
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

// A page of no entries for key length k: its width set, count and leftmost
// 0.
void ClearPage(PageImage& image, int keyLength);
// Takes the disk form of a page of key length k read into image.Disk()
// (its used part, CompactBytes of its count, is what counts) as the image:
// sets the width. False when the page is damaged: a count above 62 or a key
// longer than keyLength. Key characters after a key's length are not
// significant and may hold any bytes. The disk form of an image to write is
// CompactBytes of its count from image.Disk().
bool TakeDiskForm(PageImage& image, int keyLength);

}  // namespace isam
