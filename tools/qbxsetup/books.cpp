/*
 * Maps the home flag to one book description; QBX_HAS_HOMEBOOK decides at compile time whether
 * HOMEBOOK's can be returned.
 */
#include "tools/qbxsetup/books.h"

#include "firmbook/firmbook_book.h"
#if QBX_HAS_HOMEBOOK
#include "homebook/homebook_book.h"
#endif

namespace qbxsetup {

const book::BookDescription* BookDescriptionFor(bool home) {
  if (!home) return &firmbook::FirmBook();
#if QBX_HAS_HOMEBOOK
  return &homebook::HomeBook();
#else
  return nullptr;
#endif
}

}  // namespace qbxsetup
