/*
 * Turns kPrograms into pick-list entries in table order; ProgramOf reverses that, with selection 1
 * as index 0 and the last entry as nullptr.
 */
#include "quillbox/program_menu.h"

namespace quillbox {

MenuList MakeMenuList(bool signedOn) {
  MenuList list{};
  for (int i = 0; i < kProgramCount; ++i) list[i] = kPrograms[i].text;
  list[kProgramCount] = signedOn ? kSignOffEntry : kLeaveEntry;
  return list;
}

const ProgramEntry* ProgramOf(int selection) {
  if (selection < 1 || selection > kProgramCount) return nullptr;
  return &kPrograms[selection - 1];
}

}  // namespace quillbox
