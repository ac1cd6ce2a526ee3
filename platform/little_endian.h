// Little-endian integers of fixed width for packed on-disk records: byte
// arrays, so records built from them have no padding and no host byte order.
#pragma once

#include <cstdint>
#include <type_traits>

namespace platform {

template <typename T>
class LittleEndian {
  static_assert(std::is_integral_v<T>);
  using U = std::make_unsigned_t<T>;
  std::uint8_t b_[sizeof(T)] = {};

 public:
  LittleEndian() = default;
  LittleEndian(T v) { Set(v); }  // NOLINT: used like the integer it holds
  void Set(T v) {
    U u = static_cast<U>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i) b_[i] = static_cast<std::uint8_t>(u >> (8 * i));
  }
  T Get() const {
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(U(b_[i]) << (8 * i));
    return static_cast<T>(u);
  }
  operator T() const { return Get(); }  // NOLINT
  LittleEndian& operator=(T v) {
    Set(v);
    return *this;
  }
};

using LeU16 = LittleEndian<std::uint16_t>;
using LeI16 = LittleEndian<std::int16_t>;
using LeU32 = LittleEndian<std::uint32_t>;
using LeI32 = LittleEndian<std::int32_t>;

static_assert(sizeof(LeU16) == 2 && alignof(LeU16) == 1);
static_assert(sizeof(LeI32) == 4 && alignof(LeI32) == 1);

}  // namespace platform
