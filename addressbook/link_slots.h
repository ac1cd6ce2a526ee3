// The link-slot file (CLINKREC.DAT, PLINKREC.DAT): 9-byte slots, each a
// length-prefixed text of up to 8 characters, numbered from 0. A slot holds
// the claimed mark (a record without a notes file yet), the free mark, or
// the name of the record's notes file. Claim, free and naming hold a region
// lock on the file for their read-modify-write, so two stations never take
// the same slot.
//
// A claim does not read the file from the start each time: the station
// remembers the first slot it has not seen taken (Book.LinkFile) and scans
// from there, under the lock, so the hint only decides where the search
// starts, never that two stations get one slot. Slots this station frees
// move the hint back; slots another station frees behind it are taken by
// that station's next claims, and by every station after its next start.
// The file stays open from its first use to the end of the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace book {

constexpr int kSlotSize = 9;
constexpr int kSlotNameLength = 8;
extern const std::string kClaimedMark;  // 91h " UnUsed"
extern const std::string kFreeMark;     // 91h " Erased"

// The link-slot file's full name.
std::string LinkFileName();

// Claims a slot for a new record: the first free one from the station's
// hint on that no live record holds, else a new one at the end (the file is
// created when it does not exist, never after another failure). -1 when the
// file cannot be used (its DOS error is reported). The run's first claim
// reads the slots of the open AddressSet's records and repairs what is safe
// beside other stations: a short file is extended, a slot a record holds
// but the file shows free is marked claimed; what was repaired is shown on
// the message line.
std::int32_t ClaimLinkSlot();
// Claims n slots as ClaimLinkSlot does, under one lock of the file: the
// free ones from the hint on, then the rest appended in one write. Fewer
// than n (the file's DOS error reported) when a write fails; the slots
// claimed by then stay claimed and are given.
std::vector<std::int32_t> ClaimLinkSlots(std::int32_t n);

// Marks slot free unless another live record still holds it; a slot
// outside the file is left alone.
void FreeLinkSlot(std::int32_t slot);
// The same for every slot of slots, under one lock of the file.
void FreeLinkSlots(const std::vector<std::int32_t>& slots);

// A slot name that may name a notes file: 1 to 8 characters A-Z and 0-9.
bool IsSlotName(std::string_view name);

// Runs work on the open, region-locked file (its handle); false when the
// file cannot be opened or locked (reported with a key wait). With create
// a missing file is created empty first.
bool WithLinkFile(bool create, const std::function<void(int handle)>& work);

// The number of whole slots in the open file; -1 when its length cannot be
// read.
std::int32_t SlotCount(int handle);

// Reads slot n of the open file: false when n is not a slot of the file or
// the read fails. WriteSlot writes text (cut to 8 characters, the rest of
// the slot zero) as slot n; n may be the slot count, which appends a slot;
// false beyond that or on a failure.
bool ReadSlot(int handle, std::int32_t n, std::string& text);
// Reads up to n slots from slot first on (fewer at the file's end) in one
// read; false when the read fails.
bool ReadSlots(int handle, std::int32_t first, std::int32_t n, std::vector<std::string>& slots);
// Every slot of the open file as its text; false when it cannot be read.
bool ReadAllSlots(int handle, std::vector<std::string>& slots);
bool WriteSlot(int handle, std::int32_t n, std::string_view text);

}  // namespace book
