/*
 * Moves whole records between a caller's buffer and the numbered slots of the data file. The
 * operations reset the result and check the file set first; those that change the file then set
 * the dirty mark before they touch a slot. Slot numbers come from and go back to the free chain of
 * structure 0.
 */
#include "isam/data_file.h"

#include "isam/data_blocks.h"
#include "isam/error_model.h"
#include "isam/file_header.h"

namespace isam::plain {

namespace {
bool Usable(const FileSet* fs) {
  ResetResult();
  if (fs) return true;
  Fail(kErrInvalidHandle);
  return false;
}

std::uint32_t RecordLength(const FileSet& fs) {
  return std::uint32_t(fs.desc[0].slotSize);
}
}  // namespace

void AddRecord(FileSet* fs, std::int32_t& recNo, const void* buffer) {
  if (!Usable(fs)) return;
  MarkChanged(*fs);
  if (!DbOk) return;
  std::int32_t n = AllocSlot(*fs, 0, RecordLink);
  if (!DbOk) return;
  WriteSlot(*fs, n, 0, RecordLength(*fs), buffer);
  // With highest slot 7 and no free slot, AllocSlot made it 8; a failed write puts it back to 7,
  // and recNo keeps its old value.
  if (!DbOk) {
    // A slot from the free chain stays out of it; a new one is given back.
    if (!fs->desc[0].fromFreeChain) fs->desc[0].allocated -= 1;
    return;
  }
  recNo = n;
}

void PutRecord(FileSet* fs, std::int32_t recNo, const void* buffer) {
  if (!Usable(fs)) return;
  if (recNo == 0) return Fail(kErrPutRecordZero);
  MarkChanged(*fs);
  if (!DbOk) return;
  WriteSlot(*fs, recNo, 0, RecordLength(*fs), buffer);
}

void GetRecord(FileSet* fs, std::int32_t recNo, void* buffer) {
  if (!Usable(fs)) return;
  ReadSlot(*fs, recNo, 0, RecordLength(*fs), buffer);
}

void DeleteRecord(FileSet* fs, std::int32_t recNo) {
  if (!Usable(fs)) return;
  if (recNo == 0) return Fail(kErrDeleteRecordZero);
  // Refused before MarkChanged, so that a bad number leaves the dirty byte alone.
  if (recNo < 0 || recNo > fs->desc[0].allocated) return Fail(kErrShortRead);
  MarkChanged(*fs);
  if (!DbOk) return;
  FreeSlot(*fs, 0, recNo, RecordLink);
}

std::int32_t UsedRecords(FileSet* fs) {
  if (!Usable(fs)) return 0;
  return fs->desc[0].allocated - fs->desc[0].freeCount;
}

std::int32_t FileLength(FileSet* fs) {
  if (!Usable(fs)) return 0;
  return fs->desc[0].allocated + 1;
}

}  // namespace isam::plain
