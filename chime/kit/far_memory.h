// Far addresses into resident memory. A segment number stands for the code
// segment image of a resident copy that this process has found
// (FindResidentCopy, or an interrupt call that reached its hook); stores
// are bounded by the image, so no offset reaches outside it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace chime::kit {

// Size of every resident code segment image.
constexpr std::size_t kSegmentImageSize = 0x1000;

struct FarAddress {
  std::uint16_t Segment = 0;
  std::uint16_t Offset = 0;
};

// The bytes at segment:offset when all `length` of them lie inside a known
// segment's image; nullptr otherwise.
std::uint8_t* FarPointer(std::uint16_t segment, std::uint16_t offset, std::size_t length);

// Writes a 16-bit little-endian word at segment:offset; false (nothing
// written) outside every known image.
bool FarStoreWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);
// Reads the word there; 0 outside every known image.
std::uint16_t FarLoadWord(std::uint16_t segment, std::uint16_t offset);

namespace detail {
// Makes segment stand for image (kSegmentImageSize bytes), or forgets it
// (nullptr).
void MapSegment(std::uint16_t segment, std::uint8_t* image);
}  // namespace detail

}  // namespace chime::kit
