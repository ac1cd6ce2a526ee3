/*
 * Keeps the open file sets in a singly linked list that owns its nodes but not the sets, and
 * charges 8 bytes of free memory per node until the node goes.
 */
#include "isam/open_list.h"

#include "platform/dos_file.h"

namespace isam {

namespace {
constexpr std::uint32_t kNodeBytes = 8;
OpenNode* head = nullptr;
}  // namespace

OpenNode* OpenListHead() {
  return head;
}

// Duplicates are not checked: a set appended twice gets two nodes, and OpenListRemove takes out
// only the first.
bool OpenListAppend(FileSet* fs) {
  if (!platform::TakeMemory(kNodeBytes)) return false;
  auto* node = new OpenNode{nullptr, fs};
  OpenNode** tail = &head;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  return true;
}

bool OpenListRemove(FileSet* fs) {
  for (OpenNode** p = &head; *p; p = &(*p)->next) {
    if ((*p)->set == fs) {
      OpenNode* node = *p;
      *p = node->next;
      delete node;
      platform::GiveMemory(kNodeBytes);
      return true;
    }
  }
  return false;
}

bool IsOpen(const FileSet* fs) {
  if (!fs) return false;
  for (OpenNode* n = head; n; n = n->next) {
    if (n->set == fs) return true;
  }
  return false;
}

void OpenListClear() {
  while (head) {
    OpenNode* n = head;
    head = n->next;
    delete n;
    platform::GiveMemory(kNodeBytes);
  }
}

}  // namespace isam
