// KeySet: a set of one-byte key codes (0-255), as a field's accepted
// characters and the keys that end an edit or a menu are given. Built from
// single codes, ranges and character lists, and combined with | and -:
//
//   constexpr KeySet kDigits = KeySet::Range('0', '9');
//   constexpr KeySet kExits = KeySet{kEnter, kEsc, kF2} | KeySet::Range(kF3, kF5);
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace common {

class KeySet {
 public:
  constexpr KeySet() = default;
  // The set of the listed codes.
  constexpr KeySet(std::initializer_list<std::uint8_t> codes) {
    for (std::uint8_t c : codes) Add(c);
  }

  // Every code from `first` to `last`, both included (empty when first > last).
  static constexpr KeySet Range(std::uint8_t first, std::uint8_t last) {
    KeySet s;
    s.AddRange(first, last);
    return s;
  }
  // The code of every byte of `chars`.
  static constexpr KeySet Of(std::string_view chars) {
    KeySet s;
    for (char c : chars) s.Add(static_cast<std::uint8_t>(c));
    return s;
  }
  // All 256 codes.
  static constexpr KeySet All() { return Range(0, 255); }

  constexpr KeySet& Add(std::uint8_t code) {
    bits_[code >> 6] |= Bit(code);
    return *this;
  }
  constexpr KeySet& AddRange(std::uint8_t first, std::uint8_t last) {
    for (int c = first; c <= last; ++c) Add(static_cast<std::uint8_t>(c));
    return *this;
  }
  constexpr KeySet& Remove(std::uint8_t code) {
    bits_[code >> 6] &= ~Bit(code);
    return *this;
  }

  constexpr bool Contains(std::uint8_t code) const { return (bits_[code >> 6] & Bit(code)) != 0; }
  constexpr bool Empty() const { return (bits_[0] | bits_[1] | bits_[2] | bits_[3]) == 0; }

  // Union, difference and intersection.
  friend constexpr KeySet operator|(KeySet a, const KeySet& b) {
    for (int i = 0; i < 4; ++i) a.bits_[i] |= b.bits_[i];
    return a;
  }
  friend constexpr KeySet operator-(KeySet a, const KeySet& b) {
    for (int i = 0; i < 4; ++i) a.bits_[i] &= ~b.bits_[i];
    return a;
  }
  friend constexpr KeySet operator&(KeySet a, const KeySet& b) {
    for (int i = 0; i < 4; ++i) a.bits_[i] &= b.bits_[i];
    return a;
  }
  friend constexpr bool operator==(const KeySet&, const KeySet&) = default;

 private:
  static constexpr std::uint64_t Bit(std::uint8_t code) { return std::uint64_t{1} << (code & 63); }
  std::array<std::uint64_t, 4> bits_{};
};

}  // namespace common
