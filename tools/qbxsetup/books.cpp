/*
 * Picks one of two book descriptions by a flag; the caller does not own the result.
 */
#include "tools/qbxsetup/books.h"

#include "firmbook/firmbook_book.h"
#include "homebook/homebook_book.h"

namespace qbxsetup {

const book::BookDescription* BookDescriptionFor(bool home) {
  return home ? &homebook::HomeBook() : &firmbook::FirmBook();
}

}  // namespace qbxsetup
