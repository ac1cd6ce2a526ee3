// Creating a file that several stations may be creating at the same moment.
#pragma once

#include "isam/file_layer.h"

namespace isam {

// Creates f.name and opens it read/write unless it exists already; true
// when this call created it. A file that exists is no failure (false, and f
// stays closed). Errors as for FileCreate.
bool FileCreateNew(FileRec& f);

}  // namespace isam
