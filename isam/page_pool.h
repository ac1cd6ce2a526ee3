// The page buffer pool: every index page of every open file set is read
// and changed through the buffers of page_buffers.h. Changed pages stay in
// memory until their buffer is taken for another page or their file set
// writes them back (write_back.h: close, flush, release of the write
// lock). Data blocks (data_blocks.h) are kept in the same buffers.
//
// FetchPage and NewPage reset the result at their start; look at DbOk right
// after the call. A buffer pointer stays good only until the next call that
// may take a buffer (FetchPage, NewPage): a caller holding several pages
// fetches them again by number after work that fetches others.
#pragma once

#include <cstdint>

#include "isam/file_set.h"
#include "isam/page_buffers.h"
#include "isam/write_back.h"

namespace isam {

// Frees every buffer without writing its page (close all file sets first);
// the records kept for a set still open reach its data file.
void DbDonePagePool();

// The buffer holding page pageNo of index keyNo of fs, read if needed into
// a free buffer or the one the clock takes (a dirty one is written first).
// A page number outside 1..highest of the index, or a page whose count
// exceeds 62 or whose key exceeds the key length, fails with kErrDamaged.
PageBuffer* FetchPage(FileSet* fs, int keyNo, std::int32_t pageNo);
// A new page number for index keyNo (the index file may grow by a row) and
// a buffer claimed for it, holding an empty page (ClearPage). A page from
// the free chain that a buffer still holds is in the tree as well:
// kErrDamaged, and no buffer changes hands.
PageBuffer* NewPage(FileSet* fs, int keyNo, std::int32_t& pageNo);
// Returns the buffer's page to its index's free chain and frees the buffer.
void FreePage(PageBuffer* b);

// Data blocks. The buffer holding block blockNo of fs's data file, marked
// used, or nullptr when the pool holds none.
PageBuffer* FindBlock(FileSet* fs, std::int32_t blockNo);
// A buffer claimed for block blockNo, holding no slot yet (a dirty victim
// is written first); with freeOnly only a free whole buffer is taken, so
// that reads of records that were not kept do not push index pages out.
// nullptr when none is taken (a failed write of the victim leaves the
// error).
PageBuffer* TakeBlock(FileSet* fs, std::int32_t blockNo, bool freeOnly);

}  // namespace isam
