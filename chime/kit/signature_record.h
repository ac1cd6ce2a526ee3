// A resident program's identification: four characters and a version. A
// later copy of the program finds the resident one by it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/little_endian.h"

namespace chime::kit {

#pragma pack(push, 1)
struct SignatureRecord {
  char Signature[4] = {};
  platform::LeU16 Version;

  SignatureRecord() = default;
  SignatureRecord(std::string_view sig, std::uint16_t version) : Version(version) {
    std::memcpy(Signature, sig.data(), sig.size() < 4 ? sig.size() : 4);
  }
  std::string_view Name() const { return std::string_view(Signature, 4); }
  bool SameSignature(const SignatureRecord& other) const {
    return std::memcmp(Signature, other.Signature, 4) == 0;
  }
};
#pragma pack(pop)
static_assert(sizeof(SignatureRecord) == 6);

}  // namespace chime::kit
