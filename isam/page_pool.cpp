// Every buffer is a slot of memory that holds one page or data block
// whole, or is split into two halves that each hold one page of an index
// whose key is short enough (HalfSized): such an index costs the pool half
// the memory per page. A slot is whole or split; the second half of a whole
// slot is not in use.
//
// The ring is a circular doubly linked list of the buffers that hold a
// page or block; poolHead is the least recently used one and poolHead->prev
// the most recently used. Free buffers are not in the ring: free whole
// slots and free halves each have a list of their own, taken from the
// front, so that the memory used last is used again first. The two halves
// of a slot are never both free: they join into a free whole slot.
//
// MoveToEnd (for every buffer taken, and by Touch after a successful
// FetchPage) makes a buffer the most recently used. Touch leaves a buffer
// moved recently where it stands (see there). A page or block that needs
// a buffer takes a free one of its size first; otherwise the least
// recently used buffer that can serve is emptied (written first when
// dirty): for a half any buffer, a whole slot being split; for a whole
// slot a whole one, or a half whose other half is free or not recent.
//
// Invariants: every buffer with an owner is in the ring exactly once and
// in its set's page table under (keyNo, pageNo), a free one is in its free
// list and not in the table; no two buffers hold the same page. A buffer
// with an owner is in the owner's list of buffers, a dirty one also in the
// owner's list of changed buffers; a free one is in neither.
#include "isam/page_pool.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "isam/data_blocks.h"
#include "isam/error_model.h"
#include "isam/file_header.h"
#include "platform/dos_file.h"

