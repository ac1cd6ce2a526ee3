// The list of open file sets, in opening order. A FileSet is open exactly
// while it is in this list.
#pragma once

#include "isam/file_set.h"

namespace isam {

// One node; nodes count against free memory (8 bytes each, as on DOS).
struct OpenNode {
  OpenNode* next = nullptr;
  FileSet* set = nullptr;
};

// The first node, nullptr when no set is open. Walkers that close sets take
// a node's successor before closing its set.
OpenNode* OpenListHead();
// Appends fs at the tail; false when there is no memory for the node.
bool OpenListAppend(FileSet* fs);
// Removes fs; false when it was not in the list.
bool OpenListRemove(FileSet* fs);
bool IsOpen(const FileSet* fs);
// Forgets every node without touching the sets (engine start-up).
void OpenListClear();

}  // namespace isam
