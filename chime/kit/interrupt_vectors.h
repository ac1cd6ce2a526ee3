// Interrupt vectors that resident programs hook, kept per user in hook
// order. A hook names its resident copy and its handler's offset in that
// copy's code segment. Calling an interrupt walks the chain from the latest
// hook on: a program runs the handlers whose code it carries (DefineHandler)
// with the registers and the hook owner's code segment; a hook whose code it
// does not carry passes every call on, and past the last hook the BIOS
// leaves the registers as they are.
#pragma once

#include <cstdint>
#include <string_view>

#include "chime/kit/far_memory.h"

namespace chime::kit {

constexpr std::uint8_t kTimerVector = 0x08;
constexpr std::uint8_t kKeyboardVector = 0x16;

struct Registers {
  std::uint16_t AX = 0, BX = 0, CX = 0, DX = 0, SI = 0, DI = 0, DS = 0, ES = 0, Flags = 0;
  std::uint8_t AH() const { return static_cast<std::uint8_t>(AX >> 8); }
  std::uint8_t AL() const { return static_cast<std::uint8_t>(AX); }
};

// A handler: true when it answered the call, false to pass it on to the
// hook it found in place. codeSegment is its own resident copy's.
using InterruptHandler = bool (*)(Registers& regs, std::uint16_t codeSegment);

// Tells the kit the code of a handler that the resident with this
// signature hooks at handlerOffset.
void DefineHandler(std::string_view signature, std::uint16_t handlerOffset,
                   InterruptHandler handler);

// The vector as DOS returns it: the first hook's segment and offset, 0:0
// when no resident hooks it.
FarAddress GetVector(std::uint8_t vector);

// Puts a hook of this program's resident copy (made by
// InstallResidentCopy) first on vector. False without a resident copy or
// with the table full.
bool SetVector(std::uint8_t vector, std::uint16_t handlerOffset);

// Issues the interrupt through the chain.
void CallInterrupt(std::uint8_t vector, Registers& regs);

}  // namespace chime::kit
