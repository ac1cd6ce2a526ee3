// The pool is a circular doubly linked ring of all buffers. poolHead is the
// least recently used buffer and poolHead->prev the most recently used.
//
// Touch (after every successful FetchPage and NewPage) makes a buffer the
// most recently used: nothing when it already is; when it is poolHead,
// poolHead simply advances; otherwise it is unlinked and put back between
// poolHead->prev and poolHead. A buffer is always taken at poolHead.
//
// Freeing buffers (FreePage, FlushSetPages with release) ends with a
// reorder: every buffer that still has an owner is touched once, in ring
// order from poolHead, so the free buffers gather at the least recently used
// end, in their old order, and are taken first; the owned ones keep their
// relative order. Discards free buffers where they stand.
//
// Invariants: every buffer is in the ring exactly once; a buffer with an
// owner is in its set's page table under (keyNo, pageNo), a free one is
// not; no two buffers hold the same page. The page table only finds what
// a search of the ring would find; it never changes which buffer is used.
// A buffer with an owner is in the owner's list of buffers, a dirty one
// also in the owner's list of changed buffers; a free one is in neither.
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

PageBuffer* poolHead = nullptr;
int poolCount = 0;
// The buffers of one DbInitPagePool: their bookkeeping side by side, their
// images in one large block.
struct Batch {
  PageImage* images = nullptr;
  PageBuffer* buffers = nullptr;
  int count = 0;
};
std::vector<Batch> batches;
PoolCounters counters;
// While gathered, the free buffers are exactly the buffers from poolHead up
// to freeTail (none when freeTail is nullptr), so that freeing one buffer
// reorders by moving it behind freeTail instead of touching every buffer.
bool gathered = true;
PageBuffer* freeTail = nullptr;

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
}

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
}

