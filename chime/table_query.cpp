/*
 * Asks the keyboard interrupt for the alarm table's far address and turns such an address into a
 * pointer.
 */
#include "chime/table_query.h"

#include "chime/keyboard_hook.h"
#include "chime/kit/far_memory.h"
#include "chime/kit/interrupt_vectors.h"

namespace chime {

bool TableQuery(std::uint16_t& segment, std::uint16_t& offset) {
  DefineKeyboardHook();
  kit::Registers regs;
  regs.AX = 0x9985;
  kit::CallInterrupt(kit::kKeyboardVector, regs);
  segment = regs.BX;
  offset = regs.CX;
  // One zero half is still an address; 0:0 alone means no answer.
  return segment != 0 || offset != 0;
}

AlarmTable* TableAt(std::uint16_t segment, std::uint16_t offset) {
  return reinterpret_cast<AlarmTable*>(kit::FarPointer(segment, offset, sizeof(AlarmTable)));
}

}  // namespace chime
