/*
 * Gives a page image the entry width that entry addressing rests on, and bounds-checks a page read
 * from disk before its entries are used.
 */
#include "isam/index_page.h"

namespace isam {

void ClearPage(PageImage& image, int keyLength) {
  image.width = static_cast<std::uint8_t>(DiskEntryBytes(keyLength));
  image.count = 0;
  image.leftmost = 0;
}

bool TakeDiskForm(PageImage& image, int keyLength) {
  image.width = static_cast<std::uint8_t>(DiskEntryBytes(keyLength));
  const int n = image.count;
  // Must precede the loop, which would otherwise run past the image.
  if (n > kPageEntries) return false;
  for (int i = 1; i <= n; ++i) {
    if (image.EntryBytes(i)[8] > keyLength) return false;
  }
  return true;
}

}  // namespace isam