void Touch(PageBuffer* b) {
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

void Reorder() {
  if (!poolHead) return;
  std::vector<PageBuffer*> owned;
  PageBuffer* b = poolHead;
  do {
    if (b->owner) owned.push_back(b);
    b = b->next;
  } while (b != poolHead);
  for (PageBuffer* o : owned) Touch(o);
  gathered = true;
  freeTail = nullptr;
  for (b = poolHead; !b->owner; b = b->next) {
    freeTail = b;
    if (b->next == poolHead) break;
  }
}

void Unlink(PageBuffer* b) {
  b->prev->next = b->next;
  b->next->prev = b->prev;
}

void InsertAfter(PageBuffer* at, PageBuffer* b) {
  b->prev = at;
  b->next = at->next;
  at->next->prev = b;
  at->next = b;
}

// The reorder after b was freed: the same ring as Reorder gives.
void Gather(PageBuffer* b) {
  if (!gathered) return Reorder();
  if (!freeTail) {
    if (b != poolHead) {
      Unlink(b);
      InsertAfter(poolHead->prev, b);
      poolHead = b;
    }
  } else if (freeTail->next != b) {
    Unlink(b);
    InsertAfter(freeTail, b);
  }
  freeTail = b;
}

// A buffer was freed where it stands: the free ones are no longer gathered.
void Scatter() {
  gathered = false;
}

// The buffer at poolHead, written first when dirty; nullptr when that fails.
// A data block goes out with every other changed block of its file, in file
// order, so that the data file never has a gap.
PageBuffer* Victim() {
  PageBuffer* v = poolHead;
  if (v->dirty) {
    if (v->keyNo == 0) {
      WriteSetBlocks(v->owner);
    } else {
      WritePage(v);
    }
    if (!DbOk) return nullptr;
  }
  return v;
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

// Frees the buffers of fs (of index keyNo; -1: all) where they stand.
void Discard(FileSet* fs, int keyNo) {
  for (PageBuffer* b = fs->buffers; b;) {
    PageBuffer* next = b->setNext;
    if (keyNo < 0 || b->keyNo == keyNo) {
      Release(b);
      Scatter();
    }
    b = next;
  }
}

// Gives the victim at poolHead its new page and makes it the most recent.
void TakeVictim(PageBuffer* v, FileSet* fs, int keyNo, std::int32_t pageNo) {
  if (freeTail == v) freeTail = nullptr;  // the free prefix is used up
  Claim(v, fs, keyNo, pageNo);
  Touch(v);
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
    batch.images = static_cast<PageImage*>(
        platform::AllocateLargeBlock(sizeof(PageImage) * std::size_t(fresh)));
    // The bookkeeping of all buffers in one block of large pages, so that
    // a lookup in a large pool does not miss the address cache as well.
    batch.buffers = static_cast<PageBuffer*>(
        platform::AllocateLargeBlock(sizeof(PageBuffer) * std::size_t(fresh)));
  }
  if (!batch.images || !batch.buffers) {
    // Too few buffers, or the host had not the memory the free-memory
    // figure promised: none are added.
    platform::FreeLargeBlock(batch.images, sizeof(PageImage) * std::size_t(fresh));
    platform::FreeLargeBlock(batch.buffers, sizeof(PageBuffer) * std::size_t(fresh));
    platform::GiveMemory(std::uint32_t(fresh) * kPageBufferBytes);
    if (poolCount < kMinPageBuffers) Fail(kErrTooFewBuffers);
    return poolCount;
  }
  for (int i = 0; i < fresh; ++i) {
    // The images are not written here: the host gives a large block zeroed
    // and takes memory for it as pages are first used, so a large pool
    // costs what its file sets fill.
    PageBuffer* b = new (&batch.buffers[i]) PageBuffer(batch.images[i]);
    if (!poolHead) {
      poolHead = b->prev = b->next = b;
    } else {
      b->prev = poolHead->prev;
      b->next = poolHead;
      poolHead->prev->next = b;
      poolHead->prev = b;
    }
  }
  batches.push_back(std::move(batch));
  poolCount += fresh;
  Reorder();
  return poolCount;
}

void DbDonePagePool() {
  // Records written to a set still open reach its data file, as they did
  // before they were kept in blocks; a failure leaves the set unfinished.
  const bool ok = DbOk;
  const std::int16_t error = DbError;
  for (Batch& batch : batches) {
    for (int i = 0; i < batch.count; ++i) {
      if (FileSet* fs = batch.buffers[i].owner) WriteSetBlocks(fs);
    }
  }
  DbOk = ok;
  DbError = error;
  for (Batch& batch : batches) {
    for (int i = 0; i < batch.count; ++i) {
      if (FileSet* fs = batch.buffers[i].owner) {
        fs->buffers = fs->changedPages = fs->changedBlocks = nullptr;
        fs->pageTable.clear();
      }
    }
  }
  for (Batch& batch : batches) {
    for (int i = 0; i < batch.count; ++i) batch.buffers[i].~PageBuffer();
    platform::FreeLargeBlock(batch.buffers, sizeof(PageBuffer) * std::size_t(batch.count));
    platform::FreeLargeBlock(batch.images, sizeof(PageImage) * std::size_t(batch.count));
  }
  batches.clear();
  platform::GiveMemory(std::uint32_t(poolCount) * kPageBufferBytes);
  poolHead = nullptr;
  poolCount = 0;
  gathered = true;
  freeTail = nullptr;
}

PageBuffer* FetchPage(FileSet* fs, int keyNo, std::int32_t pageNo) {
  ResetResult();
  if (!poolHead) {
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
  PageBuffer* v = Victim();
  if (!v) return nullptr;
  Release(v);
  const FileDesc& d = fs->desc[keyNo];
  if (pageNo > fs->rowsWritten) WritePendingRows(*fs);  // a page no buffer holds now
  // The image is the disk form: the slot is read straight into it.
  static_assert(sizeof(PageImage) - 2 >= std::size_t(kMaxPageBytes));
  if (DbOk)
    FileReadAt(fs->indexFile, SlotOffset(*fs, keyNo, pageNo), std::uint32_t(d.slotSize),
               v->image.Disk());
  if (DbOk) counters.reads += 1;
  if (DbOk && !TakeDiskForm(v->image, d.keyLength)) Fail(kErrDamaged);
  if (!DbOk) {
    // The victim holds no page any more; it stays at poolHead.
    if (gathered && !freeTail) freeTail = v;
    return nullptr;
  }
  TakeVictim(v, fs, keyNo, pageNo);
  return v;
}

PageBuffer* NewPage(FileSet* fs, int keyNo, std::int32_t& pageNo) {
  ResetResult();
  if (!poolHead) {
    Fail(kErrTooFewBuffers);
    return nullptr;
  }
  PageBuffer* v = Victim();
  if (!v) return nullptr;
  std::int32_t n = AllocSlot(*fs, keyNo);
  if (!DbOk) return nullptr;
  // A free page is in no buffer; one that is held belongs to the tree too,
  // and its buffer may be in use by the caller.
  if (Lookup(fs, keyNo, n)) {
    Fail(kErrDamaged);
    return nullptr;
  }
  Release(v);
  TakeVictim(v, fs, keyNo, n);
  ClearPage(v->image, fs->desc[keyNo].keyLength);
  pageNo = n;
  return v;
}

void FreePage(PageBuffer* b) {
  FreeSlot(*b->owner, b->keyNo, b->pageNo);
  Release(b);
  Gather(b);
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
    const bool wasGathered = gathered;
    while (PageBuffer* b = fs->buffers) {
      Release(b);
      if (wasGathered) Gather(b);
    }
    if (!wasGathered) Reorder();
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
  if (!poolHead) return nullptr;
  PageBuffer* b = Lookup(fs, 0, blockNo);
  if (b) Touch(b);
  return b;
}

PageBuffer* TakeBlock(FileSet* fs, std::int32_t blockNo, bool freeOnly) {
  if (!poolHead || (freeOnly && poolHead->owner)) return nullptr;
  PageBuffer* v = Victim();
  if (!v) return nullptr;
  Release(v);
  TakeVictim(v, fs, 0, blockNo);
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
  return poolHead && poolHead->owner != nullptr;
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
  for (PageBuffer* c : filled) {
    Release(c);
    Gather(c);
  }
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
