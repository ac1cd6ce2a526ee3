#include "isam/file_set_raw.h"

#include <algorithm>
#include <cstring>

#include "isam/engine_settings.h"
#include "isam/error_model.h"
#include "isam/file_header.h"
#include "isam/file_names.h"
#include "isam/open_list.h"
#include "isam/page_buffers.h"
#include "isam/write_back.h"
#include "platform/dos_file.h"

namespace isam {

namespace {

// Heap the DOS engine spent on a set block and on each descriptor (with its
// pointer when creating); the checks and the free-memory figure use them.
constexpr std::uint32_t kSetBytes = 220;
constexpr std::uint32_t kCreateDescBytes = 80;
constexpr std::uint32_t kOpenDescBytes = 76;
constexpr int kMinRecordLength = 21;

// Runs a step whose failure does not count, keeping the result as it was.
template <typename Step>
void Ignoring(Step step) {
  bool ok = DbOk;
  std::int16_t error = DbError;
  step();
  DbOk = ok;
  DbError = error;
}

// Starts with descriptor 0 alone, the data file's, because an open learns the number of keys only
// from the header. TakeMemory's answer is not looked at here: both callers compare FreeMemory with
// kSetBytes first.
FileSet* NewSet(std::string_view dataName, std::string_view indexName) {
  platform::TakeMemory(kSetBytes);
  auto* fs = new FileSet;
  fs->memoryTaken = kSetBytes;
  InitFileRec(fs->dataFile, ForceExtension(dataName, "DAT"));
  InitFileRec(fs->indexFile, ForceExtension(indexName, "IX"));
  InitFileRec(fs->controlFile, ForceExtension(dataName, "DIA"));
  // Records and pages are read where they stand in the host's file cache.
  fs->dataFile.mapReads = fs->indexFile.mapReads = true;
  fs->desc.resize(1);
  return fs;
}

// One descriptor for the data file and one for each key: a create with 3 keys takes 4 * 80 = 320
// bytes, which makes memoryTaken 220 + 320 = 540. FreeSet gives back that sum, so whatever is
// taken for a set must be added to it.
bool TakeDescMemory(FileSet& fs, int keyCount, std::uint32_t each) {
  std::uint32_t bytes = std::uint32_t(keyCount + 1) * each;
  if (platform::FreeMemory() < bytes || !platform::TakeMemory(bytes)) return false;
  fs.memoryTaken += bytes;
  return true;
}

void FreeSet(FileSet* fs) {
  DiscardSetPages(fs);  // no buffer may keep a pointer to a freed block
  platform::GiveMemory(fs->memoryTaken);
  delete fs;
}

// A negative handle means not open, so the abandon paths may call this for a file they never
// reached. The error that led there survives the close.
void CloseIfOpen(FileRec& f) {
  if (f.handle >= 0) Ignoring([&] { FileClose(f); });
}

// A failed create: what this call created is closed and erased.
void AbandonCreate(FileSet* fs, bool indexCreated) {
  CloseIfOpen(fs->dataFile);
  CloseIfOpen(fs->indexFile);
  Ignoring([&] { FileErase(fs->dataFile); });
  // An index file that FileCreate could not make is not this call's to erase.
  if (indexCreated) Ignoring([&] { FileErase(fs->indexFile); });
  FreeSet(fs);
}

// Erases nothing, unlike AbandonCreate, as the files were there before. Callers set their error
// first.
void AbandonOpen(FileSet* fs) {
  CloseIfOpen(fs->dataFile);
  CloseIfOpen(fs->indexFile);
  FreeSet(fs);
}

// The key length whose page size this is, 0 for none.
int KeyLengthOfPageSize(std::int32_t pageSize) {
  // The key length is not read from the header but found again from the page size, by trying the
  // lengths upwards from 1.
  for (int k = 1; k <= kMaxKeyLength; ++k) {
    if (PageSizeFor(k) == pageSize) return k;
  }
  return 0;
}

// The files are as long as their headers say: every slot up to the highest
// of the data file and every row up to the highest page of the indexes. A
// shorter file was cut, or its header is damaged.
bool FilesHoldTheirSlots(FileSet& fs) {
  // Slot 0 is the header, hence the + 1: with 10 slots of 100 bytes the file must hold 1100. The
  // product is formed in 64 bits so that a large file cannot wrap it to a small figure.
  const std::uint64_t dataBytes =
      (std::uint64_t(fs.desc[0].allocated) + 1) * std::uint32_t(fs.desc[0].slotSize);
  if (FileSeekEnd(fs.dataFile) < dataBytes || !DbOk) return false;
  if (fs.keyCount == 0) return true;
  const std::uint64_t indexBytes =
      (std::uint64_t(fs.rowsAllocated) + 1) * std::uint32_t(fs.rowSize);
  return FileSeekEnd(fs.indexFile) >= indexBytes && DbOk;
}

}  // namespace

// The record length and key count are checked before a file is touched, but the key lengths only
// once both files exist, so a bad one has to leave through AbandonCreate.
void CreateFileSetRaw(FileSet*& fs, std::string_view name, std::int32_t recordLength, int keyCount,
                      const KeyTable& keys) {
  ResetResult();
  if (recordLength < kMinRecordLength) return Fail(kErrRecordTooShort);
  if (keyCount < 0 || keyCount > kMaxKeys) return Fail(kErrKeyCount);
  if (platform::FreeMemory() < kSetBytes) return Fail(kErrCreateNoMemory);
  SetNameParts parts = SplitSetName(name);
  FileSet* set = NewSet(parts.data, parts.index);
  Ignoring([&] { FileErase(set->controlFile); });
  if (!TakeDescMemory(*set, keyCount, kCreateDescBytes)) {
    FreeSet(set);
    return Fail(kErrCreateNoDescMemory);
  }
  set->keyCount = static_cast<std::uint8_t>(keyCount);
  set->desc.resize(keyCount + 1);

  FileCreate(set->dataFile);
  if (!DbOk) return FreeSet(set);
  if (keyCount > 0) {
    FileCreate(set->indexFile);
    if (!DbOk) return AbandonCreate(set, false);
  } else {
    Ignoring([&] { FileErase(set->indexFile); });
  }

  FileDesc& d0 = set->desc[0];
  d0.freeHead = kNoFreeSlot;
  d0.slotSize = recordLength;
  d0.headerChanged = true;
  d0.fromFreeChain = true;
  set->changed = true;
  // Slot 0 is filled to the whole record length before the header is laid over its start, so
  // record 1 begins at the right offset whatever the header's size.
  FileFillAt(set->dataFile, 0, std::uint32_t(recordLength));
  DataHeader zero{};
  zero.dirty = 1;
  if (DbOk) FileWriteAt(set->dataFile, 0, sizeof zero, &zero);
  if (!DbOk) return AbandonCreate(set, keyCount > 0);

  for (int i = 1; i <= keyCount; ++i) {
    const KeySpec& spec = keys[i - 1];
    if (spec.length < 1 || spec.length > kMaxKeyLength) {
      Fail(kErrKeyLength);
      return AbandonCreate(set, true);
    }
    FileDesc& d = set->desc[i];
    d.keyLength = spec.length;
    d.slotSize = PageSizeFor(spec.length);
    // A row holds one page of each index side by side. With page sizes 200 and 300, index 1 has
    // offset 0, index 2 has offset 200 and a row is 500 bytes.
    d.rowOffset = set->rowSize;
    set->rowSize += d.slotSize;
    d.freeHead = kNoFreeSlot;
    d.allowDuplicates = spec.duplicates != 0;
    d.repositionAllowed = Settings.repositionAllowed;
    d.headerChanged = true;
  }
  if (keyCount > 0) {
    // Possible only now, as the row size is the sum of all the page sizes.
    FileFillAt(set->indexFile, 0, std::uint32_t(set->rowSize));
    if (!DbOk) return AbandonCreate(set, true);
  }
  // The last step that can fail, so AbandonCreate never meets a set that is in the open list.
  if (!OpenListAppend(set)) {
    Fail(kErrCreateNoMemory);
    return AbandonCreate(set, keyCount > 0);
  }
  fs = set;
}

void OpenFileSetRaw(FileSet*& fs, std::string_view dataName, std::string_view indexName,
                    bool shared, std::int32_t recordLength) {
  ResetResult();
  if (IsOpen(fs)) return Fail(kErrSetAlreadyOpen);
  if (platform::FreeMemory() < kSetBytes) return Fail(kErrOpenNoMemory);
  // Asked before the data file is opened, so that a backup without a data file reports an
  // unfinished rebuild and not a missing file. False may also mean that the check failed, which
  // the next line catches.
  if (RebuildUnfinished(dataName)) return Fail(kErrSetNotUsable);
  if (!DbOk) return;
  FileSet* set = NewSet(dataName, indexName);
  set->shared = shared;
  FileOpen(set->dataFile, shared);
  if (!DbOk) return FreeSet(set);
  const int dirty = ReadHeader(*set, 0);
  if (!DbOk) return AbandonOpen(set);
  if (!HeaderInRange(*set, 0)) {
    Fail(kErrSetNotUsable);
    return AbandonOpen(set);
  }
  const int keyCount = set->keyCount;
  if (keyCount > kMaxKeys) {
    Fail(kErrStoredKeyCount);
    return AbandonOpen(set);
  }
  if (!TakeDescMemory(*set, keyCount, kOpenDescBytes)) {
    Fail(kErrOpenNoDescMemory);
    return AbandonOpen(set);
  }
  set->desc.resize(keyCount + 1);
  if (keyCount > 0) {
    FileOpen(set->indexFile, shared);
    if (!DbOk) {
      if (DbError != kErrTooManyFiles) SetError(kErrSetNotUsable);
      return AbandonOpen(set);
    }
  }
  for (int i = 1; i <= keyCount; ++i) {
    FileDesc& d = set->desc[i];
    // The offset is the sum of the page sizes before it, so the headers must be read in index
    // order.
    d.rowOffset = set->rowSize;
    ReadHeader(*set, i);
    if (!DbOk) return AbandonOpen(set);
    const int k = KeyLengthOfPageSize(d.slotSize);
    if (k == 0) {
      Fail(kErrStoredPageSize);
      return AbandonOpen(set);
    }
    if (!HeaderInRange(*set, i)) {
      Fail(kErrSetNotUsable);
      return AbandonOpen(set);
    }
    d.keyLength = static_cast<std::uint8_t>(k);
    set->rowSize += d.slotSize;
    // The indexes share rows, so the longest one sets the figure: 5 pages in one and 9 in another
    // make 9 rows.
    set->rowsAllocated = std::max(set->rowsAllocated, d.allocated);
    d.pathDepth = 0;
    d.repositionAllowed = Settings.repositionAllowed;
  }
  // A record length below what create accepts is a damaged header; reading
  // records by it could overrun the callers' buffers.
  if (dirty != 0 || set->desc[0].slotSize < kMinRecordLength || !FilesHoldTheirSlots(*set)) {
    // A failed seek in FilesHoldTheirSlots has already set its own error, which is kept.
    if (DbOk) Fail(kErrSetNotUsable);
    return AbandonOpen(set);
  }
  if (recordLength != 0 && set->desc[0].slotSize != recordLength) {
    Fail(kErrRecordLengthDiffers);
    return AbandonOpen(set);
  }
  set->changed = false;
  // The length check above has shown that the index file reaches this row.
  set->rowsWritten = set->rowsAllocated;
  if (!OpenListAppend(set)) {
    Fail(kErrOpenNoMemory);
    return AbandonOpen(set);
  }
  fs = set;
}

bool RebuildUnfinished(std::string_view dataName) {
  FileRec backup;
  InitFileRec(backup, ForceExtension(dataName, "SAV"));
  return FileExists(backup);
}

void CloseFileSetRaw(FileSet*& fs) {
  ResetResult();
  if (!IsOpen(fs)) return Fail(kErrSetNotOpen);
  FileExists(fs->dataFile);
  if (fs->keyCount > 0 && DbError != kErrDriveNotReady) FileExists(fs->indexFile);
  if (DbError == kErrDriveNotReady) return;  // the set stays open

  bool ok = true;
  auto step = [&ok] {
    if (!DbOk) ok = false;
    ResetResult();
  };
  step();  // an existence check that failed otherwise
  if (fs->unfinished) ok = false;
  OpenListRemove(fs);
  const bool sharedOnNetwork = fs->shared && NetworkActive;
  if (sharedOnNetwork) {
    DiscardSetPages(fs);
  } else {
    FlushSetPages(fs, true);
    step();
    // Every page and record on the disk before the header that says the
    // set is consistent.
    if (ok) {
      CommitSetFiles(*fs);
      step();
    }
  }
  if (fs->indexFile.handle >= 0) {
    FileClose(fs->indexFile);
    step();
  }
  if (!sharedOnNetwork) {
    std::uint8_t dirty = 1;
    if (ok) {
      FileReadAt(fs->dataFile, kDirtyByteOffset, 1, &dirty);
      if (!DbOk) dirty = 1;
      step();
    }
    if (dirty != 0) {
      WriteHeader(*fs, 0, ok ? 0 : 1);
      step();
      FileCommit(fs->dataFile);
      step();
    }
  }
  FileClose(fs->dataFile);
  step();
  if (fs->controlFile.handle >= 0) {
    FileClose(fs->controlFile);
    step();
  }
  FreeSet(fs);
  fs = nullptr;
  if (!ok) SetError(kErrCloseStep);
}

// For DATA;INDEX the names are DATA.DAT, INDEX.IX and DATA.DIA. The files must be closed by then,
// as no open set is looked up.
void EraseFileSetFiles(std::string_view name) {
  SetNameParts parts = SplitSetName(name);
  FileRec f;
  for (auto [part, ext] :
       {std::pair{parts.data, "DAT"}, {parts.index, "IX"}, {parts.data, "DIA"}}) {
    InitFileRec(f, ForceExtension(part, ext));
    Ignoring([&] { FileErase(f); });
  }
}

}  // namespace isam
