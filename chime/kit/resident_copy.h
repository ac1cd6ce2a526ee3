// Finding the resident copy of a program: its resident memory is a shared
// object of this user named after its signature, holding the signature
// record, the resident's process and its code segment image. A copy counts
// only when the object is this user's with mode 0600, carries the
// signature, and its process is alive and registered as that resident; a
// segment left by a copy that ended counts as none.
#pragma once

#include <cstdint>

#include "chime/kit/signature_record.h"

namespace chime::kit {

struct ResidentCopy {
  std::uint16_t Version = 0;
  std::uint16_t CodeSegment = 0;
  std::uint16_t DataSegment = 0;
};

// The version of the resident copy with the record's signature (0 when
// there is none) and its segments, which far addresses may then use.
std::uint16_t FindResidentCopy(const SignatureRecord& record, ResidentCopy& copy);

namespace detail {
// Install side: creates this process's resident memory for the record and
// registers it; the image is zero-filled. kPresent when a live copy exists.
enum class Install { kInstalled, kPresent, kFailed };
Install CreateResidentCopy(const SignatureRecord& record, std::uint16_t& segment,
                           std::uint8_t*& image);
// Wipes the signature, unregisters every hook and releases the memory.
void ReleaseResidentCopy();
}  // namespace detail

}  // namespace chime::kit
