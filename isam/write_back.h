// Writing a file set's changed pages, data blocks and index headers back
// from the page pool's buffers: when the clock takes a dirty buffer, when
// filled blocks are retired, and when the set writes everything back (lock
// release, flush, close). The order of the writes is the order the disk
// needs: the data blocks in file order, so that the data file grows
// without gaps, then the new index rows, then the pages, then the headers
// that describe them.
//
// These are steps of the engine's operations: they leave a failure in
// DbOk/DbError and never reset the result. A failed write of a page or
// block loses its change with its dirty mark: the set becomes unfinished.
#pragma once

#include "isam/file_set.h"

namespace isam {

// Writes the image in its compact form; clears dirty first.
void WritePage(PageBuffer* b);
// Writes every dirty data block of fs, in file order, neighbours in one
// call.
void WriteSetBlocks(FileSet* fs);
// Writes every dirty buffer of fs (its data blocks in file order, the new
// index rows, the pages) and then each changed index header (setting
// headerWritten); with release the buffers are also freed. Costs what the
// set holds, not the pool's size. A header whose write fails stays changed.
void FlushSetPages(FileSet* fs, bool release);
// Block b was filled by new records, which are not read again soon and
// should not push out index pages: once a few such blocks are changed, the
// set's changed blocks are written in one go and the filled ones freed.
void RetireBlock(PageBuffer* b);
// Writes a dirty buffer the pool's clock takes for another page: a page
// alone, a data block with every other changed block of its file; false
// when that fails.
bool WriteVictim(PageBuffer* b);

}  // namespace isam
