// The control file N.DIA of a file set, through which stations coordinate:
//
//   offset 0                  1 byte   lock byte (value 0; only its lock matters)
//   offset 1                  2 bytes  end marker 2000 (absent: the file is stale)
//   offset 3 + s * slotSize   slotSize change bits of station s, s = 0..maxStation
//
// slotSize = (keyCount + 1) div 8 + 1. In a slot, bit i (bit i mod 8 of byte
// i div 8) says that file i changed: 0 the data file, 1..keyCount the
// indexes; bit keyCount + 1 says that anything changed at all, and only
// when it is set are the other bits looked at.
//
// Lock regions: the open lock is byte 0; the write lock is byte 0 and the
// whole station area; a station's read lock is its own slot.
#pragma once

#include <cstdint>
#include <vector>

#include "isam/file_layer.h"
#include "platform/little_endian.h"

namespace isam {

#pragma pack(push, 1)
struct ControlHead {
  std::uint8_t lockByte = 0;
  platform::LeU16 endMarker;
};
#pragma pack(pop)
static_assert(sizeof(ControlHead) == 3);

constexpr std::uint16_t kControlEndMarker = 2000;
constexpr std::uint32_t kOpenLockOffset = 0;
constexpr std::uint32_t kOpenLockLength = 1;
constexpr std::uint32_t kStationAreaOffset = sizeof(ControlHead);

// Bytes of one station's slot for a file set of keyCount indexes.
constexpr std::uint16_t ControlSlotSize(int keyCount) {
  return static_cast<std::uint16_t>((keyCount + 1) / 8 + 1);
}

// Offset of station s's slot.
constexpr std::uint32_t ControlSlotOffset(int s, std::uint16_t slotSize) {
  return kStationAreaOffset + static_cast<std::uint32_t>(s) * slotSize;
}

// The change bits of one slot.
class ChangeBits {
 public:
  // All clear, for a file set of keyCount indexes.
  explicit ChangeBits(int keyCount) : keyCount_(keyCount), bytes_(ControlSlotSize(keyCount), 0) {}

  int KeyCount() const { return keyCount_; }
  // Bit keyCount + 1: something changed.
  int AnyBit() const { return keyCount_ + 1; }

  void Set(int bit) { bytes_[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8)); }
  bool Test(int bit) const { return (bytes_[bit / 8] >> (bit % 8)) & 1u; }
  // Every bit of every byte, as a forced refresh reads it.
  void SetAll() { bytes_.assign(bytes_.size(), 0xFF); }
  bool AllSet() const {
    for (std::uint8_t b : bytes_)
      if (b != 0xFF) return false;
    return true;
  }

  // The slot's bytes as stored.
  std::uint8_t* Data() { return bytes_.data(); }
  const std::uint8_t* Data() const { return bytes_.data(); }
  std::uint16_t Size() const { return static_cast<std::uint16_t>(bytes_.size()); }

 private:
  int keyCount_;
  std::vector<std::uint8_t> bytes_;
};

// Control-file I/O. Each is a step: it leaves a failure in DbOk/DbError
// and does not reset the result.

// Reads bytes 0-2; true when the end marker is there. A file shorter than
// 3 bytes has no marker.
bool ReadControlHead(FileRec& f);
// Reads length bytes of the station area at offset; bytes past the end of
// the file read as 0 (no station has written there yet).
void ReadStationBytes(FileRec& f, std::uint32_t offset, std::uint32_t length, void* buffer);
// Cuts the file back to its lock byte; 10180 when that fails.
void CutBackControlFile(FileRec& f);

}  // namespace isam
