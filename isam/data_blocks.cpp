#include "isam/data_blocks.h"

#include <cstring>

#include "isam/error_model.h"
#include "isam/file_header.h"
#include "isam/index_page.h"
#include "isam/page_pool.h"
#include "isam/write_back.h"

namespace isam {

namespace {

constexpr std::uint64_t kBeyondAnyFile = 0x100000000ULL;

std::uint32_t RecordLength(const FileSet& fs) {
  return std::uint32_t(fs.desc[0].slotSize);
}

// Slot 0, records too long for a block and slots no DOS file holds are not
// kept in blocks.
bool Direct(const FileSet& fs, std::int32_t n) {
  return n <= 0 || SlotsPerBlock(fs) == 0 ||
         SlotOffset(fs, 0, n) + RecordLength(fs) > kBeyondAnyFile;
}

std::uint8_t* SlotBytes(PageBuffer* b, int index, std::uint32_t length) {
  return reinterpret_cast<std::uint8_t*>(&b->image()) + std::size_t(index) * length;
}

// Reads the block's slots from the file behind those the buffer holds
// already (they may be newer than the file). The file may end inside the
// block.
void Load(FileSet& fs, PageBuffer* b) {
  const std::uint32_t length = RecordLength(fs);
  const std::int32_t k = SlotsPerBlock(fs);
  const int held = b->held;
  const std::uint64_t at = (std::uint64_t(b->pageNo) * std::uint64_t(k) + held) * length;
  const std::uint32_t got =
      FileReadAtMost(fs.dataFile, at, std::uint32_t(k - held) * length, SlotBytes(b, held, length));
  CountBlockTransfer(false);
  if (!DbOk) return;
  b->held = std::uint16_t(held + int(got / length));
}

}  // namespace

void ReadSlot(FileSet& fs, std::int32_t n, std::uint32_t from, std::uint32_t count, void* buffer) {
  const std::uint32_t length = RecordLength(fs);
  if (Direct(fs, n)) {
    FileReadAt(fs.dataFile, SlotOffset(fs, 0, n) + from, count, buffer);
    return;
  }
  const std::int32_t k = SlotsPerBlock(fs);
  const int index = int(n % k);
  PageBuffer* b = FindBlock(&fs, n / k);
  if (!b) {
    // Only a free buffer takes the block: records read once must not push
    // out the index pages that every search needs.
    b = TakeBlock(&fs, n / k, true);
    if (!b && !DbOk) return;
  }
  if (b && index >= b->held) Load(fs, b);
  if (!DbOk) return;
  if (!b || index >= b->held) {
    // Not kept, or past the end of the file (kErrShortRead).
    FileReadAt(fs.dataFile, SlotOffset(fs, 0, n) + from, count, buffer);
    CountBlockTransfer(false);
    return;
  }
  std::memcpy(buffer, SlotBytes(b, index, length) + from, count);
}

void WriteSlot(FileSet& fs, std::int32_t n, std::uint32_t from, std::uint32_t count,
               const void* buffer) {
  const std::uint32_t length = RecordLength(fs);
  if (Direct(fs, n)) {
    FileWriteAt(fs.dataFile, SlotOffset(fs, 0, n) + from, count, buffer);
    return;
  }
  const std::int32_t k = SlotsPerBlock(fs);
  const int index = int(n % k);
  PageBuffer* b = FindBlock(&fs, n / k);
  if (!b) b = TakeBlock(&fs, n / k, false);
  if (!b) return;
  // A slot needs its old bytes unless it is written whole right behind the
  // held ones (a new record at the end of the file, or the first of a block).
  const bool whole = from == 0 && count == length;
  if (index > b->held || (index == b->held && !whole)) Load(fs, b);
  if (!DbOk) return;
  if (index > b->held || (index == b->held && !whole)) {
    // Past the end of the file with a gap before it: straight to the file,
    // after the changed blocks, so that the file grows in order.
    WriteSetBlocks(&fs);
    if (DbOk) FileWriteAt(fs.dataFile, SlotOffset(fs, 0, n) + from, count, buffer);
    CountBlockTransfer(true);
    return;
  }
  std::memcpy(SlotBytes(b, index, length) + from, buffer, count);
  const bool appended = index == b->held;
  if (appended) b->held = std::uint16_t(index + 1);
  MarkBlockDirty(b, index, index + 1);
  if (appended && index == k - 1 && PoolFull()) RetireBlock(b);
}

void ReadSlotFromFile(FileSet& fs, std::int32_t n, void* buffer) {
  FileReadAt(fs.dataFile, SlotOffset(fs, 0, n), RecordLength(fs), buffer);
  CountBlockTransfer(false);
}

void RecordLink(FileSet& fs, int i, std::int32_t n, platform::LeI32& link, bool write) {
  (void)i;
  if (write) {
    WriteSlot(fs, n, 0, sizeof link, &link);
  } else {
    ReadSlot(fs, n, 0, sizeof link, &link);
  }
}

}  // namespace isam
