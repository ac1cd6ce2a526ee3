// Length-prefixed texts as the suite's files store them: one length byte,
// then up to N characters (code page 437); PString<N> occupies N + 1 bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

template <std::size_t N>
struct PString {
  static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");
  std::uint8_t len = 0;
  char text[N] = {};

  PString() = default;
  PString(std::string_view s) { Assign(s); }  // NOLINT: texts convert freely

  // Stores the first N characters of s; the unused tail is left as it was,
  // as the DOS programs did, unless Clear() was called first.
  void Assign(std::string_view s) {
    len = static_cast<std::uint8_t>(std::min(s.size(), N));
    std::memcpy(text, s.data(), len);
  }
  PString& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  void Clear() {
    len = 0;
    std::memset(text, 0, N);
  }
  std::size_t size() const { return std::min<std::size_t>(len, N); }
  bool empty() const { return size() == 0; }
  std::string str() const { return std::string(text, size()); }
  std::string_view view() const { return std::string_view(text, size()); }
  operator std::string() const { return str(); }  // NOLINT
};

static_assert(sizeof(PString<15>) == 16);
static_assert(sizeof(PString<255>) == 256);

}  // namespace platform
