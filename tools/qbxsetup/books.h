// The address books qbxsetup can fill: FIRMBOOK's and HOMEBOOK's
// descriptions.
#pragma once

#include "addressbook/description.h"

namespace qbxsetup {

// The description of HOMEBOOK (home) or FIRMBOOK.
const book::BookDescription* BookDescriptionFor(bool home);

}  // namespace qbxsetup
