// The headers of a file set's structures and the allocation of their slots.
// Structure 0 is the data file, whose 21-byte header opens slot 0; structure
// i >= 1 is index i, whose 26-byte header opens its part of row 0 of the
// index file. Both keep their free slots (pages) in a last-in first-out
// chain linked through the first 4 bytes of each free slot.
#pragma once

#include <cstdint>

#include "isam/file_set.h"
#include "platform/little_endian.h"

namespace isam {

#pragma pack(push, 1)
struct DataHeader {
  platform::LeI32 freeHead;  // -1 = none
  platform::LeI32 freeCount;
  platform::LeI32 highest;  // highest slot ever allocated
  platform::LeI32 recordLength;
  platform::LeI32 keyCount;  // 0..100; a reader takes the low byte
  std::uint8_t dirty;        // 1 = changes in progress or not closed
};
static_assert(sizeof(DataHeader) == 21);

struct IndexHeader {
  platform::LeI32 freeHead;  // -1 = none
  platform::LeI32 freeCount;
  platform::LeI32 highest;  // highest page ever allocated
  platform::LeI32 pageSize;
  platform::LeI32 root;  // 0 = empty index
  std::uint8_t duplicates;
  std::uint8_t unused;  // written 0
  platform::LeI32 entryCount;
};
static_assert(sizeof(IndexHeader) == 26);
#pragma pack(pop)

constexpr std::uint32_t kDirtyByteOffset = 20;

// Byte offset of slot n of structure i (record n, or page n of index i).
// Slots that no DOS file could hold map beyond 4 GiB.
std::uint64_t SlotOffset(const FileSet& fs, int i, std::int32_t n);
// The file structure i lives in.
FileRec& FileOf(FileSet& fs, int i);

// Reads structure i's header into its descriptor (and keyCount for i = 0);
// returns the dirty byte for i = 0, 0 for an index.
int ReadHeader(FileSet& fs, int i);
// True when structure i's header, as read, holds values its file can have:
// a highest slot from 0 on with every slot inside 4 GiB, a free count of
// 0..highest, a free head of -1 exactly when that count is 0 and else
// 1..highest, and for an index a root of 0..highest and no more entries
// than 62 per page. A header outside these is damaged; arithmetic on its
// values could overflow.
bool HeaderInRange(const FileSet& fs, int i);
// The header bytes of structure i as WriteHeader writes them.
DataHeader DataHeaderImage(const FileSet& fs, std::uint8_t dirty);
IndexHeader IndexHeaderImage(const FileSet& fs, int i);
// Writes structure i's header (with the dirty byte for i = 0).
void WriteHeader(FileSet& fs, int i, std::uint8_t dirty = 0);

// The first change since the mark was cleared writes the dirty byte 1 at
// once, before the change itself reaches the disk.
void MarkChanged(FileSet& fs);

// Commits to the disk what was written to the index and data files since
// their last commit: every page and record of a change is there before the
// header that ends it with the dirty byte 0.
void CommitSetFiles(FileSet& fs);

// Marks the set unfinished while one change runs, so that an end of the
// program in its middle, whose exit procedures close the set, leaves the
// dirty byte 1. Whole() says the change left the set whole again.
class ChangeUnderWay {
 public:
  explicit ChangeUnderWay(FileSet& fs) : fs_(fs), before_(fs.unfinished) { fs.unfinished = true; }
  void Whole() { fs_.unfinished = before_; }

 private:
  FileSet& fs_;
  bool before_;
};

// Writes the fill bytes of the index rows allocated since the file last
// grew, all in one go; every write of an index page comes after it, so the
// file grows by whole rows as before. A failure leaves the set unfinished.
void WritePendingRows(FileSet& fs);

// The free-chain link in the first 4 bytes of slot n of structure i, read
// (write false) or written: a page's straight in the index file after the
// rows still to be written (PageLink), a record's through the data blocks
// that may hold a newer copy (RecordLink, data_blocks.h).
using SlotLink = void (*)(FileSet& fs, int i, std::int32_t n, platform::LeI32& link, bool write);
void PageLink(FileSet& fs, int i, std::int32_t n, platform::LeI32& link, bool write);

// A slot (page) number for structure i: the most recently freed one, its
// link read through link, or a new one past the highest, for which the
// index file grows by a row (its fill bytes reach the disk with
// WritePendingRows). 0 on failure (nothing changed). A free chain that
// leads outside 1..highest, back to the slot itself, or ends before or
// after its count says is damaged (kErrDamaged), so that no slot is handed
// out twice; a new slot past what a DOS file holds fails with
// kErrShortWrite.
std::int32_t AllocSlot(FileSet& fs, int i, SlotLink link);
// Puts slot (page) n at the head of structure i's free chain; the link is
// written into its first 4 bytes through link at once. A number outside
// 1..highest is refused: kErrShortRead for a record, kErrDamaged for a
// page; so is a free count that would pass the slots there are
// (kErrDamaged).
void FreeSlot(FileSet& fs, int i, std::int32_t n, SlotLink link);

}  // namespace isam
