// Every buffer is a slot of memory that holds one page or data block
// whole, or is split into two halves that each hold one page of an index
// whose key is short enough (HalfSized): such an index costs the pool half
// the memory per page. A half is a buffer's bookkeeping (PageBuffer) with
// its image right behind it, so that finding a page and reading the head
// of its image meet one place in memory. A whole slot is the first half's
// bookkeeping with an image that runs over the second half, whose
// bookkeeping is made anew when the slot is split.
//
// Slots are made as they are first needed, so that a large pool costs the
// memory its file sets fill. Free buffers are in lists of their own, free
// whole slots and free halves, taken from the front, so that the memory
// used last is used again first. The two halves of a slot are never both
// free: they join into a free whole slot.
//
// Replacement is by the clock: a hand goes round the slots in the order of
// their memory. A page or block used again is marked referenced; the hand
// clears the mark of a buffer it passes and takes the first one it finds
// unmarked (written first when dirty), so that a page used again since the
// hand last came by stays, as the upper levels of every index do. A use
// costs the mark alone, whatever the pool's size. For a whole slot the
// hand takes a whole one, or a half together with its other half. The
// buffers used in the last few uses are never taken: an operation holds up
// to three pages at a time, each fetched just before it works on them.
//
// Invariants: every buffer with an owner is in its set's page table under
// (keyNo, pageNo), a free one is in its free list and not in the table; no
// two buffers hold the same page. A buffer with an owner is in the owner's
// list of buffers, a dirty one also in the owner's list of changed
// buffers; a free one is in neither. The debug build asserts them where a
// buffer changes hands.
#include "isam/page_buffers.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <vector>

#include "isam/error_model.h"
#include "platform/dos_file.h"

