#include "isam/index_page.h"

namespace isam {

void ClearPage(PageImage& image, int keyLength) {
  image.width = static_cast<std::uint8_t>(DiskEntryBytes(keyLength));
  image.count = 0;
  image.leftmost = 0;
}

bool ExpandPage(const std::uint8_t* disk, int keyLength, PageImage& image) {
  std::memcpy(image.Disk(), disk, kPageHeaderBytes);
  const int n = image.count > kPageEntries ? 0 : int(image.count);
  std::memcpy(image.entries, disk + kPageHeaderBytes, std::size_t(n) * DiskEntryBytes(keyLength));
  return TakeDiskForm(image, keyLength);
}

bool TakeDiskForm(PageImage& image, int keyLength) {
  image.width = static_cast<std::uint8_t>(DiskEntryBytes(keyLength));
  const int n = image.count;
  if (n > kPageEntries) return false;
  for (int i = 1; i <= n; ++i) {
    if (image.EntryBytes(i)[8] > keyLength) return false;
  }
  return true;
}

void CompactPage(const PageImage& image, int keyLength, std::uint8_t* disk) {
  const int n = image.count > kPageEntries ? kPageEntries : int(image.count);
  std::memcpy(disk, image.Disk(), std::size_t(CompactBytes(n, keyLength)));
}

}  // namespace isam
