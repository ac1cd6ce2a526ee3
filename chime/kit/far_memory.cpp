/*
 * Translates DOS-style segment and offset pairs into host pointers through a small table of mapped
 * images, which MapSegment fills and the load and store functions consult by way of FarPointer.
 */
#include "chime/kit/far_memory.h"

namespace chime::kit {

namespace {

struct KnownSegment {
  std::uint16_t segment;
  std::uint8_t* image;
};
constexpr int kMaxKnown = 16;
KnownSegment known[kMaxKnown];

}  // namespace

// A null image unmaps the segment, because an entry without an image counts as free.
void detail::MapSegment(std::uint16_t segment, std::uint8_t* image) {
  KnownSegment* freeEntry = nullptr;
  for (auto& k : known) {
    if (k.image && k.segment == segment) {
      k.image = image;
      return;
    }
    if (!k.image && !freeEntry) freeEntry = &k;
  }
  if (image && freeEntry) *freeEntry = {segment, image};
}

std::uint8_t* FarPointer(std::uint16_t segment, std::uint16_t offset, std::size_t length) {
  // The length is tested first so that the subtraction can not wrap; a word starting at the
  // image's last byte is refused.
  if (length > kSegmentImageSize || offset > kSegmentImageSize - length) return nullptr;
  for (auto& k : known) {
    if (k.image && k.segment == segment) return k.image + offset;
  }
  return nullptr;
}

bool FarStoreWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  std::uint8_t* p = FarPointer(segment, offset, 2);
  if (!p) return false;
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  return true;
}

std::uint16_t FarLoadWord(std::uint16_t segment, std::uint16_t offset) {
  const std::uint8_t* p = FarPointer(segment, offset, 2);
  return p ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0;
}

}  // namespace chime::kit
