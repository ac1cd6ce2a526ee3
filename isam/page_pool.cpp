#include "isam/page_pool.h"

#include "isam/error_model.h"
#include "isam/file_header.h"

namespace isam {

namespace {

bool PageInRange(const FileSet* fs, int keyNo, std::int32_t pageNo) {
  return fs && keyNo >= 1 && keyNo <= fs->keyCount && pageNo >= 1 &&
         pageNo <= fs->desc[keyNo].allocated;
}

}  // namespace

void DbDonePagePool() {
  // Records written to a set still open reach its data file, as they did
  // before they were kept in blocks; a failure leaves the set unfinished.
  const bool ok = DbOk;
  const std::int16_t error = DbError;
  ForEachBuffer([](PageBuffer* b) {
    if (b->owner) WriteSetBlocks(b->owner);
  });
  DbOk = ok;
  DbError = error;
  DissolveBuffers();
}

PageBuffer* FetchPage(FileSet* fs, int keyNo, std::int32_t pageNo) {
  ResetResult();
  if (PoolSize() == 0) {
    Fail(kErrTooFewBuffers);
    return nullptr;
  }
  if (!PageInRange(fs, keyNo, pageNo)) {
    Fail(kErrDamaged);
    return nullptr;
  }
  if (PageBuffer* b = FindBuffer(fs, keyNo, pageNo)) {
    UseBuffer(b);
    return b;
  }
  PageBuffer* v = TakeBuffer(fs, keyNo, WriteVictim);
  if (!v) return nullptr;
  const FileDesc& d = fs->desc[keyNo];
  if (pageNo > fs->rowsWritten) WritePendingRows(*fs);  // a page no buffer holds now
  // The image is the disk form: the slot is read straight into it.
  if (DbOk)
    FileReadAt(fs->indexFile, SlotOffset(*fs, keyNo, pageNo), std::uint32_t(d.slotSize),
               v->image().Disk());
  if (DbOk) CountPageTransfer(false);
  if (DbOk && !TakeDiskForm(v->image(), d.keyLength)) Fail(kErrDamaged);
  if (!DbOk) {
    GiveBack(v);  // the buffer holds no page
    return nullptr;
  }
  Claim(v, fs, keyNo, pageNo);
  return v;
}

PageBuffer* NewPage(FileSet* fs, int keyNo, std::int32_t& pageNo) {
  ResetResult();
  if (PoolSize() == 0) {
    Fail(kErrTooFewBuffers);
    return nullptr;
  }
  PageBuffer* v = TakeBuffer(fs, keyNo, WriteVictim);
  if (!v) return nullptr;
  std::int32_t n = AllocSlot(*fs, keyNo, PageLink);
  // A free page is in no buffer; one that is held belongs to the tree too,
  // and its buffer may be in use by the caller.
  if (DbOk && FindBuffer(fs, keyNo, n)) Fail(kErrDamaged);
  if (!DbOk) {
    GiveBack(v);
    return nullptr;
  }
  Claim(v, fs, keyNo, n);
  ClearPage(v->image(), fs->desc[keyNo].keyLength);
  pageNo = n;
  return v;
}

void FreePage(PageBuffer* b) {
  FreeSlot(*b->owner, b->keyNo, b->pageNo, PageLink);
  ReleaseBuffer(b);
}

PageBuffer* FindBlock(FileSet* fs, std::int32_t blockNo) {
  if (PoolSize() == 0) return nullptr;
  PageBuffer* b = FindBuffer(fs, 0, blockNo);
  if (b) UseBuffer(b);
  return b;
}

PageBuffer* TakeBlock(FileSet* fs, std::int32_t blockNo, bool freeOnly) {
  if (PoolSize() == 0 || (freeOnly && !AnyWholeFree())) return nullptr;
  PageBuffer* v = TakeBuffer(fs, 0, WriteVictim);
  if (!v) return nullptr;
  Claim(v, fs, 0, blockNo);
  return v;
}

}  // namespace isam
