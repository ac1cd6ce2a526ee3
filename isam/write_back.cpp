#include "isam/write_back.h"

#include <algorithm>
#include <vector>

#include "isam/error_model.h"
#include "isam/file_header.h"
#include "isam/index_page.h"
#include "isam/page_buffers.h"
#include "platform/dos_file.h"

namespace isam {

void WritePage(PageBuffer* b) {
  MarkClean(b);
  FileSet& fs = *b->owner;
  WritePendingRows(fs);
  const int keyLength = fs.desc[b->keyNo].keyLength;
  const int count = b->image().count > kPageEntries ? kPageEntries : int(b->image().count);
  FileWriteAt(fs.indexFile, SlotOffset(fs, b->keyNo, b->pageNo),
              std::uint32_t(CompactBytes(count, keyLength)), b->image().Disk());
  if (DbOk) {
    CountPageTransfer(true);
  } else {
    fs.unfinished = true;  // the page's change is lost with its dirty mark
  }
}

void WriteSetBlocks(FileSet* fs) {
  if (!fs->changedBlocks) return;
  // Neighbouring blocks go out in one call: a run of whole slots is the
  // same bytes, whatever the pieces.
  static std::vector<platform::DosPiece> run;
  run.clear();
  std::uint64_t runStart = 0;
  std::uint32_t runBytes = 0;
  bool failed = false;
  auto put = [&] {
    if (runBytes == 0) return;
    const bool before = DbOk;
    FileWriteAtGathered(fs->dataFile, runStart, run.data(), int(run.size()));
    CountBlockTransfer(true);
    if (before && !DbOk) failed = true;
    run.clear();
    runBytes = 0;
  };
  const std::uint32_t length = std::uint32_t(fs->desc[0].slotSize);
  const std::int32_t perBlock = SlotsPerBlock(*fs);
  for (PageBuffer* b : ChangedBuffers(fs, 0)) {
    // The slots held but not changed are as on disk: written along, they
    // let neighbouring blocks go out in one call. Slot 0 is the header,
    // which only its own writes touch.
    const int from = b->pageNo == 0 ? 1 : 0;
    const int lo = std::min<int>(b->dirtyLo, from), hi = std::max<int>(b->dirtyHi, b->held);
    const std::uint64_t at = (std::uint64_t(b->pageNo) * std::uint64_t(perBlock) + lo) * length;
    const std::uint32_t bytes = std::uint32_t(hi - lo) * length;
    if (runBytes > 0 && (runStart + runBytes != at || runBytes + bytes > kGatheredBytes)) put();
    if (runBytes == 0) runStart = at;
    run.push_back(
        {reinterpret_cast<const std::uint8_t*>(&b->image()) + std::size_t(lo) * length, bytes});
    runBytes += bytes;
    MarkClean(b);
  }
  put();
  if (failed) fs->unfinished = true;  // the blocks' changes are lost with their dirty marks
}

void FlushSetPages(FileSet* fs, bool release) {
  WriteSetBlocks(fs);
  if (fs->keyCount > 0) WritePendingRows(*fs);
  for (PageBuffer* b : ChangedBuffers(fs, -1)) WritePage(b);
  if (release) {
    while (PageBuffer* b = fs->buffers) ReleaseBuffer(b);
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

void RetireBlock(PageBuffer* b) {
  constexpr int kRetiredAtOnce = 16;
  FileSet* fs = b->owner;
  std::vector<PageBuffer*> filled;
  for (PageBuffer* c : ChangedBuffers(fs, 0)) {
    if (c->held == b->held) filled.push_back(c);
  }
  if (int(filled.size()) < kRetiredAtOnce) return;
  WriteSetBlocks(fs);
  if (!DbOk) return;
  for (PageBuffer* c : filled) ReleaseBuffer(c);
}

bool WriteVictim(PageBuffer* b) {
  if (b->keyNo == 0) {
    WriteSetBlocks(b->owner);
  } else {
    WritePage(b);
  }
  return DbOk;
}

}  // namespace isam
