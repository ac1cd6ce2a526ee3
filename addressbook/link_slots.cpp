#include "addressbook/link_slots.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "addressbook/record_slots.h"
#include "addressbook/state.h"
#include "common/error_log.h"
#include "common/message_line.h"
#include "platform/dos_file.h"

namespace book {

const std::string kClaimedMark = "\x91 UnUsed";
const std::string kFreeMark = "\x91 Erased";

namespace {

struct StartRepair {
  std::int32_t added = 0, marked = 0;
};

// The lock covers every byte the file can have, appended slots included.
constexpr std::uint32_t kLockOffset = 0;
constexpr std::uint32_t kLockLength = 0xFFFFFFFFu;
// A claim or free holds the lock for a few small reads and writes; another
// station waits that long, with a margin for a slow network drive.
constexpr int kLockTries = 400;
constexpr auto kLockPause = std::chrono::milliseconds(5);
// Slots read at once while a claim looks for a free one.
constexpr std::int32_t kScanChunk = 512;
constexpr int kDosWriteFault = 29;

bool LockFile(platform::DosHandle h, int& code) {
  for (int i = 0; i < kLockTries; ++i) {
    if (i > 0) std::this_thread::sleep_for(kLockPause);
    code = platform::DosLockRegion(h, kLockOffset, kLockLength);
    if (code != platform::kDosLockViolation) return code == platform::kDosOk;
  }
  return false;
}

int OpenLinkFile(const std::string& name, bool create, platform::DosHandle& h) {
  constexpr std::uint8_t kShared = platform::kDosReadWrite | platform::kDosDenyNone;
  int code = platform::DosOpen(name, kShared, h);
  if (code != platform::kDosFileNotFound || !create) return code;
  code = platform::DosCreateNew(name, 0, h);
  // Another station created it a moment ago: use that one.
  if (code == platform::kDosFileExists) code = platform::DosOpen(name, kShared, h);
  return code;
}

bool IsFree(const std::uint8_t* slot) {
  return slot[0] == kFreeMark.size() &&
         std::equal(kFreeMark.begin(), kFreeMark.end(), reinterpret_cast<const char*>(slot + 1));
}

bool HeldByRecord(std::int32_t slot) {
  const std::vector<std::uint8_t>& held = Book.LinkFile.held;
  return slot >= 0 && static_cast<std::size_t>(slot) < held.size() &&
         held[static_cast<std::size_t>(slot)] != 0;
}

// The first free slot from `from` on that no live record holds, or the
// slot count when there is none.
std::int32_t FindFree(platform::DosHandle h, std::int32_t from, std::int32_t count) {
  if (from >= count) return count;
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kScanChunk) * kSlotSize);
  for (std::int32_t n = from; n < count; n += kScanChunk) {
    const std::int32_t slots = std::min(kScanChunk, count - n);
    std::uint32_t done = 0;
    const std::uint32_t bytes = static_cast<std::uint32_t>(slots) * kSlotSize;
    if (platform::DosReadAt(h, static_cast<std::uint32_t>(n) * kSlotSize, chunk.data(), bytes,
                            done) != platform::kDosOk) {
      return count;
    }
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(done / kSlotSize); ++i) {
      if (IsFree(&chunk[static_cast<std::size_t>(i) * kSlotSize]) && !HeldByRecord(n + i)) {
        return n + i;
      }
    }
  }
  return count;
}

// The repairs that are safe beside running stations, under the file's
// lock: a file shorter than the slots the records hold is extended, and a
// slot a record holds that the file shows free is marked claimed. A claimed
// slot no record holds may be another station's store in progress (the
// claim comes before its write lock), so it is left for the rebuild.
void MarkHeldSlots(platform::DosHandle h, StartRepair& repair) {
  const std::vector<std::uint8_t>& held = Book.LinkFile.held;
  const auto wanted = static_cast<std::int32_t>(held.size());
  std::int32_t count = SlotCount(h);
  for (std::int32_t n = 0; n < count; n += kScanChunk) {
    std::vector<std::string> slots;
    if (!ReadSlots(h, n, std::min(kScanChunk, count - n), slots)) return;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const std::int32_t slot = n + static_cast<std::int32_t>(i);
      if (slots[i] == kFreeMark && HeldByRecord(slot) && WriteSlot(h, slot, kClaimedMark)) {
        ++repair.marked;
      }
    }
  }
  for (; count < wanted; ++count) {
    if (!WriteSlot(h, count, HeldByRecord(count) ? kClaimedMark : kFreeMark)) return;
    ++repair.added;
  }
}

