// Which fields of FIRMBOOK's and HOMEBOOK's records fill which vCard
// properties (addressbook/vcard.h writes the card).
#pragma once

#include "addressbook/vcard.h"

namespace qbxsetup {

// HOMEBOOK's fields (home) or FIRMBOOK's.
const book::CardFields& CardFieldsFor(bool home);

}  // namespace qbxsetup