namespace isam {

namespace {

// Bytes an image of key length k may touch: its full page, and a last
// entry read as the longest (a damaged key length is read in place).
constexpr std::size_t ImageReach(int keyLength) {
  return 2 + kPageHeaderBytes + (kPageEntries - 1) * DiskEntryBytes(keyLength) + kMaxEntryBytes;
}
// A slot holds the largest image; a half holds a page of an index whose key
// is at most 20 characters.
constexpr std::size_t kHalfBytes = 1864;
constexpr std::size_t kSlotBytes = 2 * kHalfBytes;
static_assert(kSlotBytes >= sizeof(PageImage) && kSlotBytes >= ImageReach(50));
static_assert(ImageReach(20) <= kHalfBytes && ImageReach(21) > kHalfBytes);

enum : std::uint8_t { kJoined = 0, kHalf = 1, kWhole = 2 };

PageBuffer* poolHead = nullptr;  // nullptr while no buffer holds a page
int poolCount = 0;               // slots
// The buffers of one DbInitPagePool: their bookkeeping side by side (two
// per slot), their images in one large block.
struct Batch {
  std::uint8_t* images = nullptr;
  PageBuffer* buffers = nullptr;
  int count = 0;  // slots
};
std::vector<Batch> batches;
PoolCounters counters;
std::uint64_t moves = 0;           // moves to the most recent end so far
PageBuffer* freeWhole = nullptr;   // linked through next
PageBuffer* freeHalves = nullptr;  // linked through prev and next

bool HalfSized(const FileSet* fs, int keyNo) {
  return keyNo > 0 && ImageReach(fs->desc[keyNo].keyLength) <= kHalfBytes;
}

// The other half of b's slot.
PageBuffer* Sibling(PageBuffer* b) {
  return b->first ? b + 1 : b - 1;
}

// Buffers moved to the end fewer than this many moves ago: an operation
// may hold them (see Touch), so an emptied slot never takes them along.
std::uint64_t RecentMoves() {
  return std::uint64_t(poolCount / 4 + 4);
}
bool Recent(const PageBuffer* b) {
  return moves - b->moved < RecentMoves();
}

PageBuffer* Lookup(const FileSet* fs, int keyNo, std::int32_t pageNo) {
  if (std::size_t(keyNo) >= fs->pageTable.size()) return nullptr;
  const std::vector<PageBuffer*>& pages = fs->pageTable[std::size_t(keyNo)];
  if (pageNo < 0 || std::size_t(pageNo) >= pages.size()) return nullptr;
  return pages[std::size_t(pageNo)];
}

void Hash(PageBuffer* b) {
  std::vector<std::vector<PageBuffer*>>& table = b->owner->pageTable;
  if (table.size() <= b->keyNo) table.resize(std::size_t(b->keyNo) + 1);
  std::vector<PageBuffer*>& pages = table[b->keyNo];
  const auto at = std::size_t(b->pageNo);
  if (pages.size() <= at) pages.resize(std::max(at + 1, pages.size() * 2), nullptr);
  pages[at] = b;
}

void Unhash(PageBuffer* b) {
  if (b->owner) b->owner->pageTable[b->keyNo][std::size_t(b->pageNo)] = nullptr;
}

// The owner's list of changed buffers b belongs in.
PageBuffer*& ChangedList(PageBuffer* b) {
  return b->keyNo == 0 ? b->owner->changedBlocks : b->owner->changedPages;
}

// Takes a dirty buffer off its owner's list of changed buffers.
void Unchange(PageBuffer* b) {
  if (!b->dirty) return;
  b->dirty = false;
  if (b->changedPrev) {
    b->changedPrev->changedNext = b->changedNext;
  } else {
    ChangedList(b) = b->changedNext;
  }
  if (b->changedNext) b->changedNext->changedPrev = b->changedPrev;
  b->changedPrev = b->changedNext = nullptr;
}

void RingUnlink(PageBuffer* b) {
  if (b->next == b) {
    poolHead = nullptr;
  } else {
    b->prev->next = b->next;
    b->next->prev = b->prev;
    if (poolHead == b) poolHead = b->next;
  }
  b->prev = b->next = nullptr;
}

// Puts b into the ring as the most recently used buffer.
void RingAppend(PageBuffer* b) {
  b->moved = ++moves;
  if (!poolHead) {
    poolHead = b->prev = b->next = b;
    return;
  }
  b->prev = poolHead->prev;
  b->next = poolHead;
  poolHead->prev->next = b;
  poolHead->prev = b;
}

void PushHalf(PageBuffer* b) {
  b->prev = nullptr;
  b->next = freeHalves;
  if (freeHalves) freeHalves->prev = b;
  freeHalves = b;
}

void UnlinkHalf(PageBuffer* b) {
  if (b->prev) {
    b->prev->next = b->next;
  } else {
    freeHalves = b->next;
  }
  if (b->next) b->next->prev = b->prev;
  b->prev = b->next = nullptr;
}

void PushWhole(PageBuffer* b) {
  b->prev = nullptr;
  b->next = freeWhole;
  freeWhole = b;
}

PageBuffer* PopWhole() {
  PageBuffer* b = freeWhole;
  if (b) {
    freeWhole = b->next;
    b->next = nullptr;
  }
  return b;
}

// Puts a buffer that holds nothing any more into its free list; two free
// halves join.
void PutFree(PageBuffer* b) {
  if (b->size == kWhole) return PushWhole(b);
  PageBuffer* s = Sibling(b);
  if (s->owner) return PushHalf(b);
  UnlinkHalf(s);
  PageBuffer* first = b->first ? b : s;
  first->size = kWhole;
  Sibling(first)->size = kJoined;
  PushWhole(first);
}

// Empties a buffer that holds a page or block: it leaves the ring, its
// set's table and lists, and goes to its free list.
void Release(PageBuffer* b) {
  if (!b->owner) return;
  Unchange(b);
  Unhash(b);
  FileSet* fs = b->owner;
  if (b->setPrev) {
    b->setPrev->setNext = b->setNext;
  } else {
    fs->buffers = b->setNext;
  }
  if (b->setNext) b->setNext->setPrev = b->setPrev;
  b->setPrev = b->setNext = nullptr;
  b->owner = nullptr;
  RingUnlink(b);
  PutFree(b);
}

// Gives a free buffer taken off its list its page, as the most recent.
void Claim(PageBuffer* b, FileSet* fs, int keyNo, std::int32_t pageNo) {
  b->owner = fs;
  b->keyNo = static_cast<std::uint8_t>(keyNo);
  b->pageNo = pageNo;
  b->dirty = false;
  b->held = b->dirtyLo = b->dirtyHi = 0;
  Hash(b);
  b->setPrev = nullptr;
  b->setNext = fs->buffers;
  if (fs->buffers) fs->buffers->setPrev = b;
  fs->buffers = b;
  RingAppend(b);
}

// Makes b the most recently used buffer.
void MoveToEnd(PageBuffer* b) {
  b->moved = ++moves;
  if (b == poolHead->prev) return;
  if (b == poolHead) {
    poolHead = poolHead->next;
    return;
  }
  b->prev->next = b->next;
  b->next->prev = b->prev;
  b->prev = poolHead->prev;
  b->next = poolHead;
  poolHead->prev->next = b;
  poolHead->prev = b;
}

// A buffer that was used again. Only moves put buffers behind another one,
// so one moved fewer than a quarter of the pool's moves ago still stands
// in the most recent quarter: it stays where it is, and a search reads no
// neighbours' links. It is still far from being taken: the pages an
// operation holds together (it uses at most three at a time, each fetch
// moving at most one buffer) all stay in the pool.
void Touch(PageBuffer* b) {
  if (moves - b->moved < std::uint64_t(poolCount / 4)) return;
  MoveToEnd(b);
}

// Writes b when it is dirty; false when that fails. A data block goes out
// with every other changed block of its file, in file order, so that the
// data file never has a gap.
bool Clean(PageBuffer* b) {
  if (!b->dirty) return true;
  if (b->keyNo == 0) {
    WriteSetBlocks(b->owner);
  } else {
    WritePage(b);
  }
  return DbOk;
}

// Empties b for reuse: written first when dirty, then freed.
bool Evict(PageBuffer* b) {
  if (!Clean(b)) return false;
  Release(b);
  return true;
}

// A free buffer of the size a page of index keyNo needs (0: a data
// block), off its free list; nullptr when a dirty buffer cannot be written.
PageBuffer* Take(const FileSet* fs, int keyNo) {
  if (HalfSized(fs, keyNo)) {
    for (;;) {
      if (PageBuffer* h = freeHalves) {
        UnlinkHalf(h);
        return h;
      }
      if (PageBuffer* w = PopWhole()) {
        w->size = kHalf;
        PageBuffer* s = Sibling(w);
        s->size = kHalf;
        PushHalf(s);
        return w;
      }
      if (!Evict(poolHead)) return nullptr;
    }
  }
  for (;;) {
    if (PageBuffer* w = PopWhole()) return w;
    // The least recently used buffer whose slot can be emptied.
    PageBuffer* b = poolHead;
    for (;; b = b->next) {
      if (b->size == kWhole && !Recent(b)) break;
      if (b->size == kHalf && !Recent(b) && !(Sibling(b)->owner && Recent(Sibling(b)))) break;
      if (b->next == poolHead) {
        // Cannot happen with at least 8 slots: fewer buffers are recent.
        Fail(kErrTooFewBuffers);
        return nullptr;
      }
    }
    PageBuffer* s = b->size == kHalf ? Sibling(b) : nullptr;
    if (!Evict(b)) return nullptr;
    if (s && s->owner && !Evict(s)) return nullptr;
  }
}

// The set's dirty buffers of index keyNo (0: its data blocks; -1: the
// pages of every index), by index and page number.
std::vector<PageBuffer*> ChangedOf(const FileSet* fs, int keyNo) {
  std::vector<PageBuffer*> changed;
  for (PageBuffer* b = keyNo == 0 ? fs->changedBlocks : fs->changedPages; b; b = b->changedNext) {
    if (keyNo <= 0 || b->keyNo == keyNo) changed.push_back(b);
  }
  std::sort(changed.begin(), changed.end(), [](const PageBuffer* a, const PageBuffer* b) {
    return a->keyNo != b->keyNo ? a->keyNo < b->keyNo : a->pageNo < b->pageNo;
  });
  return changed;
}

// Frees the buffers of fs (of index keyNo; -1: all).
void Discard(FileSet* fs, int keyNo) {
  for (PageBuffer* b = fs->buffers; b;) {
    PageBuffer* next = b->setNext;
    if (keyNo < 0 || b->keyNo == keyNo) Release(b);
    b = next;
  }
}

bool PageInRange(const FileSet* fs, int keyNo, std::int32_t pageNo) {
  return fs && keyNo >= 1 && keyNo <= fs->keyCount && pageNo >= 1 &&
         pageNo <= fs->desc[keyNo].allocated;
}

}  // namespace

int DbInitPagePool(std::uint32_t keep) {
  ResetResult();
  int fresh = 0;
  while (std::uint64_t(platform::FreeMemory()) >= std::uint64_t(keep) + kPageBufferBytes &&
         platform::TakeMemory(kPageBufferBytes)) {
    ++fresh;
  }
  Batch batch;
  batch.count = fresh;
  if (fresh > 0 && poolCount + fresh >= kMinPageBuffers) {
    batch.images =
        static_cast<std::uint8_t*>(platform::AllocateLargeBlock(kSlotBytes * std::size_t(fresh)));
    // The bookkeeping of all buffers in one block of large pages, so that
    // a lookup in a large pool does not miss the address cache as well.
    batch.buffers = static_cast<PageBuffer*>(
        platform::AllocateLargeBlock(sizeof(PageBuffer) * 2 * std::size_t(fresh)));
  }
  if (!batch.images || !batch.buffers) {
    // Too few buffers, or the host had not the memory the free-memory
    // figure promised: none are added.
    platform::FreeLargeBlock(batch.images, kSlotBytes * std::size_t(fresh));
    platform::FreeLargeBlock(batch.buffers, sizeof(PageBuffer) * 2 * std::size_t(fresh));
    platform::GiveMemory(std::uint32_t(fresh) * kPageBufferBytes);
    if (poolCount < kMinPageBuffers) Fail(kErrTooFewBuffers);
    return poolCount;
  }
  // The images are not written here: the host gives a large block zeroed
  // and takes memory for it as pages are first used, so a large pool costs
  // what its file sets fill. The first slots are taken first.
  for (int i = fresh - 1; i >= 0; --i) {
    std::uint8_t* slot = batch.images + std::size_t(i) * kSlotBytes;
    PageBuffer* a = new (&batch.buffers[2 * i]) PageBuffer(*reinterpret_cast<PageImage*>(slot));
    new (&batch.buffers[2 * i + 1]) PageBuffer(*reinterpret_cast<PageImage*>(slot + kHalfBytes));
    a->first = true;
    a->size = kWhole;
    PushWhole(a);
  }
  batches.push_back(batch);
  poolCount += fresh;
  return poolCount;
}

void DbDonePagePool() {
  // Records written to a set still open reach its data file, as they did
  // before they were kept in blocks; a failure leaves the set unfinished.
  const bool ok = DbOk;
  const std::int16_t error = DbError;
  for (Batch& batch : batches) {
    for (int i = 0; i < 2 * batch.count; ++i) {
      if (FileSet* fs = batch.buffers[i].owner) WriteSetBlocks(fs);
    }
  }
  DbOk = ok;
  DbError = error;
  for (Batch& batch : batches) {
    for (int i = 0; i < 2 * batch.count; ++i) {
      if (FileSet* fs = batch.buffers[i].owner) {
        fs->buffers = fs->changedPages = fs->changedBlocks = nullptr;
        fs->pageTable.clear();
      }
    }
  }
  for (Batch& batch : batches) {
    for (int i = 0; i < 2 * batch.count; ++i) batch.buffers[i].~PageBuffer();
    platform::FreeLargeBlock(batch.buffers, sizeof(PageBuffer) * 2 * std::size_t(batch.count));
    platform::FreeLargeBlock(batch.images, kSlotBytes * std::size_t(batch.count));
  }
  batches.clear();
  platform::GiveMemory(std::uint32_t(poolCount) * kPageBufferBytes);
  poolHead = freeWhole = freeHalves = nullptr;
  poolCount = 0;
}

PageBuffer* FetchPage(FileSet* fs, int keyNo, std::int32_t pageNo) {
  ResetResult();
  if (poolCount == 0) {
    Fail(kErrTooFewBuffers);
    return nullptr;
  }
  if (!PageInRange(fs, keyNo, pageNo)) {
    Fail(kErrDamaged);
    return nullptr;
  }
  if (PageBuffer* b = Lookup(fs, keyNo, pageNo)) {
    Touch(b);
    return b;
  }
  PageBuffer* v = Take(fs, keyNo);
  if (!v) return nullptr;
  const FileDesc& d = fs->desc[keyNo];
  if (pageNo > fs->rowsWritten) WritePendingRows(*fs);  // a page no buffer holds now
  // The image is the disk form: the slot is read straight into it.
  if (DbOk)
    FileReadAt(fs->indexFile, SlotOffset(*fs, keyNo, pageNo), std::uint32_t(d.slotSize),
               v->image.Disk());
  if (DbOk) counters.reads += 1;
  if (DbOk && !TakeDiskForm(v->image, d.keyLength)) Fail(kErrDamaged);
  if (!DbOk) {
    PutFree(v);  // the buffer holds no page
    return nullptr;
  }
  Claim(v, fs, keyNo, pageNo);
  return v;
}

PageBuffer* NewPage(FileSet* fs, int keyNo, std::int32_t& pageNo) {
  ResetResult();
  if (poolCount == 0) {
    Fail(kErrTooFewBuffers);
    return nullptr;
  }
  PageBuffer* v = Take(fs, keyNo);
  if (!v) return nullptr;
  std::int32_t n = AllocSlot(*fs, keyNo);
  // A free page is in no buffer; one that is held belongs to the tree too,
  // and its buffer may be in use by the caller.
  if (DbOk && Lookup(fs, keyNo, n)) Fail(kErrDamaged);
  if (!DbOk) {
    PutFree(v);
    return nullptr;
  }
  Claim(v, fs, keyNo, n);
  ClearPage(v->image, fs->desc[keyNo].keyLength);
  pageNo = n;
  return v;
}

void FreePage(PageBuffer* b) {
  FreeSlot(*b->owner, b->keyNo, b->pageNo);
  Release(b);
}

void MarkPageDirty(PageBuffer* b) {
  if (b->dirty) return;
  b->dirty = true;
  b->changedPrev = nullptr;
  PageBuffer*& list = ChangedList(b);
  b->changedNext = list;
  if (list) list->changedPrev = b;
  list = b;
}

void WritePage(PageBuffer* b) {
  Unchange(b);
  FileSet& fs = *b->owner;
  WritePendingRows(fs);
  const int keyLength = fs.desc[b->keyNo].keyLength;
  const int count = b->image.count > kPageEntries ? kPageEntries : int(b->image.count);
  FileWriteAt(fs.indexFile, SlotOffset(fs, b->keyNo, b->pageNo),
              std::uint32_t(CompactBytes(count, keyLength)), b->image.Disk());
  if (DbOk) {
    counters.writes += 1;
  } else {
    fs.unfinished = true;  // the page's change is lost with its dirty mark
  }
}

void FlushSetPages(FileSet* fs, bool release) {
  WriteSetBlocks(fs);
  if (fs->keyCount > 0) WritePendingRows(*fs);
  for (PageBuffer* b : ChangedOf(fs, -1)) WritePage(b);
  if (release) {
    while (PageBuffer* b = fs->buffers) Release(b);
  }
  for (int i = 1; i <= fs->keyCount; ++i) {
    FileDesc& d = fs->desc[i];
    if (!d.headerChanged) continue;
    WriteHeader(*fs, i);
    if (!DbOk) return;  // the header stays changed, for the next flush to write
    d.headerChanged = false;
    d.headerWritten = true;
  }
}

void DiscardSetPages(FileSet* fs) {
  Discard(fs, -1);
}

void DiscardIndexPages(FileSet* fs, int keyNo) {
  Discard(fs, keyNo);
}

PageBuffer* FindBlock(FileSet* fs, std::int32_t blockNo) {
  if (poolCount == 0) return nullptr;
  PageBuffer* b = Lookup(fs, 0, blockNo);
  if (b) Touch(b);
  return b;
}

PageBuffer* TakeBlock(FileSet* fs, std::int32_t blockNo, bool freeOnly) {
  if (poolCount == 0 || (freeOnly && !freeWhole)) return nullptr;
  PageBuffer* v = Take(fs, 0);
  if (!v) return nullptr;
  Claim(v, fs, 0, blockNo);
  return v;
}

void MarkBlockDirty(PageBuffer* b, int lo, int hi) {
  if (b->dirty) {
    b->dirtyLo = std::uint16_t(std::min<int>(b->dirtyLo, lo));
    b->dirtyHi = std::uint16_t(std::max<int>(b->dirtyHi, hi));
    return;
  }
  b->dirtyLo = std::uint16_t(lo);
  b->dirtyHi = std::uint16_t(hi);
  MarkPageDirty(b);
}

bool PoolFull() {
  return poolCount > 0 && !freeWhole;
}

void RetireBlock(PageBuffer* b) {
  constexpr int kRetiredAtOnce = 16;
  FileSet* fs = b->owner;
  std::vector<PageBuffer*> filled;
  for (PageBuffer* c : ChangedOf(fs, 0)) {
    if (c->held == b->held) filled.push_back(c);
  }
  if (int(filled.size()) < kRetiredAtOnce) return;
  WriteSetBlocks(fs);
  if (!DbOk) return;
  for (PageBuffer* c : filled) Release(c);
}

void WriteSetBlocks(FileSet* fs) {
  if (!fs->changedBlocks) return;
  // Neighbouring blocks go out in one call: a run of whole slots is the
  // same bytes, whatever the pieces.
  static std::uint8_t run[65520];
  std::uint64_t runStart = 0;
  std::uint32_t runBytes = 0;
  bool failed = false;
  auto put = [&] {
    if (runBytes == 0) return;
    const bool before = DbOk;
    FileWriteAt(fs->dataFile, runStart, runBytes, run);
    counters.blockWrites += 1;
    if (before && !DbOk) failed = true;
    runBytes = 0;
  };
  const std::uint32_t length = std::uint32_t(fs->desc[0].slotSize);
  const std::int32_t perBlock = SlotsPerBlock(*fs);
  for (PageBuffer* b : ChangedOf(fs, 0)) {
    // The slots held but not changed are as on disk: written along, they
    // let neighbouring blocks go out in one call. Slot 0 is the header,
    // which only its own writes touch.
    const int from = b->pageNo == 0 ? 1 : 0;
    const int lo = std::min<int>(b->dirtyLo, from), hi = std::max<int>(b->dirtyHi, b->held);
    const std::uint64_t at = (std::uint64_t(b->pageNo) * std::uint64_t(perBlock) + lo) * length;
    const std::uint32_t bytes = std::uint32_t(hi - lo) * length;
    if (runBytes > 0 && (runStart + runBytes != at || runBytes + bytes > sizeof run)) put();
    if (runBytes == 0) runStart = at;
    std::memcpy(run + runBytes,
                reinterpret_cast<const std::uint8_t*>(&b->image) + std::size_t(lo) * length, bytes);
    runBytes += bytes;
    Unchange(b);
  }
  put();
  if (failed) fs->unfinished = true;  // the blocks' changes are lost with their dirty marks
}

PageBuffer* PoolHead() {
  return poolHead;
}
bool PoolHolds(const FileSet* fs, int keyNo, std::int32_t pageNo) {
  return Lookup(fs, keyNo, pageNo) != nullptr;
}
int PoolSize() {
  return poolCount;
}
PoolCounters PoolStats() {
  return counters;
}
void CountBlockTransfer(bool write) {
  if (write) {
    counters.blockWrites += 1;
  } else {
    counters.blockReads += 1;
  }
}

}  // namespace isam