namespace isam {

namespace {

// Bytes an image of key length k may touch: its full page, and a last
// entry read as the longest (a damaged key length is read in place).
constexpr std::size_t ImageReach(int keyLength) {
  return 2 + kPageHeaderBytes + (kPageEntries - 1) * DiskEntryBytes(keyLength) + kMaxEntryBytes;
}
// A half: bookkeeping, then an image of a page whose key is at most 20
// characters. A whole slot's image reaches over the second half.
constexpr std::size_t kBookBytes = sizeof(PageBuffer);
constexpr std::size_t kHalfImageBytes = 1856;
constexpr std::size_t kHalfBytes = kBookBytes + kHalfImageBytes;
constexpr std::size_t kSlotBytes = 2 * kHalfBytes;
constexpr std::size_t kWholeImageBytes = kSlotBytes - kBookBytes;
static_assert(kHalfBytes % alignof(PageBuffer) == 0);
static_assert(kWholeImageBytes >= sizeof(PageImage) && kWholeImageBytes >= ImageReach(50));
static_assert(ImageReach(20) <= kHalfImageBytes && ImageReach(21) > kHalfImageBytes);

// PageBuffer::size of a buffer; the second half of a whole slot has none.
enum : std::uint8_t { kHalf = 1, kWhole = 2 };

int poolCount = 0;  // slots
// The slots of one DbInitPagePool, in one large block; the first `made`
// of them are made.
struct Batch {
  std::uint8_t* slots = nullptr;
  int count = 0;
  int made = 0;
};
std::vector<Batch> batches;
PoolCounters counters;
std::uint32_t uses = 0;     // pages and blocks used so far, round and round
std::size_t handBatch = 0;  // the clock hand: a half of a slot
std::size_t handSlot = 0;
bool handSecond = false;
PageBuffer* freeWhole = nullptr;   // linked through next
PageBuffer* freeHalves = nullptr;  // linked through prev and next

// Buffers used in this many last uses are never taken (see above).
constexpr std::uint32_t kHeldUses = 6;
static_assert(kHeldUses < kMinPageBuffers);

PageBuffer* FirstHalf(const Batch& batch, std::size_t slot) {
  return reinterpret_cast<PageBuffer*>(batch.slots + slot * kSlotBytes);
}

// Makes the bookkeeping of the half at `at`.
PageBuffer* MakeHalf(std::uint8_t* at, bool first) {
  auto* b = new (at) PageBuffer;
  b->first = first;
  return b;
}

bool HalfSized(const FileSet* fs, int keyNo) {
  return keyNo > 0 && ImageReach(fs->desc[keyNo].keyLength) <= kHalfImageBytes;
}

// The other half of b's slot (b split).
PageBuffer* Sibling(PageBuffer* b) {
  auto* at = reinterpret_cast<std::uint8_t*>(b);
  return reinterpret_cast<PageBuffer*>(b->first ? at + kHalfBytes : at - kHalfBytes);
}

bool Held(const PageBuffer* b) {
  return std::uint32_t(uses - b->used) < kHeldUses;
}

// The set's table entry for page pageNo of index keyNo, made when missing.
PageBuffer*& TableEntry(FileSet* fs, int keyNo, std::int32_t pageNo) {
  std::vector<std::vector<PageBuffer*>>& table = fs->pageTable;
  if (table.size() <= std::size_t(keyNo)) table.resize(std::size_t(keyNo) + 1);
  std::vector<PageBuffer*>& pages = table[std::size_t(keyNo)];
  const auto at = std::size_t(pageNo);
  if (pages.size() <= at) pages.resize(std::max(at + 1, pages.size() * 2), nullptr);
  return pages[at];
}

// Enters b in its owner's page table under its page's number.
void EnterInTable(PageBuffer* b) {
  PageBuffer*& entry = TableEntry(b->owner, b->keyNo, b->pageNo);
  assert(!entry && "no two buffers hold the same page");
  entry = b;
}

void RemoveFromTable(PageBuffer* b) {
  if (!b->owner) return;
  PageBuffer*& entry = b->owner->pageTable[b->keyNo][std::size_t(b->pageNo)];
  assert(entry == b && "a buffer with an owner is in its set's page table");
  entry = nullptr;
}

// The owner's list of changed buffers b belongs in.
PageBuffer*& ChangedList(PageBuffer* b) {
  return b->keyNo == 0 ? b->owner->changedBlocks : b->owner->changedPages;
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

// A free whole slot: one given back, else the next one not made yet.
PageBuffer* PopWhole() {
  if (PageBuffer* b = freeWhole) {
    freeWhole = b->next;
    b->next = nullptr;
    return b;
  }
  for (Batch& batch : batches) {
    if (batch.made == batch.count) continue;
    PageBuffer* b = MakeHalf(batch.slots + std::size_t(batch.made++) * kSlotBytes, true);
    b->size = kWhole;
    return b;
  }
  return nullptr;
}

// Puts a buffer that holds nothing any more into its free list; two free
// halves join.
void PutFree(PageBuffer* b) {
  assert(!b->owner && !b->dirty && "a free buffer holds nothing and is never dirty");
  if (b->size == kWhole) return PushWhole(b);
  PageBuffer* s = Sibling(b);
  if (s->owner) return PushHalf(b);
  UnlinkHalf(s);
  PageBuffer* first = b->first ? b : s;
  first->size = kWhole;  // the second half's bookkeeping lies in the image now
  PushWhole(first);
}

// The half under the clock hand, the hand moved on; nullptr for a half
// that is no buffer (the second of a whole slot, or a slot not made).
PageBuffer* Tick() {
  if (handBatch >= batches.size()) handBatch = handSlot = 0, handSecond = false;
  const Batch& batch = batches[handBatch];
  PageBuffer* b = nullptr;
  if (handSlot < std::size_t(batch.made)) {
    PageBuffer* first = FirstHalf(batch, handSlot);
    b = !handSecond ? first : first->size == kHalf ? Sibling(first) : nullptr;
  }
  handSecond = !handSecond;
  if (!handSecond && ++handSlot >= std::size_t(batch.count)) {
    handSlot = 0;
    ++handBatch;
  }
  return b;
}

// A buffer the hand may take: holding a page or block and not held; its
// mark, when set, is cleared instead (it stays this time round).
bool Candidate(PageBuffer* b) {
  if (!b || !b->owner || Held(b)) return false;
  if (b->referenced) {
    b->referenced = false;
    return false;
  }
  return true;
}

// Frees the buffers of fs (of index keyNo; -1: all).
void Discard(FileSet* fs, int keyNo) {
  for (PageBuffer* b = fs->buffers; b;) {
    PageBuffer* next = b->setNext;
    if (keyNo < 0 || b->keyNo == keyNo) ReleaseBuffer(b);
    b = next;
  }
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
    // The host gives a large block zeroed and takes memory for it as pages
    // are first used; slots are made as they are first needed.
    batch.slots =
        static_cast<std::uint8_t*>(platform::AllocateLargeBlock(kSlotBytes * std::size_t(fresh)));
  }
  if (!batch.slots) {
    // Too few buffers, or the host had not the memory the free-memory
    // figure promised: none are added.
    platform::GiveMemory(std::uint32_t(fresh) * kPageBufferBytes);
    if (poolCount < kMinPageBuffers) Fail(kErrTooFewBuffers);
    return poolCount;
  }
  batches.push_back(batch);
  poolCount += fresh;
  return poolCount;
}

void DissolveBuffers() {
  ForEachBuffer([](PageBuffer* b) {
    if (FileSet* fs = b->owner) {
      fs->buffers = fs->changedPages = fs->changedBlocks = nullptr;
      fs->pageTable.clear();
    }
  });
  for (Batch& batch : batches) {
    platform::FreeLargeBlock(batch.slots, kSlotBytes * std::size_t(batch.count));
  }
  batches.clear();
  platform::GiveMemory(std::uint32_t(poolCount) * kPageBufferBytes);
  freeWhole = freeHalves = nullptr;
  poolCount = 0;
  handBatch = handSlot = 0;
  handSecond = false;
}

void ForEachBuffer(void (*f)(PageBuffer*)) {
  for (Batch& batch : batches) {
    for (int i = 0; i < batch.made; ++i) {
      PageBuffer* first = FirstHalf(batch, std::size_t(i));
      f(first);
      if (first->size == kHalf) f(Sibling(first));
    }
  }
}

std::int32_t SlotsPerBlock(const FileSet& fs) {
  const std::int32_t length = fs.desc[0].slotSize;
  if (length <= 0 || length > std::int32_t(sizeof(PageImage))) return 0;
  return std::int32_t(sizeof(PageImage)) / length;
}

PageBuffer* FindBuffer(const FileSet* fs, int keyNo, std::int32_t pageNo) {
  if (std::size_t(keyNo) >= fs->pageTable.size()) return nullptr;
  const std::vector<PageBuffer*>& pages = fs->pageTable[std::size_t(keyNo)];
  if (pageNo < 0 || std::size_t(pageNo) >= pages.size()) return nullptr;
  return pages[std::size_t(pageNo)];
}

void UseBuffer(PageBuffer* b) {
  b->used = ++uses;
  b->referenced = true;
}

PageBuffer* TakeBuffer(const FileSet* fs, int keyNo, VictimWriter write) {
  const bool half = HalfSized(fs, keyNo);
  // Two rounds clear every mark; the third finds a buffer that can go.
  for (std::size_t turns = 0; turns <= 6 * std::size_t(poolCount) + 2; ++turns) {
    if (half) {
      if (PageBuffer* h = freeHalves) {
        UnlinkHalf(h);
        return h;
      }
      if (PageBuffer* w = PopWhole()) {
        w->size = kHalf;
        // The second half's bookkeeping was image while the slot was whole.
        PageBuffer* s = MakeHalf(reinterpret_cast<std::uint8_t*>(w) + kHalfBytes, false);
        s->size = kHalf;
        PushHalf(s);
        return w;
      }
    } else if (PageBuffer* w = PopWhole()) {
      return w;
    }
    PageBuffer* b = Tick();
    if (!Candidate(b)) continue;
    PageBuffer* s = nullptr;
    if (!half && b->size == kHalf) {
      // The other half goes too, unless it is in use and not to go yet.
      s = Sibling(b);
      if (s->owner && !Candidate(s)) continue;
    }
    if ((b->dirty && !write(b)) || (s && s->owner && s->dirty && !write(s))) return nullptr;
    ReleaseBuffer(b);
    if (s) ReleaseBuffer(s);
  }
  // Cannot happen with at least 8 slots: fewer buffers are held.
  Fail(kErrTooFewBuffers);
  return nullptr;
}

void Claim(PageBuffer* b, FileSet* fs, int keyNo, std::int32_t pageNo) {
  assert(!b->owner && !b->dirty && "only a free buffer is given a page");
  b->owner = fs;
  b->keyNo = static_cast<std::uint8_t>(keyNo);
  b->pageNo = pageNo;
  b->dirty = false;
  b->held = b->dirtyLo = b->dirtyHi = 0;
  EnterInTable(b);
  b->setPrev = nullptr;
  b->setNext = fs->buffers;
  if (fs->buffers) fs->buffers->setPrev = b;
  fs->buffers = b;
  b->used = ++uses;
  b->referenced = false;
}

void GiveBack(PageBuffer* b) {
  PutFree(b);
}

void ReleaseBuffer(PageBuffer* b) {
  if (!b->owner) return;
  MarkClean(b);
  RemoveFromTable(b);
  FileSet* fs = b->owner;
  if (b->setPrev) {
    b->setPrev->setNext = b->setNext;
  } else {
    assert(fs->buffers == b && "a buffer with an owner is in its set's list");
    fs->buffers = b->setNext;
  }
  if (b->setNext) b->setNext->setPrev = b->setPrev;
  b->setPrev = b->setNext = nullptr;
  b->owner = nullptr;
  PutFree(b);
}

bool AnyWholeFree() {
  if (freeWhole) return true;
  for (const Batch& batch : batches) {
    if (batch.made < batch.count) return true;
  }
  return false;
}

bool PoolFull() {
  return poolCount > 0 && !AnyWholeFree();
}

void MarkPageDirty(PageBuffer* b) {
  assert(b->owner && "only a buffer holding a page is changed");
  if (b->dirty) return;
  b->dirty = true;
  b->prev = nullptr;
  PageBuffer*& list = ChangedList(b);
  b->next = list;
  if (list) list->prev = b;
  list = b;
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

void MarkClean(PageBuffer* b) {
  if (!b->dirty) return;
  b->dirty = false;
  if (b->prev) {
    b->prev->next = b->next;
  } else {
    assert(ChangedList(b) == b && "a dirty buffer is in its set's changed list");
    ChangedList(b) = b->next;
  }
  if (b->next) b->next->prev = b->prev;
  b->prev = b->next = nullptr;
}

std::vector<PageBuffer*> ChangedBuffers(const FileSet* fs, int keyNo) {
  std::vector<PageBuffer*> changed;
  for (PageBuffer* b = keyNo == 0 ? fs->changedBlocks : fs->changedPages; b; b = b->next) {
    if (keyNo <= 0 || b->keyNo == keyNo) changed.push_back(b);
  }
  std::sort(changed.begin(), changed.end(), [](const PageBuffer* a, const PageBuffer* b) {
    return a->keyNo != b->keyNo ? a->keyNo < b->keyNo : a->pageNo < b->pageNo;
  });
  return changed;
}

void DiscardSetPages(FileSet* fs) {
  Discard(fs, -1);
}

void DiscardIndexPages(FileSet* fs, int keyNo) {
  Discard(fs, keyNo);
}

bool PoolHolds(const FileSet* fs, int keyNo, std::int32_t pageNo) {
  return FindBuffer(fs, keyNo, pageNo) != nullptr;
}
int PoolSize() {
  return poolCount;
}
PoolCounters PoolStats() {
  return counters;
}
void CountPageTransfer(bool write) {
  if (write) {
    counters.writes += 1;
  } else {
    counters.reads += 1;
  }
}
void CountBlockTransfer(bool write) {
  if (write) {
    counters.blockWrites += 1;
  } else {
    counters.blockReads += 1;
  }
}

}  // namespace isam
