// Where CHIMEBOX keeps what other programs reach in its resident copy, and
// the signatures of CHIMEBOX and chimeset. Every copy of CHIMEBOX has them
// at the same place, so a transient copy can address the resident one.
#pragma once

#include <cstdint>

#include "chime/kit/signature_record.h"

namespace chime {

inline const kit::SignatureRecord kChimeboxSignature{"QBAC", 100};
inline const kit::SignatureRecord kChimesetSignature{"QBAU", 100};

// Offsets in CHIMEBOX's code segment.
constexpr std::uint16_t kKeyboardHookOffset = 0x0104;
constexpr std::uint16_t kRemoveRequestOffset = 0x0300;

}  // namespace chime
