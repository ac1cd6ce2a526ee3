// Record slots of a data file read and written through the page pool. A
// block is a run of whole slots, as many as fit in a page buffer's image:
// block b holds slots b × k .. b × k + k - 1 of a data file whose record
// length lets k slots fit. A changed block reaches the disk when its buffer
// is taken for something else, or when its set writes its pages back
// (lock release, flush, close); until then the data file's dirty byte is 1,
// so a program that dies with changed blocks leaves the set unfinished.
//
// Slot 0 (the header, which file_header.h writes directly) and records too
// long for a block always go straight to the file.
//
// These are steps of the engine's operations: they leave a failure in
// DbOk/DbError and never reset the result.
#pragma once

#include <cstdint>

#include "isam/file_set.h"
#include "platform/little_endian.h"

namespace isam {

// Bytes from..from+count-1 of data slot n (from + count at most the record
// length). A read of a slot past the end of the file fails with
// kErrShortRead.
void ReadSlot(FileSet& fs, std::int32_t n, std::uint32_t from, std::uint32_t count, void* buffer);
void WriteSlot(FileSet& fs, std::int32_t n, std::uint32_t from, std::uint32_t count,
               const void* buffer);

// Reads the slot from the file, past any block, for a reader that holds no
// lock: what another station wrote since the last refresh counts.
void ReadSlotFromFile(FileSet& fs, std::int32_t n, void* buffer);

// The free-chain link of data slot n (i is 0), read or written through the
// blocks (SlotLink of file_header.h).
void RecordLink(FileSet& fs, int i, std::int32_t n, platform::LeI32& link, bool write);

}  // namespace isam
