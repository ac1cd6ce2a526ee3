/*
 * Runs interrupt calls through a chain of hooks kept in the shared registry, while the handler
 * code sits in a table of this process. DefineHandler fills that table; SetVector adds a hook and
 * needs this program's resident memory made first. CallInterrupt joins the two by signature and
 * offset.
 */
#include "chime/kit/interrupt_vectors.h"

#include "chime/kit/resident_copy.h"
#include "chime/kit/resident_memory.h"
#include "chime/kit/resident_registry.h"

namespace chime::kit {

namespace {

struct Definition {
  SignatureRecord signature;
  std::uint16_t offset;
  InterruptHandler handler;
};
constexpr int kMaxDefinitions = 8;
Definition definitions[kMaxDefinitions];
int definitionCount = 0;

InterruptHandler HandlerFor(const SignatureRecord& signature, std::uint16_t offset) {
  for (int i = 0; i < definitionCount; ++i) {
    if (definitions[i].signature.SameSignature(signature) && definitions[i].offset == offset) {
      return definitions[i].handler;
    }
  }
  return nullptr;
}

}  // namespace

void DefineHandler(std::string_view signature, std::uint16_t handlerOffset,
                   InterruptHandler handler) {
  SignatureRecord record(signature, 0);
  for (int i = 0; i < definitionCount; ++i) {
    // Defining the same pair again replaces its handler, so a repeated definition takes no second
    // slot.
    if (definitions[i].signature.SameSignature(record) && definitions[i].offset == handlerOffset) {
      definitions[i].handler = handler;
      return;
    }
  }
  if (definitionCount < kMaxDefinitions) {
    definitions[definitionCount++] = {record, handlerOffset, handler};
  }
}

FarAddress GetVector(std::uint8_t vector) {
  auto chain = detail::Chain(vector);
  if (chain.empty()) return {};
  return {chain.front().resident.segment, chain.front().handler};
}

bool SetVector(std::uint8_t vector, std::uint16_t handlerOffset) {
  const SignatureRecord* own = detail::OwnSignature();
  return own && detail::AddHook(*own, vector, handlerOffset);
}

void CallInterrupt(std::uint8_t vector, Registers& regs) {
  // The chain is a snapshot and the registry lock is released by now, so a handler can hook or
  // issue interrupts itself without waiting on that lock.
  for (const detail::HookInfo& hook : detail::Chain(vector)) {
    InterruptHandler handler = HandlerFor(hook.resident.signature, hook.handler);
    if (!handler) continue;
    // The handler's memory must be mapped here before it runs; a copy that
    // cannot be verified is passed over.
    ResidentCopy copy;
    // Own memory was mapped when it was made. For another copy FindResidentCopy does the mapping,
    // and comparing segments drops a copy that was replaced after the chain was read.
    if (!detail::IsOwnSegment(hook.resident.segment) &&
        (FindResidentCopy(hook.resident.signature, copy) == 0 ||
         copy.CodeSegment != hook.resident.segment)) {
      continue;
    }
    if (handler(regs, hook.resident.segment)) return;
  }
}

}  // namespace chime::kit
