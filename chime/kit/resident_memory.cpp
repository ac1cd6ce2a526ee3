/*
 * Remembers, for this process, which signature and segment it became resident with, so that
 * hooking and interrupt calls can ask without opening the registry. The answers hold from a
 * successful MakeResidentMemory until ReleaseOwnMemory.
 */
#include "chime/kit/resident_memory.h"

#include "chime/kit/resident_copy.h"

namespace chime::kit {

namespace {
bool resident = false;
SignatureRecord own;
std::uint16_t ownSegment = 0;
}  // namespace

ResidentMemory MakeResidentMemory(const SignatureRecord& record, std::uint16_t& codeSegment,
                                  std::uint8_t*& image) {
  switch (detail::CreateResidentCopy(record, codeSegment, image)) {
    case detail::Install::kInstalled:
      resident = true;
      own = record;
      ownSegment = codeSegment;
      return ResidentMemory::kMade;
    case detail::Install::kPresent:
      return ResidentMemory::kPresent;
    case detail::Install::kFailed:
      break;
  }
  return ResidentMemory::kFailed;
}

const SignatureRecord* detail::OwnSignature() {
  return resident ? &own : nullptr;
}

bool detail::IsOwnSegment(std::uint16_t segment) {
  // ownSegment is 0 without resident memory, so the flag keeps segment 0 from counting as our own.
  return resident && segment == ownSegment;
}

void detail::ReleaseOwnMemory() {
  if (!resident) return;
  ReleaseResidentCopy();
  resident = false;
  ownSegment = 0;
}

}  // namespace chime::kit
