// Kit-internal: the per-user registry of resident copies and of the hooks
// they put on interrupt vectors (the "vector table", one shared object per
// user). Every change and every look-up holds its lock, so two programs
// installing at once cannot both become resident, and a look-up never sees
// half an entry. Entries of processes that ended are dropped at the next
// change.
//
// A chain is the vector's hooks, latest first, as interrupt handlers were
// chained on DOS: the first hook is called first and passes on to the one
// it found in place.
#pragma once

#include <cstdint>
#include <vector>

#include "chime/kit/signature_record.h"
#include "chime/kit/user_objects.h"

namespace chime::kit::detail {

struct ResidentInfo {
  SignatureRecord signature;
  std::uint16_t segment = 0;
  ProcessIdentity owner;
};

struct HookInfo {
  ResidentInfo resident;
  std::uint16_t handler = 0;  // the handler's offset in the resident's code segment
};

enum class Claim { kClaimed, kPresent, kFailed };

// Enters this process as the resident copy for signature, giving it a
// segment number; kPresent when a live copy is registered already.
Claim RegisterResident(const SignatureRecord& signature, std::uint16_t& segment);
// The live registered copy for signature.
bool LookUpResident(const SignatureRecord& signature, ResidentInfo& info);
// Removes this process's resident entry and all its hooks.
void UnregisterResident(const SignatureRecord& signature);

// Puts a hook of this process's resident copy first on vector.
bool AddHook(const SignatureRecord& signature, std::uint8_t vector, std::uint16_t handler);
// The live hooks on vector, first first.
std::vector<HookInfo> Chain(std::uint8_t vector);
// True when every hook of the resident copy is first in its chain.
bool HooksFirst(const SignatureRecord& signature);

}  // namespace chime::kit::detail
