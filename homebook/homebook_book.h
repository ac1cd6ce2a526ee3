// HOMEBOOK, the private address book, as a description of the address-book
// library: PNAMES30 in first-name order, 13 fields without codes, the
// seven-item menu without Notes and Codes, the two-field configuration
// file, its phone book entries marked P, and its help topics.
#pragma once

#include "addressbook/description.h"

namespace homebook {

const book::BookDescription& HomeBook();

}  // namespace homebook