void ShowStartRepair(const StartRepair& repair) {
  if (repair.added == 0 && repair.marked == 0) return;
  std::string text = "Link slots repaired:";
  if (repair.added != 0) text += " " + std::to_string(repair.added) + " added";
  if (repair.added != 0 && repair.marked != 0) text += ",";
  if (repair.marked != 0) text += " " + std::to_string(repair.marked) + " marked in use";
  common::ShowMessage(text, true);
}

}  // namespace

bool ReadSlots(int handle, std::int32_t first, std::int32_t n, std::vector<std::string>& slots) {
  slots.clear();
  if (first < 0 || n < 0) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n) * kSlotSize);
  std::uint32_t done = 0;
  if (platform::DosReadAt(handle, static_cast<std::uint32_t>(first) * kSlotSize, bytes.data(),
                          static_cast<std::uint32_t>(bytes.size()), done) != platform::kDosOk) {
    return false;
  }
  for (std::uint32_t at = 0; at + kSlotSize <= done; at += kSlotSize) {
    const std::size_t len = std::min<std::size_t>(bytes[at], kSlotNameLength);
    slots.emplace_back(reinterpret_cast<const char*>(&bytes[at + 1]), len);
  }
  return true;
}

bool ReadAllSlots(int handle, std::vector<std::string>& slots) {
  slots.clear();
  const std::int32_t count = SlotCount(handle);
  if (count < 0) return false;
  std::vector<std::string> part;
  for (std::int32_t n = 0; n < count; n += kScanChunk) {
    if (!ReadSlots(handle, n, std::min(kScanChunk, count - n), part)) return false;
    slots.insert(slots.end(), part.begin(), part.end());
  }
  return true;
}

std::string LinkFileName() {
  return Book.DataDir + std::string(Desc().linkFile);
}

bool IsSlotName(std::string_view name) {
  if (name.empty() || name.size() > kSlotNameLength) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

bool WithLinkFile(bool create, const std::function<void(int handle)>& work) {
  const std::string name = LinkFileName();
  LinkFileState& file = Book.LinkFile;
  int code = platform::kDosOk;
  if (file.handle < 0 || file.name != name) {
    // Opening a DOS name costs more than the whole claim; the file stays
    // open for the run.
    platform::DosHandle h = -1;
    code = OpenLinkFile(name, create, h);
    if (code == platform::kDosOk) {
      if (file.handle >= 0) platform::DosClose(file.handle);
      file = LinkFileState{};
      file.name = name;
      file.handle = h;
    }
  }
  if (code == platform::kDosOk && LockFile(file.handle, code)) {
    work(file.handle);
    platform::DosUnlockRegion(file.handle, kLockOffset, kLockLength);
    return true;
  }
  if (code == platform::kDosOk) code = platform::kDosLockViolation;
  common::ReportDosError(name, code, true);
  return false;
}

std::int32_t SlotCount(int handle) {
  std::uint32_t end = 0;
  // -1, not 0: a claim that took an unreadable file for an empty one would
  // hand out slot 0, which a record holds.
  if (platform::DosSeek(handle, 0, 2, end) != platform::kDosOk) return -1;
  return static_cast<std::int32_t>(end / kSlotSize);
}

bool ReadSlot(int handle, std::int32_t n, std::string& text) {
  if (n < 0 || n >= SlotCount(handle)) return false;
  std::uint8_t slot[kSlotSize] = {};
  std::uint32_t done = 0;
  if (platform::DosReadAt(handle, static_cast<std::uint32_t>(n) * kSlotSize, slot, kSlotSize,
                          done) != platform::kDosOk ||
      done != kSlotSize) {
    return false;
  }
  const std::size_t len = std::min<std::size_t>(slot[0], kSlotNameLength);
  text.assign(reinterpret_cast<const char*>(slot + 1), len);
  return true;
}

bool WriteSlot(int handle, std::int32_t n, std::string_view text) {
  if (n < 0 || n > SlotCount(handle)) return false;
  std::uint8_t slot[kSlotSize] = {};
  const std::size_t len = std::min<std::size_t>(text.size(), kSlotNameLength);
  slot[0] = static_cast<std::uint8_t>(len);
  std::copy_n(text.begin(), len, slot + 1);
  std::uint32_t done = 0;
  return platform::DosWriteAt(handle, static_cast<std::uint32_t>(n) * kSlotSize, slot, kSlotSize,
                              done) == platform::kDosOk &&
         done == kSlotSize;
}

namespace {

// Writes text as n slots from first on in one write; first may be the slot
// count (an append).
bool WriteSlotRun(platform::DosHandle h, std::int32_t first, std::int32_t n,
                  std::string_view text) {
  if (n == 1) return WriteSlot(h, first, text);
  if (first < 0 || n < 0 || first > SlotCount(h)) return false;
  std::uint8_t slot[kSlotSize] = {};
  const std::size_t len = std::min<std::size_t>(text.size(), kSlotNameLength);
  slot[0] = static_cast<std::uint8_t>(len);
  std::copy_n(text.begin(), len, slot + 1);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n) * kSlotSize);
  for (std::int32_t i = 0; i < n; ++i) std::copy_n(slot, kSlotSize, &bytes[i * kSlotSize]);
  std::uint32_t done = 0;
  return platform::DosWriteAt(h, static_cast<std::uint32_t>(first) * kSlotSize, bytes.data(),
                              static_cast<std::uint32_t>(bytes.size()), done) == platform::kDosOk &&
         done == bytes.size();
}

