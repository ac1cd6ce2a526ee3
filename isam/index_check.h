// Integrity checks of an open file set, reported in plain words. They read
// through the page pool (so pages changed in memory count as they stand)
// and leave DbOk/DbError as they found them.
#pragma once

#include <string>
#include <vector>

#include "isam/file_set.h"

namespace isam {

// Walks index keyNo: key order within and across pages, 31..62 entries in
// every page but the root (1..62), equal leaf depth, the entry count, record
// numbers that lead to records in use, the free chain, and every page either
// in the tree or free. Empty when the index is sound.
std::vector<std::string> CheckIndex(FileSet* fs, int keyNo);

// The data file's free chain: links inside the file, no loop, and as long as
// the header says.
std::vector<std::string> CheckDataFile(FileSet* fs);

}  // namespace isam
