#include "isam/index_page.h"

namespace isam {

bool ExpandPage(const std::uint8_t* disk, int keyLength, PageImage& image) {
  std::memcpy(static_cast<void*>(&image), disk, kPageHeaderBytes);
  const int n = image.count;
  if (n > kPageEntries) return false;
  const int width = DiskEntryBytes(keyLength);
  const std::uint8_t* p = disk + kPageHeaderBytes;
  for (int i = 0; i < n; ++i, p += width) {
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
  for (int i = 0; i < n; ++i, p += width) std::memcpy(p, &image.entry[i], width);
}

}  // namespace isam
