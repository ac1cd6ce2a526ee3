// This program's own resident memory: the code segment image that makes it
// the resident copy carrying its signature. Writers into another copy's
// memory never need it; the vectors do (a hook belongs to it).
#pragma once

#include <cstdint>

#include "chime/kit/signature_record.h"

namespace chime::kit {

enum class ResidentMemory { kMade, kPresent, kFailed };

// Makes this process the resident copy carrying record: creates its
// resident memory (a zero-filled code segment image of kSegmentImageSize
// bytes) and registers it. kPresent when a live copy exists already.
ResidentMemory MakeResidentMemory(const SignatureRecord& record, std::uint16_t& codeSegment,
                                  std::uint8_t*& image);

namespace detail {
// The signature of this process's resident memory; nullptr without one.
const SignatureRecord* OwnSignature();
bool IsOwnSegment(std::uint16_t segment);
// Removes the hooks, wipes the signature and releases the memory; nothing
// without resident memory.
void ReleaseOwnMemory();
}  // namespace detail

}  // namespace chime::kit
