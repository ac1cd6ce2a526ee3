// The colour scheme qbxsetup writes into a new settings file unless asked
// for the monochrome one: white and yellow on blue, grey menus, cyan lists.
#pragma once

#include "common/colour_scheme.h"

namespace qbxsetup {

const common::ColourTableBytes& BlueScheme();

}  // namespace qbxsetup
