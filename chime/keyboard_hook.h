// CHIMEBOX's hook on the keyboard interrupt. It answers TableQuery and
// passes every other call on untouched. Every program that issues the
// keyboard interrupt through the chain carries its code (it runs against
// the resident copy's own code segment).
#pragma once

#include <cstdint>

#include "chime/kit/interrupt_vectors.h"

namespace chime {

// AH 99h, AL 85h: BX = codeSegment, CX = TableOffset, true; otherwise false
// with nothing changed.
bool KeyboardHook(kit::Registers& regs, std::uint16_t codeSegment);

// Tells the kit the hook's code.
void DefineKeyboardHook();

}  // namespace chime
