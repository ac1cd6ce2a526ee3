/*
 * Keeps a table of resident programs and their interrupt hooks in a shared object that several
 * processes map at once. Each operation builds a LockedRegistry, which opens, locks and checks the
 * table, and its destructor unlocks and closes it again. Writers take the lock exclusively and,
 * when adding, first purge what dead processes left; readers share the lock and skip dead entries
 * instead. Hooks refer to residents by slot, so a slot and its hooks must be cleared together.
 */
#include "chime/kit/resident_registry.h"

#include <sys/file.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/little_endian.h"

namespace chime::kit::detail {

namespace {

using platform::LeU16;
using platform::LeU32;

constexpr int kMaxResidents = 16;
constexpr int kMaxHooks = 32;
constexpr std::uint16_t kFirstSegment = 0x2000;
constexpr char kMagic[4] = {'Q', 'B', 'X', 'V'};

#pragma pack(push, 1)
// This layout is shared between processes, so it is packed and its sizes are asserted below; the
// whole image is 8 + 320 + 320 = 648 bytes.
struct ResidentEntry {
  SignatureRecord Signature;  // all zero: a free entry
  LeU16 Segment;
  LeU32 Pid;
  LeU32 StartLow;
  LeU32 StartHigh;
};
struct HookEntry {
  LeU16 Vector;
  // Counting from 1 lets a zero-filled table start out with all its hooks free.
  LeU16 Resident;  // index + 1; 0: a free entry
  LeU16 Handler;
  LeU32 Order;  // higher: hooked later
};
struct RegistryImage {
  char Magic[4];
  LeU32 NextOrder;
  ResidentEntry Residents[kMaxResidents];
  HookEntry Hooks[kMaxHooks];
};
#pragma pack(pop)
static_assert(sizeof(ResidentEntry) == 20);
static_assert(sizeof(HookEntry) == 10);
static_assert(sizeof(RegistryImage) == 8 + 20 * kMaxResidents + 10 * kMaxHooks);

// The start time goes with the process id because the system reuses ids: a later process with the
// same number is not the owner.
ProcessIdentity OwnerOf(const ResidentEntry& e) {
  return {e.Pid, (std::uint64_t{e.StartHigh} << 32) | e.StartLow};
}

bool IsFree(const ResidentEntry& e) {
  return e.Pid == 0;
}

// Holds the registry mapped and locked for one operation. Only going
// resident and hooking make it; a look-up or a resident on its way out
// finds none when it is missing, and leaves none behind.
class LockedRegistry {
 public:
  // On failure get() returns nullptr, and callers must test it before using any other method,
  // since those read image_ unchecked.
  LockedRegistry(bool exclusive, bool create) {
    std::string name = UserObjectName("vectors");
    OpenResult opened = create ? OpenOrCreateUserObject(name, sizeof(RegistryImage), object_)
                               : OpenUserObject(name, sizeof(RegistryImage), object_);
    if (opened != OpenResult::kOpened) return;
    if (flock(object_.fd, exclusive ? LOCK_EX : LOCK_SH) != 0) {
      CloseUserObject(object_);
      return;
    }
    image_ = reinterpret_cast<RegistryImage*>(object_.base);
    if (std::memcmp(image_->Magic, kMagic, 4) != 0) {
      // A new registry (zero-filled), or one that is not ours to trust:
      // start it afresh. Only a writer may do so; a reader sees none.
      if (!exclusive) {
        // The object stays open and locked here; the destructor releases both.
        image_ = nullptr;
        return;
      }
      *image_ = RegistryImage{};
      std::memcpy(image_->Magic, kMagic, 4);
    }
  }
  ~LockedRegistry() {
    if (object_.fd >= 0) flock(object_.fd, LOCK_UN);
    CloseUserObject(object_);
  }
  LockedRegistry(const LockedRegistry&) = delete;
  LockedRegistry& operator=(const LockedRegistry&) = delete;

  RegistryImage* get() { return image_; }

  // Drops residents whose process ended, and hooks without a live resident.
  void Purge() {
    // Residents go first, because the hook loop recognises orphans by their freed slot.
    for (auto& r : image_->Residents) {
      if (!IsFree(r) && !IsAlive(OwnerOf(r))) r = ResidentEntry{};
    }
    for (auto& h : image_->Hooks) {
      if (h.Resident == 0) continue;
      int i = h.Resident - 1;
      // The range test comes before the array access, as the index is read from shared memory.
      if (i >= kMaxResidents || IsFree(image_->Residents[i])) h = HookEntry{};
    }
  }

  int FindLive(const SignatureRecord& signature) {
    for (int i = 0; i < kMaxResidents; ++i) {
      const ResidentEntry& r = image_->Residents[i];
      if (!IsFree(r) && r.Signature.SameSignature(signature) && IsAlive(OwnerOf(r))) return i;
    }
    return -1;
  }

  int FindOwn(const SignatureRecord& signature) {
    int i = FindLive(signature);
    if (i < 0) return -1;
    // FindLive has already matched the start time against a running process, so comparing the id
    // is enough to tell that it is this one.
    return image_->Residents[i].Pid == ThisProcess().pid ? i : -1;
  }

