/*
 * Tells callers of the keyboard interrupt where the alarm table lies, by segment and offset, once
 * DefineKeyboardHook has registered the handler.
 */
#include "chime/keyboard_hook.h"

#include "chime/alarm_table.h"
#include "chime/resident_layout.h"

namespace chime {

bool KeyboardHook(kit::Registers& regs, std::uint16_t codeSegment) {
  if (regs.AH() != 0x99 || regs.AL() != 0x85) return false;
  regs.BX = codeSegment;
  regs.CX = TableOffset;
  return true;
}

void DefineKeyboardHook() {
  kit::DefineHandler(kChimeboxSignature.Name(), kKeyboardHookOffset, KeyboardHook);
}

}  // namespace chime
