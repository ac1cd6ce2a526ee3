// The link-slot file (CLINKREC.DAT, PLINKREC.DAT): 9-byte slots, each a
// length-prefixed text of up to 8 characters, numbered from 0. A slot holds
// the claimed mark (a record without a notes file yet), the free mark, or
// the name of the record's notes file. Claim, free and naming hold a region
// lock on the file for their read-modify-write, so two stations never take
// the same slot.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace book {

constexpr int kSlotSize = 9;
extern const std::string kClaimedMark;  // 91h " UnUsed"
extern const std::string kFreeMark;     // 91h " Erased"

// The link-slot file's full name.
std::string LinkFileName();

// Claims a slot for a new record: the first free one, else a new one at the
// end (the file is created when it does not exist). -1 when the file cannot
// be used (its DOS error is reported).
std::int32_t ClaimLinkSlot();

// Marks slot free; a slot outside the file is left alone.
void FreeLinkSlot(std::int32_t slot);

// A slot name that may name a notes file: 1 to 8 characters A-Z and 0-9.
bool IsSlotName(std::string_view name);

// Runs work on the open, region-locked file (its handle); false when the
// file cannot be opened (reported) or locked.
bool WithLinkFile(bool create, const std::function<void(int handle)>& work);

// Reads and writes slot n of the open file: false past the end or on a
// failure.
bool ReadSlot(int handle, std::int32_t n, std::string& text);
bool WriteSlot(int handle, std::int32_t n, std::string_view text);

}  // namespace book
