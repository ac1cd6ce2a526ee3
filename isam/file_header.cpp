/*
 * Keeps the headers and free chains of a file set's structures in step between the descriptors in
 * memory and the disk. AllocSlot and FreeSlot change the descriptor and touch only the link of the
 * slot concerned; the new head and counts reach the file through WriteHeader. The data file and
 * the indexes share this code and differ in offsets, file and link function. Index rows are only
 * counted when allocated, and WritePendingRows fills them before a page link is written.
 */
#include "isam/file_header.h"

#include "isam/error_model.h"
#include "isam/index_page.h"

namespace isam {

namespace {
constexpr std::uint64_t kBeyondAnyFile = 0x100000000ULL;
}

bool HeaderInRange(const FileSet& fs, int i) {
  const FileDesc& d = fs.desc[i];
  if (d.allocated < 0 || d.slotSize <= 0) return false;
  // Slots 0..highest are highest + 1 slots, counted in 64 bits because highest may be INT32_MAX.
  // With slots of 128 bytes a highest slot of 33554431 just fits, as 33554432 * 128 is exactly 4
  // GiB.
  if ((std::uint64_t(d.allocated) + 1) * std::uint32_t(d.slotSize) > kBeyondAnyFile) return false;
  if (d.freeCount < 0 || d.freeCount > d.allocated) return false;
  if (d.freeCount == 0 ? d.freeHead != kNoFreeSlot : (d.freeHead < 1 || d.freeHead > d.allocated))
    return false;
  if (i == 0) return true;
  // For an index without pages highest is 0, which forces root and entryCount to 0 as well.
  return d.root >= 0 && d.root <= d.allocated && d.entryCount >= 0 &&
         std::int64_t(d.entryCount) <= std::int64_t(d.allocated) * kPageEntries;
}

// Page n of each index lies in row n at that index's rowOffset: rowSize 1000 and rowOffset 400 put
// page 3 at 3400. A negative number maps to the 4 GiB limit, where FileReadAt and FileWriteAt
// refuse the transfer.
std::uint64_t SlotOffset(const FileSet& fs, int i, std::int32_t n) {
  if (n < 0) return kBeyondAnyFile;
  if (i == 0) return std::uint64_t(n) * std::uint32_t(fs.desc[0].slotSize);
  return std::uint64_t(n) * std::uint32_t(fs.rowSize) + std::uint32_t(fs.desc[i].rowOffset);
}

FileRec& FileOf(FileSet& fs, int i) {
  return i == 0 ? fs.dataFile : fs.indexFile;
}

// A failed read leaves the descriptor as it was and returns 0, the same as a clear dirty byte, so
// look at DbOk first. The values are taken over as stored; HeaderInRange checks them.
int ReadHeader(FileSet& fs, int i) {
  FileDesc& d = fs.desc[i];
  if (i == 0) {
    DataHeader h{};
    FileReadAt(fs.dataFile, 0, sizeof h, &h);
    if (!DbOk) return 0;
    d.freeHead = h.freeHead;
    d.freeCount = h.freeCount;
    d.allocated = h.highest;
    d.slotSize = h.recordLength;
    fs.keyCount = static_cast<std::uint8_t>(h.keyCount.Get() & 0xFF);
    return h.dirty;
  }
  IndexHeader h{};
  FileReadAt(fs.indexFile, std::uint32_t(d.rowOffset), sizeof h, &h);
  if (!DbOk) return 0;
  d.freeHead = h.freeHead;
  d.freeCount = h.freeCount;
  d.allocated = h.highest;
  d.slotSize = h.pageSize;
  d.root = h.root;
  d.allowDuplicates = h.duplicates != 0;
  d.entryCount = h.entryCount;
  return 0;
}

DataHeader DataHeaderImage(const FileSet& fs, std::uint8_t dirty) {
  const FileDesc& d = fs.desc[0];
  DataHeader h{};
  h.freeHead = d.freeHead;
  h.freeCount = d.freeCount;
  h.highest = d.allocated;
  h.recordLength = d.slotSize;
  h.keyCount = fs.keyCount;
  h.dirty = dirty;
  return h;
}

IndexHeader IndexHeaderImage(const FileSet& fs, int i) {
  const FileDesc& d = fs.desc[i];
  IndexHeader h{};
  h.freeHead = d.freeHead;
  h.freeCount = d.freeCount;
  h.highest = d.allocated;
  h.pageSize = d.slotSize;
  h.root = d.root;
  h.duplicates = d.allowDuplicates ? 1 : 0;
  h.unused = 0;
  h.entryCount = d.entryCount;
  return h;
}

void WriteHeader(FileSet& fs, int i, std::uint8_t dirty) {
  if (i == 0) {
    DataHeader h = DataHeaderImage(fs, dirty);
    FileWriteAt(fs.dataFile, 0, sizeof h, &h);
  } else {
    IndexHeader h = IndexHeaderImage(fs, i);
    FileWriteAt(fs.indexFile, std::uint32_t(fs.desc[i].rowOffset), sizeof h, &h);
  }
}

void MarkChanged(FileSet& fs) {
  if (fs.changed) return;
  const std::uint8_t one = 1;
  FileWriteAt(fs.dataFile, kDirtyByteOffset, 1, &one);
  // On the disk before any page or record of the change: a power cut in
  // the middle of the change then leaves a set refused as unfinished.
  if (DbOk) FileCommit(fs.dataFile);
  // Set only after both the write and the commit succeeded, so that after a failure the next
  // change tries again.
  if (DbOk) fs.changed = true;
}

void CommitSetFiles(FileSet& fs) {
  if (fs.indexFile.handle >= 0) FileCommit(fs.indexFile);
  if (DbOk) FileCommit(fs.dataFile);
}

void WritePendingRows(FileSet& fs) {
  if (fs.rowsWritten >= fs.rowsAllocated) return;
  const std::uint32_t rowSize = std::uint32_t(fs.rowSize);
  // When a failure was recorded beforehand, DbOk cannot tell how the fill went: rowsWritten then
  // stays, a later call fills the rows again, and the set is not marked unfinished.
  const bool before = DbOk;
  // Row 0 holds the headers, so 4 rows written and 6 allocated means filling rows 5 and 6, from 5
  // * rowSize on.
  FileFillAt(fs.indexFile, (std::uint64_t(fs.rowsWritten) + 1) * rowSize,
             std::uint32_t(fs.rowsAllocated - fs.rowsWritten) * rowSize);
  if (DbOk) {
    fs.rowsWritten = fs.rowsAllocated;
  } else if (before) {
    fs.unfinished = true;  // pages of those rows would land in a file too short
  }
}

void PageLink(FileSet& fs, int i, std::int32_t n, platform::LeI32& link, bool write) {
  if (!write) {
    FileReadAt(fs.indexFile, SlotOffset(fs, i, n), sizeof link, &link);
    return;
  }
  WritePendingRows(fs);
  if (DbOk) FileWriteAt(fs.indexFile, SlotOffset(fs, i, n), sizeof link, &link);
}

std::int32_t AllocSlot(FileSet& fs, int i, SlotLink link) {
  FileDesc& d = fs.desc[i];
  d.headerChanged = true;
  if (d.freeHead == kNoFreeSlot) {
    d.fromFreeChain = false;
    if (d.allocated == INT32_MAX) {
      Fail(kErrShortWrite);  // no DOS file holds more slots
      return 0;
    }
    const std::int32_t n = d.allocated + 1;
    // The indexes share the rows, so the file grows only when this index passes the longest one:
    // with 6 rows allocated, an index whose highest page is 4 gets page 5 and adds none.
    if (i >= 1 && n > fs.rowsAllocated) {
      if ((std::uint64_t(fs.rowsAllocated) + 2) * std::uint32_t(fs.rowSize) > kBeyondAnyFile) {
        Fail(kErrShortWrite);  // the row would reach past what a DOS file holds
        return 0;
      }
      fs.rowsAllocated += 1;
    }
    d.allocated = n;
    return n;
  }
  const std::int32_t n = d.freeHead;
  if (n < 1 || n > d.allocated || d.freeCount < 1) {
    Fail(kErrDamaged);
    return 0;
  }
  platform::LeI32 at;
  link(fs, i, n, at, false);
  if (!DbOk) return 0;
  const std::int32_t next = at;
  const bool linkInFile = next == kNoFreeSlot || (next >= 1 && next <= d.allocated && next != n);
  // A free count of 1 requires the link -1, a count of 3 requires another slot number. Head and
  // count change only after this test.
  if (!linkInFile || (next == kNoFreeSlot) != (d.freeCount == 1)) {
    Fail(kErrDamaged);
    return 0;
  }
  d.freeHead = next;
  d.fromFreeChain = true;
  d.freeCount -= 1;
  return n;
}

void FreeSlot(FileSet& fs, int i, std::int32_t n, SlotLink link) {
  FileDesc& d = fs.desc[i];
  // A slot past the highest was never handed out; chaining it would give
  // the next allocation a number beyond the end.
  if (n < 1 || n > d.allocated) return Fail(i == 0 ? kErrShortRead : kErrDamaged);
  if (d.freeCount >= d.allocated) return Fail(kErrDamaged);
  d.headerChanged = true;
  platform::LeI32 head = d.freeHead;
  // The link is written before the head moves, so a failed write leaves the chain as it was.
  // Freeing 7 while the head is 3 stores 3 in slot 7; the next two allocations return 7 and then
  // 3.
  link(fs, i, n, head, true);
  if (!DbOk) return;
  d.freeHead = n;
  d.freeCount += 1;
}

}  // namespace isam
