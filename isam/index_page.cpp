#include "isam/index_page.h"

namespace isam {

namespace {

// Entries 0..FixedCopies-1 of a page of n entries of width bytes can be
// moved as whole 59-byte slots: the bytes such a copy takes beyond the
// entry lie inside the page's used part, on entries that are copied after
// it. A copy of constant size is a few moves instead of a library call.
int FixedCopies(int n, int width) {
  const int room = n * width - int(sizeof(PageEntry));  // i * width <= room
  return room < 0 ? 0 : room / width + 1;
}

}  // namespace

bool ExpandPage(const std::uint8_t* disk, int keyLength, PageImage& image) {
  std::memcpy(static_cast<void*>(&image), disk, kPageHeaderBytes);
  const int n = image.count;
  if (n > kPageEntries) return false;
  const int width = DiskEntryBytes(keyLength);
  const std::uint8_t* p = disk + kPageHeaderBytes;
  if (width == int(sizeof(PageEntry))) {
    for (int i = 0; i < n; ++i) {
      if (p[i * width + 8] > keyLength) return false;
    }
    std::memcpy(static_cast<void*>(&image.entry[0]), p, std::size_t(n) * width);
    return true;
  }
  const int fixed = FixedCopies(n, width);
  int i = 0;
  for (; i < fixed; ++i, p += width) {
    if (p[8] > keyLength) return false;
    std::memcpy(static_cast<void*>(&image.entry[i]), p, sizeof(PageEntry));
  }
  for (; i < n; ++i, p += width) {
    if (p[8] > keyLength) return false;
    std::memcpy(static_cast<void*>(&image.entry[i]), p, width);
  }
  return true;
}

void CompactPage(const PageImage& image, int keyLength, std::uint8_t* disk) {
  std::memcpy(disk, &image, kPageHeaderBytes);
  const int width = DiskEntryBytes(keyLength);
  std::uint8_t* p = disk + kPageHeaderBytes;
  const int n = image.count > kPageEntries ? kPageEntries : int(image.count);
  if (width == int(sizeof(PageEntry))) {
    std::memcpy(p, &image.entry[0], std::size_t(n) * width);
    return;
  }
  // Each whole-slot copy spills into the next entry's place, which the next
  // copy then overwrites.
  const int fixed = FixedCopies(n, width);
  int i = 0;
  for (; i < fixed; ++i, p += width) std::memcpy(p, &image.entry[i], sizeof(PageEntry));
  for (; i < n; ++i, p += width) std::memcpy(p, &image.entry[i], width);
}

}  // namespace isam