void CountHeld(std::int32_t slot) {
  std::vector<std::uint8_t>& held = Book.LinkFile.held;
  if (static_cast<std::size_t>(slot) >= held.size()) held.resize(slot + 1, 0);
  if (held[slot] < UINT8_MAX) ++held[slot];
}

}  // namespace

std::vector<std::int32_t> ClaimLinkSlots(std::int32_t n) {
  // The run's first claim learns the slots the records hold: one pass over
  // the records, outside the slot file's lock (a record stored meanwhile
  // has its slot claimed in the file already).
  const bool check = !Book.LinkFile.checked && Book.AddressSet != nullptr;
  std::vector<std::uint8_t> held;
  if (check) {
    bool read = false;
    held = HeldCounts(LiveRecordSlots(Book.AddressSet, read));
    if (!read) held.clear();
  }
  std::vector<std::int32_t> claimed;
  StartRepair repair;
  const bool opened = WithLinkFile(true, [&](int h) {
    if (check) {
      Book.LinkFile.held = std::move(held);
      MarkHeldSlots(h, repair);
      Book.LinkFile.checked = true;
    }
    const std::int32_t count = SlotCount(h);
    if (count < 0) return;
    std::int32_t& scanFrom = Book.LinkFile.scanFrom;
    // Free slots behind the end first, each written alone (they are few:
    // records deleted), then the rest appended in one write.
    std::int32_t from = std::min(scanFrom, count);
    while (static_cast<std::int32_t>(claimed.size()) < n) {
      const std::int32_t slot = FindFree(h, from, count);
      if (slot >= count) break;
      if (!WriteSlot(h, slot, kClaimedMark)) return;
      claimed.push_back(slot);
      CountHeld(slot);
      from = scanFrom = slot + 1;
    }
    const std::int32_t rest = n - static_cast<std::int32_t>(claimed.size());
    if (rest > 0) {
      if (!WriteSlotRun(h, count, rest, kClaimedMark)) return;
      for (std::int32_t slot = count; slot < count + rest; ++slot) {
        claimed.push_back(slot);
        CountHeld(slot);
      }
      scanFrom = count + rest;
    }
  });
  ShowStartRepair(repair);
  // Reported once the lock is given back, so that no station waits on the
  // key.
  if (opened && static_cast<std::int32_t>(claimed.size()) < n) {
    int code = kDosWriteFault;
    common::ReportDosError(LinkFileName(), code, true);
  }
  return claimed;
}

std::int32_t ClaimLinkSlot() {
  const std::vector<std::int32_t> claimed = ClaimLinkSlots(1);
  return claimed.empty() ? -1 : claimed.front();
}

void FreeLinkSlots(const std::vector<std::int32_t>& slots) {
  if (slots.empty()) return;
  WithLinkFile(false, [&](int h) {
    const std::int32_t count = SlotCount(h);
    for (const std::int32_t slot : slots) {
      if (slot < 0 || slot >= count) continue;
      std::vector<std::uint8_t>& held = Book.LinkFile.held;
      if (static_cast<std::size_t>(slot) < held.size() && held[slot] > 0) --held[slot];
      // Another record still holds it (a slot given twice before a repair).
      if (HeldByRecord(slot) || !WriteSlot(h, slot, kFreeMark)) continue;
      Book.LinkFile.scanFrom = std::min(Book.LinkFile.scanFrom, slot);
    }
  });
}

void FreeLinkSlot(std::int32_t slot) {
  FreeLinkSlots({slot});
}

}  // namespace book
