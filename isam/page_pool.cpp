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
// owner is in the lookup table under (owner, keyNo, pageNo), a free one is
// not; no two buffers hold the same page. The lookup table only finds what
// a search of the ring would find; it never changes which buffer is used.
#include "isam/page_pool.h"

#include <new>
#include <vector>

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
std::vector<PageBuffer*> table;  // buckets, a power of two
std::size_t tableMask = 0;
PoolCounters counters;
// While gathered, the free buffers are exactly the buffers from poolHead up
// to freeTail (none when freeTail is nullptr), so that freeing one buffer
// reorders by moving it behind freeTail instead of touching every buffer.
bool gathered = true;
PageBuffer* freeTail = nullptr;
std::uint8_t scratch[sizeof(PageImage)];  // one page in its disk form

std::size_t Bucket(const FileSet* fs, int keyNo, std::int32_t pageNo) {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(fs) >> 4;
  h ^= (std::uint64_t(keyNo) << 32) ^ std::uint32_t(pageNo);
  h *= 0x9E3779B97F4A7C15ULL;
  return static_cast<std::size_t>(h >> 32) & tableMask;
}

PageBuffer* Lookup(const FileSet* fs, int keyNo, std::int32_t pageNo) {
  for (PageBuffer* b = table[Bucket(fs, keyNo, pageNo)]; b; b = b->hashNext) {
    if (b->pageNo == pageNo && b->owner == fs && b->keyNo == keyNo) return b;
  }
  return nullptr;
}

void Hash(PageBuffer* b) {
  PageBuffer*& slot = table[Bucket(b->owner, b->keyNo, b->pageNo)];
  b->hashNext = slot;
  slot = b;
}

void Unhash(PageBuffer* b) {
  if (!b->owner) return;
  for (PageBuffer** p = &table[Bucket(b->owner, b->keyNo, b->pageNo)]; *p; p = &(*p)->hashNext) {
    if (*p == b) {
      *p = b->hashNext;
      break;
    }
  }
  b->hashNext = nullptr;
}

void Release(PageBuffer* b) {
  Unhash(b);
  b->owner = nullptr;
  b->dirty = false;
}

void Claim(PageBuffer* b, FileSet* fs, int keyNo, std::int32_t pageNo) {
  b->owner = fs;
  b->keyNo = static_cast<std::uint8_t>(keyNo);
  b->pageNo = pageNo;
  b->dirty = false;
  Hash(b);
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

void RebuildTable() {
  std::size_t size = 16;
  while (size < std::size_t(poolCount) * 2) size *= 2;
  table.assign(size, nullptr);
  tableMask = size - 1;
  if (!poolHead) return;
  PageBuffer* b = poolHead;
  do {
    b->hashNext = nullptr;
    if (b->owner) Hash(b);
    b = b->next;
  } while (b != poolHead);
}

// The buffer at poolHead, written first when dirty; nullptr when that fails.
PageBuffer* Victim() {
  PageBuffer* v = poolHead;
  if (v->dirty) {
    WritePage(v);
    if (!DbOk) return nullptr;
  }
  return v;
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
    batch.buffers = static_cast<PageBuffer*>(
        ::operator new(sizeof(PageBuffer) * std::size_t(fresh), std::nothrow));
  }
  if (!batch.images || !batch.buffers) {
    // Too few buffers, or the host had not the memory the free-memory
    // figure promised: none are added.
    platform::FreeLargeBlock(batch.images, sizeof(PageImage) * std::size_t(fresh));
    ::operator delete(batch.buffers);
    platform::GiveMemory(std::uint32_t(fresh) * kPageBufferBytes);
    if (poolCount < kMinPageBuffers) Fail(kErrTooFewBuffers);
    return poolCount;
  }
  for (int i = 0; i < fresh; ++i) {
    PageImage* image = new (&batch.images[i]) PageImage();
    PageBuffer* b = new (&batch.buffers[i]) PageBuffer(*image);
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
  RebuildTable();
  Reorder();
  return poolCount;
}

void DbDonePagePool() {
  for (Batch& batch : batches) {
    for (int i = 0; i < batch.count; ++i) batch.buffers[i].~PageBuffer();
    ::operator delete(batch.buffers);
    platform::FreeLargeBlock(batch.images, sizeof(PageImage) * std::size_t(batch.count));
  }
  batches.clear();
  platform::GiveMemory(std::uint32_t(poolCount) * kPageBufferBytes);
  poolHead = nullptr;
  poolCount = 0;
  table.clear();
  tableMask = 0;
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
  FileReadAt(fs->indexFile, SlotOffset(*fs, keyNo, pageNo), std::uint32_t(d.slotSize), scratch);
  if (DbOk) counters.reads += 1;
  if (DbOk && !ExpandPage(scratch, d.keyLength, v->image)) Fail(kErrDamaged);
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
  pageNo = n;
  return v;
}

void FreePage(PageBuffer* b) {
  FreeSlot(*b->owner, b->keyNo, b->pageNo);
  Release(b);
  Gather(b);
}

void MarkPageDirty(PageBuffer* b) {
  b->dirty = true;
}

void WritePage(PageBuffer* b) {
  b->dirty = false;
  FileSet& fs = *b->owner;
  const int keyLength = fs.desc[b->keyNo].keyLength;
  CompactPage(b->image, keyLength, scratch);
  const int count = b->image.count > kPageEntries ? kPageEntries : int(b->image.count);
  FileWriteAt(fs.indexFile, SlotOffset(fs, b->keyNo, b->pageNo),
              std::uint32_t(CompactBytes(count, keyLength)), scratch);
  if (DbOk) {
    counters.writes += 1;
  } else {
    fs.unfinished = true;  // the page's change is lost with its dirty mark
  }
}

void FlushSetPages(FileSet* fs, bool release) {
  if (poolHead) {
    PageBuffer* b = poolHead;
    do {
      if (b->owner == fs) {
        if (b->dirty) WritePage(b);
        if (release) Release(b);
      }
      b = b->next;
    } while (b != poolHead);
    if (release) Reorder();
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
  if (!poolHead) return;
  PageBuffer* b = poolHead;
  do {
    if (b->owner == fs) {
      Release(b);
      Scatter();
    }
    b = b->next;
  } while (b != poolHead);
}

void DiscardIndexPages(FileSet* fs, int keyNo) {
  if (!poolHead) return;
  PageBuffer* b = poolHead;
  do {
    if (b->owner == fs && b->keyNo == keyNo) {
      Release(b);
      Scatter();
    }
    b = b->next;
  } while (b != poolHead);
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

}  // namespace isam
