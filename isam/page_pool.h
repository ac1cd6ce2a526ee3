// The page buffer pool: every index page of every open file set is read and
// changed through one process-wide set of buffers, built once at start-up
// and handed out by the clock, which keeps what was used again since its
// hand last came by (page_pool.cpp). A buffer holds one page, or
// two pages of an index whose key is at most 20 characters long. Changed pages stay in memory
// until their buffer is taken for another page or their file set writes
// them back (close, flush, release of the write lock).
//
// The same buffers hold blocks of the data files (index number 0): a block
// is a run of whole record slots (data_blocks.h), kept and written back
// under the same rules as an index page, so that a record read or written
// is no system call of its own.
//
// FetchPage and NewPage reset the result at their start; look at DbOk right
// after the call. A buffer pointer stays good only until the next call that
// may take a buffer (FetchPage, NewPage): a caller holding several pages
// fetches them again by number after work that fetches others.
#pragma once

#include <cstdint>

#include "isam/file_set.h"
#include "isam/index_page.h"

namespace isam {

// One buffer's bookkeeping: a whole buffer, or one half of one. It takes
// one cache line right before the buffer's image, so that a lookup and the
// head of the page it finds come in from memory together.
struct alignas(64) PageBuffer {
  PageBuffer() = default;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  // The in-memory form of the page.
  PageImage& image() { return *reinterpret_cast<PageImage*>(this + 1); }
  const PageImage& image() const { return *reinterpret_cast<const PageImage*>(this + 1); }

  FileSet* owner = nullptr;  // nullptr = buffer free
  // The owner's dirty pages, or dirty blocks, while dirty; a free list
  // while free (a free buffer is never dirty).
  PageBuffer* prev = nullptr;
  PageBuffer* next = nullptr;
  PageBuffer* setPrev = nullptr;  // the owner's buffers
  PageBuffer* setNext = nullptr;
  std::int32_t pageNo = 0;  // page number inside its index; block number
  std::uint32_t used = 0;   // the pool's use count at its last use
  // A data block: slots 0..held-1 of the block are in the image (the file
  // may end inside the block); slots dirtyLo..dirtyHi-1 are to be written.
  std::uint16_t held = 0;
  std::uint16_t dirtyLo = 0;
  std::uint16_t dirtyHi = 0;
  std::uint8_t keyNo = 0;   // index number 1..keyCount; 0 for a data block
  bool dirty = false;       // image differs from disk
  bool referenced = false;  // used again since the clock hand passed
  std::uint8_t size = 0;    // a whole slot or a half
  bool first = false;       // the first half of its slot
};
static_assert(sizeof(PageBuffer) == 64);

// Heap each buffer counts against free memory.
constexpr std::uint32_t kPageBufferBytes = 3691;
constexpr int kMinPageBuffers = 8;

// Builds the buffers from free memory, leaving at least keep bytes free;
// returns the number of buffers. Fewer than 8 -> 10000, nothing allocated.
int DbInitPagePool(std::uint32_t keep);
// Frees every buffer without writing its page (close all file sets first);
// the records kept for a set still open reach its data file.
void DbDonePagePool();

// The buffer holding page pageNo of index keyNo of fs, read if needed into
// a free buffer or the one the clock takes (a dirty one is written first). A page
// number outside 1..highest of the index, or a page whose count exceeds 62
// or whose key exceeds the key length, fails with 10190.
PageBuffer* FetchPage(FileSet* fs, int keyNo, std::int32_t pageNo);
// A new page number for index keyNo (the index file may grow by a row) and
// a buffer claimed for it, holding an empty page (ClearPage). A page from the free
// chain that a buffer still holds is in the tree as well: 10190, and no
// buffer changes hands.
PageBuffer* NewPage(FileSet* fs, int keyNo, std::int32_t& pageNo);
// Returns the buffer's page to its index's free chain and frees the buffer.
void FreePage(PageBuffer* b);
void MarkPageDirty(PageBuffer* b);
// Writes the image in its compact form; clears dirty first. A failed write
// loses the page's change: its set becomes unfinished.
void WritePage(PageBuffer* b);
// Writes every dirty buffer of fs (its data blocks in file order, the new
// index rows, the pages) and then each changed index header (setting
// headerWritten); with release the buffers are also freed. Costs what the
// set holds, not the pool's size. A header whose write fails stays changed.
void FlushSetPages(FileSet* fs, bool release);
// Frees the buffers of fs (of one index; 0: its data blocks) without
// writing them.
void DiscardSetPages(FileSet* fs);
void DiscardIndexPages(FileSet* fs, int keyNo);

// Data blocks. The buffer holding block blockNo of fs's data file, marked used,
// or nullptr when the pool holds none.
PageBuffer* FindBlock(FileSet* fs, std::int32_t blockNo);
// A buffer claimed for block blockNo, holding no slot yet (a dirty victim is
// written first); with freeOnly only a free whole buffer is taken, so that reads
// of records that were not kept do not push index pages out. nullptr when
// none is taken (a failed write of the victim leaves the error).
PageBuffer* TakeBlock(FileSet* fs, std::int32_t blockNo, bool freeOnly);
// Slots lo..hi-1 of the block are to be written back.
void MarkBlockDirty(PageBuffer* b, int lo, int hi);
// True when no whole buffer is free: the next block pushes out a page or
// block.
bool PoolFull();
// Block b was filled by new records, which are not read again soon and
// should not push out index pages: once a few such blocks are changed, the
// set's changed blocks are written in one go and the filled ones freed.
void RetireBlock(PageBuffer* b);
// Writes every dirty data block of fs, in file order, so that the data file
// grows without gaps. A failed write loses the change: the set becomes
// unfinished.
void WriteSetBlocks(FileSet* fs);

// For inspection: whether a buffer holds the page (index 0: the data
// block), without using it; the buffer count; and the pages read and
// written since start-up.
bool PoolHolds(const FileSet* fs, int keyNo, std::int32_t pageNo);
int PoolSize();
struct PoolCounters {
  std::uint64_t reads = 0;  // index pages
  std::uint64_t writes = 0;
  std::uint64_t blockReads = 0;   // data blocks, and data file calls made
  std::uint64_t blockWrites = 0;  // for a record no block holds
};
PoolCounters PoolStats();
// Counts a data file transfer made by data_blocks.h.
void CountBlockTransfer(bool write);

}  // namespace isam
