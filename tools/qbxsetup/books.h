// The address books qbxsetup can fill: FIRMBOOK's description, and
// HOMEBOOK's when this build has it.
#pragma once

#include "firmbook/book/description.h"

namespace qbxsetup {

// The description of HOMEBOOK (home) or FIRMBOOK; nullptr when HOMEBOOK is
// not part of this build.
const book::BookDescription* BookDescriptionFor(bool home);

}  // namespace qbxsetup