  ResidentInfo Info(int i) {
    const ResidentEntry& r = image_->Residents[i];
    return {r.Signature, r.Segment, OwnerOf(r)};
  }

 private:
  MappedObject object_;
  RegistryImage* image_ = nullptr;
};

}  // namespace

Claim RegisterResident(const SignatureRecord& signature, std::uint16_t& segment) {
  // The search for a live copy and the claim happen under one exclusive lock, so two processes
  // starting together cannot both claim the same signature.
  LockedRegistry reg(true, true);
  RegistryImage* image = reg.get();
  if (!image) return Claim::kFailed;
  reg.Purge();
  if (reg.FindLive(signature) >= 0) return Claim::kPresent;
  for (int i = 0; i < kMaxResidents; ++i) {
    ResidentEntry& r = image->Residents[i];
    if (!IsFree(r)) continue;
    ProcessIdentity me = ThisProcess();
    r.Signature = signature;
    // Each slot has its own segment: slot 3 gets 0x2300. In 16-byte paragraphs 0x100 is 0x1000
    // bytes, the size of one segment image, so neighbours do not overlap.
    r.Segment = static_cast<std::uint16_t>(kFirstSegment + 0x100 * i);
    r.Pid = me.pid;
    r.StartLow = static_cast<std::uint32_t>(me.startTime);
    r.StartHigh = static_cast<std::uint32_t>(me.startTime >> 32);
    segment = r.Segment;
    return Claim::kClaimed;
  }
  return Claim::kFailed;
}

bool LookUpResident(const SignatureRecord& signature, ResidentInfo& info) {
  LockedRegistry reg(false, false);
  if (!reg.get()) return false;
  int i = reg.FindLive(signature);
  if (i < 0) return false;
  info = reg.Info(i);
  return true;
}

void UnregisterResident(const SignatureRecord& signature) {
  LockedRegistry reg(true, false);
  RegistryImage* image = reg.get();
  if (!image) return;
  int i = reg.FindOwn(signature);
  if (i < 0) return;
  // Hooks left behind would pass to whichever resident takes this slot next.
  for (auto& h : image->Hooks) {
    if (h.Resident == i + 1) h = HookEntry{};
  }
  image->Residents[i] = ResidentEntry{};
}

bool AddHook(const SignatureRecord& signature, std::uint8_t vector, std::uint16_t handler) {
  LockedRegistry reg(true, true);
  RegistryImage* image = reg.get();
  if (!image) return false;
  // Purging also frees hook entries of ended programs before a free one is looked for.
  reg.Purge();
  int i = reg.FindOwn(signature);
  if (i < 0) return false;
  for (auto& h : image->Hooks) {
    if (h.Resident != 0) continue;
    h.Vector = vector;
    h.Resident = static_cast<std::uint16_t>(i + 1);
    h.Handler = handler;
    // The counter only goes up while the table is in use: the first hook gets 1, the next 2,
    // whichever entries they land in, so hook order does not depend on position.
    h.Order = image->NextOrder + 1;
    image->NextOrder = h.Order;
    return true;
  }
  return false;
}

namespace {

// The caller holds the lock and has checked that the registry is there.
std::vector<HookInfo> ChainLocked(LockedRegistry& reg, std::uint8_t vector) {
  std::vector<std::pair<std::uint32_t, HookInfo>> found;
  RegistryImage* image = reg.get();
  for (const auto& h : image->Hooks) {
    if (h.Resident == 0 || h.Vector != vector || h.Resident > kMaxResidents) continue;
    const ResidentEntry& r = image->Residents[h.Resident - 1];
    // A reader may not purge, so a hook whose resident has died can still be in the table.
    if (IsFree(r) || !IsAlive(OwnerOf(r))) continue;
    found.push_back({h.Order, {reg.Info(h.Resident - 1), h.Handler}});
  }
  // Latest hook first: orders 3, 7 and 5 come out as 7, 5, 3.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<HookInfo> chain;
  for (auto& f : found) chain.push_back(f.second);
  return chain;
}

}  // namespace

std::vector<HookInfo> Chain(std::uint8_t vector) {
  LockedRegistry reg(false, false);
  if (!reg.get()) return {};
  return ChainLocked(reg, vector);
}

bool HooksFirst(const SignatureRecord& signature) {
  LockedRegistry reg(false, false);
  RegistryImage* image = reg.get();
  // Without a registry or an entry of our own there are no hooks that another program could have
  // covered.
  if (!image) return true;
  int i = reg.FindOwn(signature);
  if (i < 0) return true;
  for (const auto& h : image->Hooks) {
    if (h.Resident != i + 1) continue;
    // Reads the chain under the lock already held, so all vectors are judged on the same state of
    // the table. Only the front's signature counts, so a resident with two hooks on one vector
    // still passes.
    std::vector<HookInfo> chain = ChainLocked(reg, static_cast<std::uint8_t>(h.Vector.Get()));
    if (chain.empty() || !chain.front().resident.signature.SameSignature(signature)) return false;
  }
  return true;
}

}  // namespace chime::kit::detail
